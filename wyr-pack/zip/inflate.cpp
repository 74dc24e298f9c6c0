// Decompresses raw DEFLATE data (stored, fixed and dynamic Huffman blocks) bit by bit.
// SPDX-License-Identifier: Apache-2.0
#include "wyr-pack/zip/inflate.h"

#include "wyr-pack/zip/deflate_tables.h"

namespace {

const int longestCode = 15;
const int literalLengthCodes = 288;
const int distanceCodes = 30;

// A canonical Huffman code: how many codes each length has, and the symbols in code order.
struct HuffmanCode {
    uint16_t counts[longestCode + 1];
    uint16_t symbols[literalLengthCodes];
};

// False for lengths that over-subscribe the code; an incomplete code is allowed, as a code of
// one distance is.
bool buildCode(HuffmanCode& code, const uint8_t* lengths, int count)
{
    for (int length = 0; length <= longestCode; ++length)
        code.counts[length] = 0;
    for (int symbol = 0; symbol < count; ++symbol)
        ++code.counts[lengths[symbol]];
    int left = 1;
    for (int length = 1; length <= longestCode; ++length) {
        left = left * 2 - code.counts[length];
        if (left < 0)
            return false;
    }
    uint16_t offsets[longestCode + 2];
    offsets[1] = 0;
    for (int length = 1; length <= longestCode; ++length)
        offsets[length + 1] = static_cast<uint16_t>(offsets[length] + code.counts[length]);
    for (int symbol = 0; symbol < count; ++symbol) {
        if (lengths[symbol] != 0)
            code.symbols[offsets[lengths[symbol]]++] = static_cast<uint16_t>(symbol);
    }
    return true;
}

class BitReader {
public:
    BitReader(const uint8_t* input, size_t inputSize) : in(input), size(inputSize) {}

    // False past the end of the input.
    bool bits(int count, uint32_t& value)
    {
        value = 0;
        for (int index = 0; index < count; ++index) {
            if (position >= size)
                return false;
            value |= static_cast<uint32_t>((in[position] >> bit) & 1) << index;
            if (++bit == 8) {
                bit = 0;
                ++position;
            }
        }
        return true;
    }

    // Codes are read most significant bit first, one bit at a time.
    bool decode(const HuffmanCode& code, int& symbol)
    {
        int value = 0, first = 0, index = 0;
        for (int length = 1; length <= longestCode; ++length) {
            uint32_t next = 0;
            if (!bits(1, next))
                return false;
            value |= static_cast<int>(next);
            int count = code.counts[length];
            if (value - first < count) {
                symbol = code.symbols[index + value - first];
                return true;
            }
            index += count;
            first = (first + count) << 1;
            value <<= 1;
        }
        return false;
    }

