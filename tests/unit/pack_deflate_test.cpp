// The packager's DEFLATE writer, checked by its own reader: what goes in comes out, in one piece or many.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "wyr-pack/zip/deflate.h"
#include "wyr-pack/zip/inflate.h"

namespace {

std::vector<uint8_t> compress(const std::vector<uint8_t>& data, size_t pieceSize)
{
    DeflateWriter writer;
    std::vector<uint8_t> out;
    size_t at = 0;
    do {
        size_t size = std::min(pieceSize, data.size() - at);
        writer.write(data.data() + at, size, at + size == data.size(), out);
        at += size;
    } while (at < data.size());
    return out;
}

std::vector<uint8_t> randomBytes(size_t size, uint32_t seed, int alphabet)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(random() % static_cast<uint32_t>(alphabet));
    return bytes;
}

} // namespace

TEST(Deflate, WhatGoesInComesOut)
{
    std::vector<uint8_t> repeated(300000, 'a');
    // The same 40000 random bytes twice: the second copy lies beyond the window from the first.
    std::vector<uint8_t> farApart = randomBytes(40000, 1, 256);
    farApart.insert(farApart.end(), farApart.begin(), farApart.end());
    std::string text;
    for (int line = 0; line < 5000; ++line)
        text += "module java.base line " + std::to_string(line % 97) + "\n";
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
    } cases[] = {
        {"nothing", {}},
        {"one byte", {0xFF}},
        {"a long run", repeated},
        {"random bytes of every value", randomBytes(70000, 2, 256)},
        {"few values", randomBytes(70000, 3, 4)},
        {"copies farther apart than the window", farApart},
        {"text", std::vector<uint8_t>(text.begin(), text.end())},
    };
    for (const Case& entry : cases) {
        for (size_t piece : {size_t(1) << 20, size_t(4096), size_t(1)}) {
            if (piece == 1 && entry.data.size() > 5000)
                continue;
            std::vector<uint8_t> out;
            ASSERT_EQ(inflateRaw(compress(entry.data, piece).data(), compress(entry.data, piece).size(),
                                 entry.data.size() + 1, out),
                      InflateResult::done)
                << entry.what << ", pieces of " << piece;
            EXPECT_EQ(out, entry.data) << entry.what << ", pieces of " << piece;
        }
    }
}

TEST(Deflate, RepeatsShrink)
{
    std::vector<uint8_t> repeated(300000, 'a');
    EXPECT_LT(compress(repeated, 1 << 20).size(), repeated.size() / 100);
    std::vector<uint8_t> few = randomBytes(100000, 4, 4);
    // Four values take two bits each, of the eight a literal of the fixed codes takes.
    EXPECT_LT(compress(few, 1 << 20).size(), few.size() * 3 / 4);
}
