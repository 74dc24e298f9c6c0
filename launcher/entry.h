// The process entry's work, shared by the console launcher and the windowless one.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "launcher/launcher_kind.h"

// Builds the settings and the runtime host, dispatches the command line ('argv' with the program
// name first) and tears down in order. Returns the process exit status.
int runLauncher(int argc, char** argv, LauncherKind kind);
