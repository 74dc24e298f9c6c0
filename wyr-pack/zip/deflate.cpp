// Compresses data into raw DEFLATE blocks with the fixed codes: matches found through a hash of three bytes.
// SPDX-License-Identifier: Apache-2.0
#include "wyr-pack/zip/deflate.h"

#include "wyr-pack/zip/deflate_tables.h"

namespace {

const size_t shortestMatch = 3;
const size_t longestMatch = 258;
const size_t window = 32768;
const int hashBits = 15;
// How many earlier places with the same three bytes are compared; more finds longer matches, slower.
const int chainLength = 48;

uint32_t hashAt(const uint8_t* at)
{
    uint32_t value = static_cast<uint32_t>(at[0]) << 16 | static_cast<uint32_t>(at[1]) << 8 | at[2];
    return (value * 2654435761u) >> (32 - hashBits);
}

} // namespace

void DeflateWriter::putBits(uint32_t value, int count, std::vector<uint8_t>& out)
{
    pending |= value << pendingBits;
    pendingBits += count;
    while (pendingBits >= 8) {
        out.push_back(static_cast<uint8_t>(pending));
        pending >>= 8;
        pendingBits -= 8;
    }
}

// Huffman codes go out from their highest bit, the rest of the stream from its lowest.
void DeflateWriter::putCode(uint32_t code, int length, std::vector<uint8_t>& out)
{
    uint32_t reversed = 0;
    for (int bit = 0; bit < length; ++bit)
        reversed |= ((code >> bit) & 1u) << (length - 1 - bit);
    putBits(reversed, length, out);
}

void DeflateWriter::putLiteral(uint32_t symbol, std::vector<uint8_t>& out)
{
    if (symbol < 144)
        putCode(0x30 + symbol, 8, out);
    else if (symbol < 256)
        putCode(0x190 + symbol - 144, 9, out);
    else if (symbol < 280)
        putCode(symbol - 256, 7, out);
    else
        putCode(0xC0 + symbol - 280, 8, out);
}

void DeflateWriter::putMatch(size_t length, size_t distance, std::vector<uint8_t>& out)
{
    int code = 28;
    while (lengthBase[code] > length)
        --code;
    putLiteral(static_cast<uint32_t>(257 + code), out);
    putBits(static_cast<uint32_t>(length - lengthBase[code]), lengthExtra[code], out);
    int place = 29;
    while (distanceBase[place] > distance)
        --place;
    putCode(static_cast<uint32_t>(place), 5, out);
    putBits(static_cast<uint32_t>(distance - distanceBase[place]), distanceExtra[place], out);
}

void DeflateWriter::write(const uint8_t* data, size_t size, bool last, std::vector<uint8_t>& out)
{
    if (size == 0 && !last)
        return;
    // One block with the fixed codes: BFINAL, then BTYPE 01.
    putBits(last ? 1u : 0u, 1, out);
    putBits(1, 2, out);
    std::vector<int32_t> head(size_t(1) << hashBits, -1);
    std::vector<int32_t> previous(size, -1);
    size_t at = 0;
    auto remember = [&](size_t place) {
        if (place + shortestMatch > size)
            return;
        uint32_t hash = hashAt(data + place);
        previous[place] = head[hash];
        head[hash] = static_cast<int32_t>(place);
    };
    while (at < size) {
        size_t bestLength = 0, bestDistance = 0;
        if (at + shortestMatch <= size) {
            size_t limit = size - at < longestMatch ? size - at : longestMatch;
            int32_t candidate = head[hashAt(data + at)];
            for (int tries = 0; candidate >= 0 && at - static_cast<size_t>(candidate) <= window && tries < chainLength;
                 ++tries, candidate = previous[static_cast<size_t>(candidate)]) {
                const uint8_t* earlier = data + candidate;
                size_t length = 0;
                while (length < limit && earlier[length] == data[at + length])
                    ++length;
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = at - static_cast<size_t>(candidate);
                    if (length == limit)
                        break;
                }
            }
        }
        if (bestLength >= shortestMatch) {
            putMatch(bestLength, bestDistance, out);
            for (size_t step = 0; step < bestLength; ++step)
                remember(at + step);
            at += bestLength;
        } else {
            putLiteral(data[at], out);
            remember(at);
            ++at;
        }
    }
    putLiteral(256, out);
    if (last && pendingBits > 0) {
        out.push_back(static_cast<uint8_t>(pending));
        pending = 0;
        pendingBits = 0;
    }
}
