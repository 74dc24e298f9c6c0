// What a unit test sets up that each system does its own way: environment variables, scratch folders, registry keys.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

// Sets a variable where the launcher's own lookup (readEnvironment) finds it. Windows' C library
// takes an empty value for removal: give one that is not.
void setVariable(const char* name, const char* value);

// A new empty folder below the system's temporary folder, ending in the platform's separator.
std::string makeScratchFolder(const char* prefix);

// Removes a folder made by makeScratchFolder with everything in it.
void removeScratchFolder(const std::string& folder);

// Sets the value 'name' of 'key' below the machine root (created when missing) to 'bytes' as a
// string value, stored as given: without a terminator unless 'bytes' ends in one. False where the
// system has no registry.
bool writeMachineRegistryString(const char* key, const char* name, const std::string& bytes);
// The same for a number value, which is no string.
bool writeMachineRegistryNumber(const char* key, const char* name, uint32_t number);
// Removes 'key' below the machine root with all below it.
void removeMachineRegistryKey(const char* key);

// How many handles or descriptors the process holds open now: what a leak makes grow.
size_t openHandleCount();
