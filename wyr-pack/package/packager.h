// Packaging a Java application into a copy of the launcher.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "wyr-pack/package/pack_options.h"

// Exit statuses: 0 done, 1 failed (one line on standard error, nothing written at OUT).
int runPack(const PackOptions& options);
