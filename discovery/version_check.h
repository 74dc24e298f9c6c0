// Reading Java version texts as users and runtimes write them, and comparing them with the minimum.
// SPDX-License-Identifier: Apache-2.0
#pragma once

// A version as the feature number and the number after it: 17.0.15 is 17 and 0. The old
// spelling 1.N (N from 2) names feature N, so 1.8.0_381 is 8 and 0, the same as 8.
struct VersionPair {
    int major = 0;
    int minor = 0;
};

// Reads a text such as "1.8.0_381", "17.0.15", "11" or "1.5" the way "%d.%d.%d" reads it; a
// number that is not there counts as 0 ("9+181", "21-ea", ""). Numbers too large for an int
// stay at the largest int.
VersionPair parseVersion(const char* text);

// True when 'runtime' is below 'required', feature number first.
bool versionBelow(VersionPair runtime, VersionPair required);

// True for a version as a user writes one for minjre: numbers separated by single dots, such as
// 8, 1.8, 11, 17.0 or 21.0.2, naming a feature number above 0.
bool isVersionText(const char* text);
