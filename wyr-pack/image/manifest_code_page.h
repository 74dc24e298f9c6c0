// Reads and switches off the UTF-8 code page that a Windows launcher's manifest asks for.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "wyr-pack/image/stub_strings.h"

enum class ManifestCodePage { noManifest, utf8, ansi };

ManifestCodePage manifestCodePage(const uint8_t* bytes, const LauncherImage& image);

// Blanks the manifest's activeCodePage element with spaces in place, so the resource keeps its
// size and nothing else in the image moves; the process then runs in the system's ANSI code
// page. A manifest without the element is left as it is.
void useAnsiCodePage(std::vector<uint8_t>& stub, const LauncherImage& image);
