// The system's reasons on POSIX: errno and its text in the locale's language.
// SPDX-License-Identifier: Apache-2.0
#include "platform/system_error.h"

#include <errno.h>
#include <string.h>

TextBuffer systemErrorText(uint32_t code)
{
    char text[256] = "";
    // The GNU strerror_r gives its text back, which may or may not be the buffer.
    const char* words = strerror_r(static_cast<int>(code), text, sizeof text);
    return TextBuffer(words != nullptr ? words : text);
}

TextBuffer lastSystemErrorText() { return systemErrorText(static_cast<uint32_t>(errno)); }
