// Running another program to its end and keeping what it writes, as wyr-pack runs the JDK's tools.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "text/text_buffer.h"

// Runs the program at 'arguments' first item with the others as its arguments, its standard
// input the null device, and waits for it. What it writes to standard output and error goes,
// interleaved as written, into 'output'. False when it could not be started; otherwise 'status'
// is its exit status, or 128 plus the signal that ended it.
bool runProgramForOutput(const TextList& arguments, TextBuffer& output, int& status);
