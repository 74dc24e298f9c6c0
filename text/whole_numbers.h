// Division of 64-bit whole numbers in 32-bit steps, for the numbers the launchers show and compare.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stdint.h>

// Divides 'value' in place by 'divisor' (1 to 16777215) and returns the remainder. A 64-bit
// division would bring the C runtime's long-division routines into the 32-bit launchers; this
// one takes a byte at a time, so every step fits in 32 bits.
uint32_t divideWholeNumber(uint64_t& value, uint32_t divisor);
