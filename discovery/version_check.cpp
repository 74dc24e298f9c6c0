// Parses version texts into the feature number and the next one, and compares them.
// SPDX-License-Identifier: Apache-2.0
#include "discovery/version_check.h"

#include <limits.h>

namespace {

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// One "%d" conversion: spaces, an optional sign, digits. False when no digit follows.
bool readNumber(const char*& cursor, int& number)
{
    const char* at = cursor;
    while (isSpace(*at))
        ++at;
    bool negative = *at == '-';
    if (*at == '-' || *at == '+')
        ++at;
    if (*at < '0' || *at > '9')
        return false;
    long long value = 0;
    while (*at >= '0' && *at <= '9') {
        if (value <= INT_MAX)
            value = value * 10 + (*at - '0');
        ++at;
    }
    if (value > INT_MAX)
        value = INT_MAX;
    number = static_cast<int>(negative ? -value : value);
    cursor = at;
    return true;
}

} // namespace

VersionPair parseVersion(const char* text)
{
    VersionPair version;
    if (text == nullptr)
        return version;
    // Up to three numbers, each after a dot; parsing stops at the first that is missing.
    int numbers[3] = {0, 0, 0};
    const char* cursor = text;
    for (int index = 0; index < 3; ++index) {
        if (index > 0) {
            if (*cursor != '.')
                break;
            ++cursor;
        }
        if (!readNumber(cursor, numbers[index]))
            break;
    }
    // Up to Java 8 the feature number came second, behind "1.".
    int shift = numbers[0] == 1 && numbers[1] >= 2 ? 1 : 0;
    version.major = numbers[shift];
    version.minor = numbers[shift + 1];
    return version;
}

bool versionBelow(VersionPair runtime, VersionPair required)
{
    return runtime.major < required.major || (runtime.major == required.major && runtime.minor < required.minor);
}

bool isVersionText(const char* text)
{
    if (text == nullptr)
        return false;
    const char* cursor = text;
    for (;;) {
        if (*cursor < '0' || *cursor > '9')
            return false;
        while (*cursor >= '0' && *cursor <= '9')
            ++cursor;
        if (*cursor == 0)
            break;
        if (*cursor != '.')
            return false;
        ++cursor;
    }
    return parseVersion(text).major > 0;
}
