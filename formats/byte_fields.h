// Bounds and little-endian fields of the bytes that the ZIP, PE and ELF walks read in place.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "text/little_endian.h"

// True when 'count' bytes starting at 'offset' lie within 'size' bytes, without overflow. In 64
// bits, so that an offset from a 64-bit field is judged whole on a 32-bit build too, never cut.
inline bool fitsWithin(uint64_t offset, uint64_t count, uint64_t size)
{
    return offset <= size && count <= size - offset;
}
