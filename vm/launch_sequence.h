// The one road into Java: options, runtime, VM, version check, hook, main class.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "vm/launch_error.h"

// Runs on the calling thread once the VM exists and its version passed; the result is ignored.
typedef bool (*BeforeMainHook)();

// Prints the message of any failure and returns the outcome. 'runtimeLoaded' runs between
// loading the runtime and creating the VM.
LaunchError runLaunchSequence(int count, char** args, BeforeMainHook beforeMainHook,
                              void (*runtimeLoaded)(const char* jvmPath));

// The exit status a launch ends the process with, as java's: the failure's value, else 1 when
// an exception escaped main, else 0.
int launchExitStatus(LaunchError outcome);
