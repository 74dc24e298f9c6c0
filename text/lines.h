// Lines in raw bytes: where one ends, and how many were lost when bytes were.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stddef.h>
#include <stdint.h>

// Up to and with the first line break, or all of it.
size_t lineLength(const char* bytes, size_t count);

// Adds to 'lines' the lines of bytes that were lost, a line lost in part once: 'midLine' tells
// whether the line the bytes start in was counted already, and afterwards whether they end in one.
void countLostLines(const char* bytes, size_t count, uint64_t& lines, bool& midLine);
