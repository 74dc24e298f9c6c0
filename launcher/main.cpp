// The console launcher's process entry.
// SPDX-License-Identifier: Apache-2.0
#include "launcher/entry.h"

int main(int argc, char** argv) { return runLauncher(argc, argv, LauncherKind::console); }
