// One argument written into a Windows command line, shared by the files that start programs.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string.h>

#include "text/text_buffer.h"

// One argument as the C runtime's command-line parser gives it back: quoted when it holds a
// space, a tab or a quote; backslashes doubled only where a quote follows them.
inline bool appendQuoted(TextBuffer& line, const char* argument)
{
    if (*argument != 0 && strpbrk(argument, " \t\"") == nullptr)
        return line.Append(argument, static_cast<int32_t>(strlen(argument)));
    bool complete = line.Append("\"", 1);
    for (const char* cursor = argument;; ++cursor) {
        int32_t backslashes = 0;
        while (*cursor == '\\') {
            ++backslashes;
            ++cursor;
        }
        if (*cursor == 0) {
            for (int32_t index = 0; index < backslashes * 2; ++index)
                complete = complete && line.Append("\\", 1);
            break;
        }
        int32_t count = *cursor == '"' ? backslashes * 2 + 1 : backslashes;
        for (int32_t index = 0; index < count; ++index)
            complete = complete && line.Append("\\", 1);
        complete = complete && line.Append(cursor, 1);
    }
    return complete && line.Append("\"", 1);
}
