// Texts between the narrow character set wyr-pack works in and the UTF-16 of a Windows launcher's resources.
// SPDX-License-Identifier: Apache-2.0
#include "wyr-pack/io/wide_text.h"

#include <stdint.h>

#include "platform/codepage.h"

std::string narrowFromUtf16(const std::u16string& units)
{
    if (units.empty())
        return std::string();
    const uint16_t* source = reinterpret_cast<const uint16_t*>(units.data());
    int32_t count = static_cast<int32_t>(units.size());
    int32_t needed = convertWideToAnsi(source, count, nullptr, 0);
    if (needed <= 0)
        return std::string();
    std::string text(static_cast<size_t>(needed), '\0');
    int32_t written = convertWideToAnsi(source, count, &text[0], needed);
    text.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return text;
}

bool utf16FromNarrow(const std::string& text, std::u16string& units)
{
    units.clear();
    if (text.empty())
        return true;
    int32_t needed = convertAnsiToWide(text.data(), static_cast<int32_t>(text.size()), nullptr, 0);
    if (needed <= 0)
        return false;
    units.resize(static_cast<size_t>(needed));
    int32_t written = convertAnsiToWide(text.data(), static_cast<int32_t>(text.size()),
                                        reinterpret_cast<uint16_t*>(&units[0]), needed);
    units.resize(written > 0 ? static_cast<size_t>(written) : 0);
    // The converters put a fallback character where they cannot convert; only a text that
    // comes back as the same bytes kept every character.
    return written > 0 && narrowFromUtf16(units) == text;
}
