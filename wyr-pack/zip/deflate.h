// Compresses data into raw DEFLATE blocks with the fixed codes, for the archives wyr-pack writes itself.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

// A DEFLATE stream taken in pieces. Each piece is compressed by itself (no match reaches into the
// piece before), so memory stays at one piece whatever the stream's length.
class DeflateWriter {
public:
    // Appends the compressed form of 'size' bytes to 'out'; 'last' ends the stream, whose final
    // byte is then complete.
    void write(const uint8_t* data, size_t size, bool last, std::vector<uint8_t>& out);

private:
    void putBits(uint32_t value, int count, std::vector<uint8_t>& out);
    void putCode(uint32_t code, int length, std::vector<uint8_t>& out);
    void putLiteral(uint32_t symbol, std::vector<uint8_t>& out);
    void putMatch(size_t length, size_t distance, std::vector<uint8_t>& out);

    uint32_t pending = 0;
    int pendingBits = 0;
};
