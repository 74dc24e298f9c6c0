// The service texts a package carries: checked against the room the launcher reserves, and written into its string blocks.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "wyr-pack/image/stub_strings.h"
#include "wyr-pack/package/pack_options.h"

// The flags of the service texts, in the order of serviceTextLabels.
extern const char* const serviceTextFlags[serviceTextCount];

// The service texts the command line gives, in UTF-16; false, with the reason, when one does not
// convert faithfully or does not fit its room.
bool prepareServiceTexts(const PackOptions& options, std::u16string (&units)[serviceTextCount], std::string& problem);

// Writes the given texts into each of the launcher's service string blocks.
bool rewriteServiceTexts(std::vector<uint8_t>& stub, const LauncherImage& image, const PackOptions& options,
                         const std::u16string (&units)[serviceTextCount], std::string& problem);
