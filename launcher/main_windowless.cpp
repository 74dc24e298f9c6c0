// The windowless launcher's process entry: no console window of its own, the caller's console when there is one.
// SPDX-License-Identifier: Apache-2.0
#include "launcher/entry.h"

int main(int argc, char** argv) { return runLauncher(argc, argv, LauncherKind::windowless); }
