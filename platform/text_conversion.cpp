// Whole text buffers converted between the ANSI code page and UTF-16, on the code page conversions.
#include "platform/text_conversion.h"

#include "platform/codepage.h"

void assignFromWide(TextBuffer& target, const uint16_t* units, int32_t count)
{
    int32_t needed = convertWideToAnsi(units, count, nullptr, 0);
    if (needed < 0 || !target.SetLength(needed)) {
        target.SetLength(0);
        return;
    }
    int32_t written = convertWideToAnsi(units, count, target.chars, target.length + 1);
    // The second pass can only write less; never keep bytes it did not produce.
    target.SetLength(written < 0 ? 0 : (written < needed ? written : needed));
}

void assignFromNarrow(WideTextBuffer& target, const char* source, int32_t count)
{
    target.SetLength(target.length);
    if (source == nullptr) {
        target.SetLength(0);
        return;
    }
    int32_t needed = convertAnsiToWide(source, count, nullptr, 0);
    if (needed < 0 || !target.SetLength(needed)) {
        target.SetLength(0);
        return;
    }
    int32_t written = convertAnsiToWide(source, count, target.chars, target.length + 1);
    target.SetLength(written < 0 ? 0 : (written < needed ? written : needed));
}
