// Division of 64-bit whole numbers in 32-bit steps.
// SPDX-License-Identifier: Apache-2.0
#include "text/whole_numbers.h"

uint32_t divideWholeNumber(uint64_t& value, uint32_t divisor)
{
    // Long division in base 256: the remainder stays below the divisor, so with the next byte
    // beside it it stays below 2^32.
    uint64_t quotient = 0;
    uint32_t remainder = 0;
    for (int shift = 56; shift >= 0; shift -= 8) {
        remainder = remainder << 8 | static_cast<uint32_t>(value >> shift & 0xFF);
        quotient = quotient << 8 | remainder / divisor;
        remainder %= divisor;
    }
    value = quotient;
    return remainder;
}
