// The values the service settings take: each one's default, range and reading, one rule for the launcher and wyr-pack alike.
// SPDX-License-Identifier: Apache-2.0
#include "config/setting_values.h"

#include <string.h>

#include "config/limits.h"
#include "text/text_buffer.h"

namespace {

// Digits only, at most 'digits' of them, into 'value'.
bool parseWholeNumber(const char* text, size_t length, size_t digits, uint64_t& value)
{
    if (length == 0 || length > digits)
        return false;
    value = 0;
    for (size_t index = 0; index < length; ++index) {
        if (text[index] < '0' || text[index] > '9')
            return false;
        value = value * 10 + static_cast<uint64_t>(text[index] - '0');
    }
    return true;
}

} // namespace

bool parseLogSize(const char* text, uint64_t& bytes)
{
    if (text == nullptr)
        return false;
    size_t length = strlen(text);
    if (length > 0 && (text[length - 1] == 'b' || text[length - 1] == 'B'))
        --length;
    // Each unit is a power of two, taken as a shift: no 64-bit division for the bound.
    int unitShift = 0;
    if (length > 0) {
        switch (text[length - 1]) {
        case 'k':
        case 'K': unitShift = 10; break;
        case 'm':
        case 'M': unitShift = 20; break;
        case 'g':
        case 'G': unitShift = 30; break;
        default: break;
        }
    }
    if (unitShift != 0)
        --length;
    uint64_t number = 0;
    if (!parseWholeNumber(text, length, 13, number) || number > largestLogSize >> unitShift ||
        number << unitShift < smallestLogSize)
        return false;
    bytes = number << unitShift;
    return true;
}

bool parseLogFileCount(const char* text, int32_t& count)
{
    uint64_t number = 0;
    if (text == nullptr || !parseWholeNumber(text, strlen(text), 3, number) || number < 1 ||
        number > static_cast<uint64_t>(mostLogFiles))
        return false;
    count = static_cast<int32_t>(number);
    return true;
}

bool parseStopTimeout(const char* text, uint32_t& seconds)
{
    uint64_t number = 0;
    if (text == nullptr || !parseWholeNumber(text, strlen(text), 5, number) || number < 1 ||
        number > longestStopTimeoutSeconds)
        return false;
    seconds = static_cast<uint32_t>(number);
    return true;
}

bool parseRestart(const char* text, bool& restartOnFailure)
{
    if (text == nullptr || (!equalsIgnoringCase(text, "no") && !equalsIgnoringCase(text, "on-failure")))
        return false;
    restartOnFailure = equalsIgnoringCase(text, "on-failure");
    return true;
}

bool parseServiceHardening(const char* text, bool& hardened)
{
    if (text == nullptr || (!equalsIgnoringCase(text, "on") && !equalsIgnoringCase(text, "off")))
        return false;
    hardened = equalsIgnoringCase(text, "on");
    return true;
}

bool usableServiceName(const char* name)
{
    if (name == nullptr || name[0] == 0 || strlen(name) > serviceNameRoom)
        return false;
    for (const char* at = name; *at != 0; ++at) {
        char c = *at;
        bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alphanumeric && (at == name || strchr("-_.", c) == nullptr))
            return false;
    }
    return true;
}
