// 64-bit division in 32-bit steps against the compiler's own division, over the whole range.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "text/whole_numbers.h"

namespace {

void expectDivision(uint64_t value, uint32_t divisor)
{
    uint64_t quotient = value;
    uint32_t remainder = divideWholeNumber(quotient, divisor);
    EXPECT_EQ(quotient, value / divisor) << value << " / " << divisor;
    EXPECT_EQ(remainder, value % divisor) << value << " % " << divisor;
}

} // namespace

TEST(WholeNumbers, DividesAsTheCompilerDoes)
{
    // The ends of the range, the halves' borders, a file time in ticks, and the largest divisor.
    const uint64_t values[] = {
        0,
        1,
        9,
        10,
        255,
        256,
        0xFFFFFFFFull,
        0x100000000ull,
        0x100000009ull,
        0xFFFFFFFFFFFFFFFFull,
        0x8000000000000000ull,
        133444736000000000ull,
        12345678901234567890ull,
    };
    const uint32_t divisors[] = {1, 2, 10, 255, 256, 1000, 10000000, 16777215};
    for (uint64_t value : values) {
        for (uint32_t divisor : divisors)
            expectDivision(value, divisor);
    }
}

TEST(WholeNumbers, DividesSpreadValuesAsTheCompilerDoes)
{
    // Values with every byte in play, from a fixed sequence, against divisors of every size.
    uint64_t value = 0x9E3779B97F4A7C15ull;
    uint32_t divisor = 7;
    for (int round = 0; round < 2000; ++round) {
        value = value * 6364136223846793005ull + 1442695040888963407ull;
        divisor = (divisor * 1103515245u + 12345u) % 16777215u + 1u;
        expectDivision(value, divisor);
        expectDivision(value >> (round % 64), divisor % 100u + 1u);
    }
}
