// The launcher a package starts from: named by --launcher or found for the target, and the windowless one for --gui.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include "wyr-pack/package/pack_options.h"

// The launcher to copy: --launcher's or the target's; with --gui the windowless launcher beside
// that one, unless it is windowless itself. False, with the reason, when the target's launcher is
// nowhere or --gui finds no Windows launcher to start from.
bool chooseLauncher(const PackOptions& options, std::string& launcher, std::string& problem);
