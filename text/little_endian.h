// Little-endian numbers in byte buffers: the order of the ZIP, PE and string table structures.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stdint.h>

inline uint16_t readLittleEndian16(const unsigned char* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

inline uint32_t readLittleEndian32(const unsigned char* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

inline uint64_t readLittleEndian64(const unsigned char* at)
{
    return readLittleEndian32(at) | static_cast<uint64_t>(readLittleEndian32(at + 4)) << 32;
}
