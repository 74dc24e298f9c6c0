// POSIX systems have no registry to put test keys in.
// SPDX-License-Identifier: Apache-2.0
#include "tests/unit/support/test_support.h"

bool writeMachineRegistryString(const char*, const char*, const std::string&) { return false; }

bool writeMachineRegistryNumber(const char*, const char*, uint32_t) { return false; }

void removeMachineRegistryKey(const char*) {}
