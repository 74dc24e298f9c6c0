// The program's arguments on POSIX: the shell has expanded them.
// SPDX-License-Identifier: Apache-2.0
#include "platform/arguments.h"

ProgramArguments::ProgramArguments(int argc, char** args) : count(argc), values(args) {}

ProgramArguments::~ProgramArguments() = default;
