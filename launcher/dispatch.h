// The launcher's commands: service start, /test, /install, /uninstall and the rest.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "launcher/launcher_kind.h"

// 'args' are the arguments after the program name; 'kind' says which launcher runs them.
// Returns the process exit status.
int dispatchCommand(int count, char** args, LauncherKind kind);
