// Takes an Authenticode signature off a Windows launcher before it is copied.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

// Removes a signature: clears the security directory and, when the table ends the file, cuts it
// off. A package would invalidate it anyway, and the signature's bytes would stand between the
// launcher and its archive. True when there was one.
bool dropSignature(std::vector<uint8_t>& stub);
