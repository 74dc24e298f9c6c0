// The values log_size and log_files may take, shared by the launcher and wyr-pack's flags.
#include <string.h>

#include "service/service_log.h"

namespace {

// Digits only, at most 'digits' of them, into 'value'.
bool parseWholeNumber(const char* text, size_t length, size_t digits, uint64_t& value)
{
    // Empty text, or text longer than 'digits' characters, fails before any digit is read; with
    // the caps of 13 and 3 used here, value stays small enough that the multiply cannot overflow.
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
    // A trailing b or B goes first, so "4kb" reads as "4k": the unit is 1024, "4" is left, and the
    // result is 4096 bytes.
    if (length > 0 && (text[length - 1] == 'b' || text[length - 1] == 'B'))
        --length;
    uint64_t unit = 1;
    if (length > 0) {
        switch (text[length - 1]) {
        case 'k':
        case 'K': unit = 1024; break;
        case 'm':
        case 'M': unit = 1024 * 1024; break;
        case 'g':
        case 'G': unit = 1024 * 1024 * 1024; break;
        default: break;
        }
    }
    if (unit != 1)
        --length;
    uint64_t number = 0;
    // Comparing number with largestLogSize / unit first means the product is formed only once it
    // cannot pass the limit.
    if (!parseWholeNumber(text, length, 13, number) || number > largestLogSize / unit ||
        number * unit < smallestLogSize)
        return false;
    bytes = number * unit;
    return true;
}

bool parseLogFileCount(const char* text, int32_t& count)
{
    uint64_t number = 0;
    // Up to three digits, then a count from 1 to mostLogFiles; "0" fails.
    if (text == nullptr || !parseWholeNumber(text, strlen(text), 3, number) || number < 1 ||
        number > static_cast<uint64_t>(mostLogFiles))
        return false;
    count = static_cast<int32_t>(number);
    return true;
}
