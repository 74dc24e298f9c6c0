// Read-only access to the machine's registry, where installed Java runtimes describe themselves.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "text/text_buffer.h"

// Opens 'keyPath' below the machine root for reading, queries the string value 'valueName'
// into a 260-byte buffer and closes the key. False when the key or value is missing or does
// not fit. A platform without a registry always answers false.
[[nodiscard]] bool readMachineRegistryString(const char* keyPath, const char* valueName, TextBuffer& value);

// Adds to 'names' the subkeys of 'keyPath' below the machine root, in the order the registry
// lists them. False when the key is missing; a platform without a registry always answers false.
[[nodiscard]] bool listMachineRegistrySubkeys(const char* keyPath, TextList& names);

// Where the runtime library lies below a registered Java home that names no library itself,
// most likely first; null ends the list.
extern const char* const registeredHomeLibraries[];