    // Stored blocks start at a byte boundary.
    void skipToByte()
    {
        if (bit != 0) {
            bit = 0;
            ++position;
        }
    }
    bool bytes(size_t count, const uint8_t*& start)
    {
        if (position > size || count > size - position)
            return false;
        start = in + position;
        position += count;
        return true;
    }

private:
    const uint8_t* in;
    size_t size;
    size_t position = 0;
    int bit = 0;
};

InflateResult inflateCodes(BitReader& reader, const HuffmanCode& lengths, const HuffmanCode& distances, size_t limit,
                           std::vector<uint8_t>& out)
{
    for (;;) {
        int symbol = 0;
        if (!reader.decode(lengths, symbol))
            return InflateResult::damaged;
        if (symbol < 256) {
            if (out.size() >= limit)
                return InflateResult::tooLarge;
            out.push_back(static_cast<uint8_t>(symbol));
            continue;
        }
        if (symbol == 256)
            return InflateResult::done;
        symbol -= 257;
        uint32_t extra = 0;
        if (symbol >= 29 || !reader.bits(lengthExtra[symbol], extra))
            return InflateResult::damaged;
        size_t length = lengthBase[symbol] + extra;
        int distanceSymbol = 0;
        if (!reader.decode(distances, distanceSymbol) || distanceSymbol >= distanceCodes ||
            !reader.bits(distanceExtra[distanceSymbol], extra))
            return InflateResult::damaged;
        size_t distance = distanceBase[distanceSymbol] + extra;
        if (distance > out.size())
            return InflateResult::damaged;
        if (length > limit - out.size())
            return InflateResult::tooLarge;
        // The copy may overlap what it writes, which repeats the last bytes.
        for (size_t index = 0; index < length; ++index)
            out.push_back(out[out.size() - distance]);
    }
}

bool readDynamicCodes(BitReader& reader, HuffmanCode& lengths, HuffmanCode& distances)
{
    static const uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    uint32_t literalCount = 0, distanceCount = 0, codeCount = 0;
    if (!reader.bits(5, literalCount) || !reader.bits(5, distanceCount) || !reader.bits(4, codeCount))
        return false;
    literalCount += 257;
    distanceCount += 1;
    codeCount += 4;
    if (literalCount > 286 || distanceCount > distanceCodes)
        return false;
    uint8_t codeLengths[19] = {};
    for (uint32_t index = 0; index < codeCount; ++index) {
        uint32_t length = 0;
        if (!reader.bits(3, length))
            return false;
        codeLengths[order[index]] = static_cast<uint8_t>(length);
    }
    HuffmanCode lengthCode;
    if (!buildCode(lengthCode, codeLengths, 19))
        return false;
    uint8_t all[286 + distanceCodes] = {};
    uint32_t filled = 0;
    while (filled < literalCount + distanceCount) {
        int symbol = 0;
        if (!reader.decode(lengthCode, symbol))
            return false;
        if (symbol < 16) {
            all[filled++] = static_cast<uint8_t>(symbol);
            continue;
        }
        uint8_t repeated = 0;
        uint32_t times = 0;
        if (symbol == 16) {
            if (filled == 0 || !reader.bits(2, times))
                return false;
            repeated = all[filled - 1];
            times += 3;
        } else if (symbol == 17) {
            if (!reader.bits(3, times))
                return false;
            times += 3;
        } else {
            if (!reader.bits(7, times))
                return false;
            times += 11;
        }
        if (filled + times > literalCount + distanceCount)
            return false;
        while (times-- > 0)
            all[filled++] = repeated;
    }
    // Without an end-of-block code the data could never end.
    return all[256] != 0 && buildCode(lengths, all, static_cast<int>(literalCount)) &&
           buildCode(distances, all + literalCount, static_cast<int>(distanceCount));
}

} // namespace

InflateResult inflateRaw(const uint8_t* in, size_t size, size_t limit, std::vector<uint8_t>& out)
{
    out.clear();
    BitReader reader(in, size);
    uint32_t last = 0;
    do {
        uint32_t type = 0;
        if (!reader.bits(1, last) || !reader.bits(2, type))
            return InflateResult::damaged;
        if (type == 0) {
            reader.skipToByte();
            const uint8_t* header = nullptr;
            const uint8_t* data = nullptr;
            if (!reader.bytes(4, header))
                return InflateResult::damaged;
            size_t length = static_cast<size_t>(header[0] | header[1] << 8);
            if (static_cast<size_t>(header[2] | header[3] << 8) != (~length & 0xFFFF) || !reader.bytes(length, data))
                return InflateResult::damaged;
            if (length > limit - out.size())
                return InflateResult::tooLarge;
            out.insert(out.end(), data, data + length);
            continue;
        }
        HuffmanCode lengths, distances;
        if (type == 1) {
            uint8_t fixed[literalLengthCodes];
            for (int symbol = 0; symbol < literalLengthCodes; ++symbol)
                fixed[symbol] = symbol < 144 ? 8 : symbol < 256 ? 9 : symbol < 280 ? 7 : 8;
            buildCode(lengths, fixed, literalLengthCodes);
            uint8_t fixedDistances[distanceCodes];
            for (uint8_t& length : fixedDistances)
                length = 5;
            buildCode(distances, fixedDistances, distanceCodes);
        } else if (type != 2 || !readDynamicCodes(reader, lengths, distances)) {
            return InflateResult::damaged;
        }
        InflateResult result = inflateCodes(reader, lengths, distances, limit, out);
        if (result != InflateResult::done)
            return result;
    } while (last == 0);
    return InflateResult::done;
}
