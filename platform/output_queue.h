// The bounded queue between the thread that reads a program's captured output and the one that writes it.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "text/text_buffer.h"

// Bytes on their way from the thread that reads the program's output to the one that writes
// the log: bounded, so that a log that falls behind costs lines, never the program's time.
// Once something had to be dropped, everything is dropped until the queue has been emptied, so
// that the lost lines always come after the bytes taken with them.
class OutputQueue {
public:
    explicit OutputQueue(size_t byteLimit) : capacity(byteLimit) {}

    void put(const char* bytes, size_t count);
    // Moves the queued bytes to the end of 'target' and gives the lines dropped since the last take.
    uint64_t take(ByteArray& target);
    bool empty() const { return queued.length == 0 && dropped == 0; }

private:
    size_t capacity;
    ByteArray queued;
    uint64_t dropped = 0;
    bool overflowing = false;
    // A line lost in part is counted once, and its rest is dropped with it.
    bool midLostLine = false;
};
