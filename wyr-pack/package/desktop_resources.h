// The application's icon and version record, written into a Windows launcher's resources.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "wyr-pack/image/stub_strings.h"
#include "wyr-pack/package/pack_options.h"

// Writes --icon and --version-info as a new resource section of the stub; nothing when neither
// is given. False, with the reason, for a launcher that is not a Windows one or input that does not read.
bool writeDesktopResources(std::vector<uint8_t>& stub, const LauncherImage& image, const PackOptions& options,
                           std::string& problem);
