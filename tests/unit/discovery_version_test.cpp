// Version texts read as feature and next number, old 1.N spellings included, and the minimum-version comparison.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <limits.h>

#include "discovery/version_check.h"

// Each case gives the pair parseVersion must return. An old 1.N text with N of 2 or more moves N
// to the feature number and the number after it to the second, so "1.8.0_381" gives 8 and 0. "1.1"
// and "1.0.2" keep their first two numbers as written.
TEST(VersionParse, FeatureAndNextNumberWithMissingOnesAsZero)
{
    struct Case {
        const char* text;
        int major;
        int minor;
    };
    // Edge rows: a text without leading digits gives 0 and 0, and leading spaces and signs are
    // taken, as in "+3.-2". An overflowing first number clamps to INT_MAX while the next one still
    // reads as 4.
    const Case cases[] = {
        {"1.8.0_381", 8, 0}, {"17.0.15", 17, 0}, {"1.4.2_03-b02", 4, 2}, {"25.71-b01", 25, 71},
        {"11", 11, 0},       {"9+181", 9, 0},    {"21-ea", 21, 0},       {"25", 25, 0},
        {"1.5", 5, 0},       {"", 0, 0},         {"abc", 0, 0},          {" 1. 7", 7, 0},
        {"1.x", 1, 0},       {"+3.-2", 3, -2},   {".5", 0, 0},           {"99999999999.4", INT_MAX, 4},
        {"1.1", 1, 1},       {"1.0.2", 1, 0},    {"1.2", 2, 0},          {"21.0.2", 21, 0},
        {"1.8.0", 8, 0},     {"8", 8, 0},        {"17.3.1", 17, 3},      {"1.7.0_80", 7, 0},
    };
    for (const Case& c : cases) {
        VersionPair version = parseVersion(c.text);
        EXPECT_EQ(version.major, c.major) << c.text;
        EXPECT_EQ(version.minor, c.minor) << c.text;
    }
    // A null pointer reads like an empty text, as 0 and 0, and does not fail.
    VersionPair none = parseVersion(nullptr);
    EXPECT_EQ(none.major, 0);
    EXPECT_EQ(none.minor, 0);
}

// versionBelow is true only when the runtime's feature number is lower, or is equal with a lower
// second number. Both texts go through parseVersion first, so a requirement of "8" and one of
// "1.8" behave the same.
TEST(VersionParse, BelowComparesMajorThenMinor)
{
    struct Case {
        const char* runtime;
        const char* required;
        bool below;
    };
    const Case cases[] = {
        {"1.4.2_03-b02", "1.4", false},
        {"1.4.2_03-b02", "1.5", true},
        {"1.8.0_381", "11", true},
        {"17.0.15", "11", false},
        {"17.0.15", "17", false},
        {"17.0.15", "17.1", true},
        {"21-ea", "21.0", false},
        {"11", "1.8", false},
        {"1.8.0", "1.8", false},
        {"9+181", "9.1", true},
        {"", "1.1", true},
        {"25", "", false},
        // Users write the old versions either way: 8 is 1.8, 2 to 7 are 1.2 to 1.7.
        {"1.8.0_392", "8", false},
        {"1.8.0_392", "1.8", false},
        {"1.7.0_80", "8", true},
        {"1.8.0", "1.8.0", false},
        {"1.6.0_45", "6", false},
        {"1.2.2", "2", false},
        {"1.8.0_392", "11", true},
        {"21.0.2", "21.0.2", false},
        {"17.0.9", "21", true},
        {"21.0.2", "17.0", false},
        {"1.1.8", "2", true},
        {"11.0.21", "1.8", false},
    };
    // Worked rows: "1.1.8" parses as 1 and 1 and "2" as 2 and 0, so that runtime is below. An
    // empty requirement parses as 0 and 0, so no runtime is below it.
    for (const Case& c : cases)
        EXPECT_EQ(versionBelow(parseVersion(c.runtime), parseVersion(c.required)), c.below)
            << c.runtime << " against " << c.required;
}

// isVersionText is stricter than parseVersion. Only dot-separated digit runs pass, with no empty
// part, suffix, space or sign, and with a first number above zero. So "1.8.0_392" parses but is
// refused as user text.
TEST(VersionParse, VersionTextsUsersWrite)
{
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"8", true},     {"1.8", true},       {"11", true},    {"17.0", true},       {"21.0.2", true},
        {"1.8.0", true}, {"21.0.1.12", true}, {"", false},     {"0", false},         {"0.9", false},
        {"1.", false},   {".8", false},       {"1..8", false}, {"1.8.0_392", false}, {"17-ea", false},
        {" 11", false},  {"11 ", false},      {"-1", false},   {"x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isVersionText(c.text), c.valid) << "'" << c.text << "'";
    // Null is refused instead of being read as an empty text.
    EXPECT_FALSE(isVersionText(nullptr));
}
