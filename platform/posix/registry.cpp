// POSIX has no registry: every lookup finds nothing.
// SPDX-License-Identifier: Apache-2.0
#include "platform/registry.h"

const char* const registeredHomeLibraries[] = {nullptr};

bool readMachineRegistryString(const char*, const char*, TextBuffer& value)
{
    value.Truncate(0);
    return false;
}

bool listMachineRegistrySubkeys(const char*, TextList&) { return false; }
