// The conversions between the ANSI code page and UTF-16 in the test's own locale (C on POSIX, wine's
// Western code page on Windows), held to the Win32 calls' rules on counts and terminators.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <stdint.h>

#include <string>

#include "platform/codepage.h"

namespace {

const uint16_t wideHello[] = {'h', 'e', 'l', 'l', 'o', 0};

} // namespace

TEST(CodePage, CountsWithoutOutputAndTerminatorsWithMinusOne)
{
    EXPECT_EQ(convertWideToAnsi(wideHello, 5, nullptr, 0), 5);
    EXPECT_EQ(convertWideToAnsi(wideHello, -1, nullptr, 0), 6);
    EXPECT_EQ(convertAnsiToWide("hello", 5, nullptr, 0), 5);
    EXPECT_EQ(convertAnsiToWide("hello", -1, nullptr, 0), 6);
    EXPECT_EQ(convertWideToAnsi(wideHello, 0, nullptr, 0), 0);
    EXPECT_EQ(convertAnsiToWide("hello", 0, nullptr, 0), 0);

    char narrow[8] = "XXXXXXX";
    EXPECT_EQ(convertWideToAnsi(wideHello, -1, narrow, sizeof narrow), 6);
    EXPECT_STREQ(narrow, "hello");
    // A count stops short of the terminator and writes none.
    char cut[8] = "XXXXXXX";
    EXPECT_EQ(convertWideToAnsi(wideHello, 3, cut, sizeof cut), 3);
    EXPECT_EQ(std::string(cut), "helXXXX");

    uint16_t wide[8] = {0};
    EXPECT_EQ(convertAnsiToWide("hello", -1, wide, 8), 6);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(wide)), u"hello");
}

TEST(CodePage, CharactersTheCodePageLacksBecomeItsDefault)
{
    // U+0378 is unassigned and U+4E2D is in no Western code page.
    const uint16_t units[] = {'a', 0x0378, 'b', 0x4E2D, 0};
    int32_t needed = convertWideToAnsi(units, -1, nullptr, 0);
    EXPECT_EQ(needed, 5);
    char narrow[8] = {0};
    EXPECT_EQ(convertWideToAnsi(units, -1, narrow, sizeof narrow), 5);
    EXPECT_STREQ(narrow, "a?b?");
}
