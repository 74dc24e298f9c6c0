// Bounds and little-endian fields of the bytes that the ZIP, PE and ELF walks read in place.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "text/little_endian.h"

// True when 'count' bytes starting at 'offset' lie within 'size' bytes, without overflow.
inline bool fitsWithin(size_t offset, size_t count, size_t size) { return offset <= size && count <= size - offset; }
