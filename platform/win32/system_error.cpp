// The system's reasons on Windows: the error code and the system's text for it.
// SPDX-License-Identifier: Apache-2.0
#include "platform/system_error.h"

#include <stdio.h>

#include "platform/win32/windows_api.h"

TextBuffer systemErrorText(uint32_t code)
{
    char number[32];
    snprintf(number, sizeof number, "error %lu", static_cast<unsigned long>(code));
    TextBuffer reason(number);
    char text[512];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                  sizeof text, nullptr);
    // The system's texts end in a line break, which the message's own line supplies.
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' '))
        --length;
    if (length > 0 && (!reason.Append(TextView(": ")) || !reason.Append(text, static_cast<int32_t>(length))))
        return TextBuffer(number);
    return reason;
}

TextBuffer lastSystemErrorText() { return systemErrorText(GetLastError()); }
