// Little-endian field access on byte buffers, for the ZIP, PE and ELF structures the packager reads.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "formats/byte_fields.h"

// Short names over the shared little-endian readers from formats/byte_fields.h.
inline uint16_t read16(const uint8_t* bytes) { return readLittleEndian16(bytes); }
inline uint32_t read32(const uint8_t* bytes) { return readLittleEndian32(bytes); }
inline uint64_t read64(const uint8_t* bytes) { return readLittleEndian64(bytes); }

// Keeps only the low 16 bits of the value, low byte first: 0x12345 writes 45 23, and the 1 is
// dropped.
inline void write16(uint8_t* bytes, uint32_t value)
{
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
}

// Two 16-bit halves, low half first: 0x11223344 becomes 44 33 22 11.
inline void write32(uint8_t* bytes, uint32_t value)
{
    write16(bytes, value);
    write16(bytes + 2, value >> 16);
}

inline void write64(uint8_t* bytes, uint64_t value)
{
    write32(bytes, static_cast<uint32_t>(value));
    write32(bytes + 4, static_cast<uint32_t>(value >> 32));
}

// Appends two bytes, low first, growing 'out'; bits above 16 are dropped as in write16.
inline void append16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void append32(std::vector<uint8_t>& out, uint32_t value)
{
    append16(out, value);
    append16(out, value >> 16);
}
