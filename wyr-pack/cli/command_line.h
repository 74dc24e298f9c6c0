// The packager's command line: read into the options of a run, and the usage text that explains it.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include "wyr-pack/package/pack_options.h"

// False, with a one-line reason, for a command line that does not say what to do.
bool parsePackOptions(int argc, char** argv, PackOptions& options, std::string& problem);
