// Whole text buffers converted between the ANSI code page and UTF-16, on the code page conversions.
// SPDX-License-Identifier: Apache-2.0
#include "platform/text_conversion.h"

#include "platform/codepage.h"

void assignFromWide(TextBuffer& target, const uint16_t* units, int32_t count)
{
    int32_t needed = convertWideToAnsi(units, count, nullptr, 0);
    if (needed < 0 || !target.SetLength(needed)) {
        target.Truncate(0);
        return;
    }
    int32_t written = convertWideToAnsi(units, count, target.chars, target.length + 1);
    // The second pass can only write less; never keep bytes it did not produce.
    target.Truncate(written < 0 ? 0 : written);
}

void assignFromNarrow(WideTextBuffer& target, const char* source, int32_t count)
{
    // Storage for the terminator at least, so that an empty result still reads as a text.
    if (!target.SetLength(target.length) || source == nullptr) {
        target.Truncate(0);
        return;
    }
    int32_t needed = convertAnsiToWide(source, count, nullptr, 0);
    if (needed < 0 || !target.SetLength(needed)) {
        target.Truncate(0);
        return;
    }
    int32_t written = convertAnsiToWide(source, count, target.chars, target.length + 1);
    target.Truncate(written < 0 ? 0 : written);
}
