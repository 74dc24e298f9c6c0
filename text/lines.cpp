// Lines in raw bytes: where one ends, and how many were lost when bytes were.
// SPDX-License-Identifier: Apache-2.0
#include "text/lines.h"

#include <string.h>

size_t lineLength(const char* bytes, size_t count)
{
    const char* lineEnd = static_cast<const char*>(memchr(bytes, '\n', count));
    return lineEnd != nullptr ? static_cast<size_t>(lineEnd - bytes) + 1 : count;
}

void countLostLines(const char* bytes, size_t count, uint64_t& lines, bool& midLine)
{
    for (size_t index = 0; index < count; ++index) {
        if (!midLine) {
            ++lines;
            midLine = true;
        }
        if (bytes[index] == '\n')
            midLine = false;
    }
}
