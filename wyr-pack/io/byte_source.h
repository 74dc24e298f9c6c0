// Random access to bytes at any offset, as an archive or a launcher image is read from a file or memory.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t size() const = 0;
    // Copies 'count' bytes at 'offset' into 'out'; false past the end or on a read error.
    virtual bool read(uint64_t offset, size_t count, uint8_t* out) = 0;
    // Why the last read that failed did; bytes in memory fail only past their end.
    virtual std::string readProblem() const { return "it ends before that byte"; }
};
