// Texts between the narrow character set wyr-pack works in and the UTF-16 of a Windows launcher's resources.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

// The units in the narrow character set; characters it lacks become its fallback character.
std::string narrowFromUtf16(const std::u16string& units);
// False when the text does not convert faithfully from the narrow character set to UTF-16.
bool utf16FromNarrow(const std::string& text, std::u16string& units);
