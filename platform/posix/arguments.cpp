// The program's arguments on POSIX: the shell has expanded them.
#include "platform/arguments.h"

ProgramArguments::ProgramArguments(int count, char** args) : count(count), values(args) {}

ProgramArguments::~ProgramArguments() = default;
