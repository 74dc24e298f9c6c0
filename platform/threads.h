// Threads of their own and the steady clock that timed waits between threads count by.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stdint.h>

// Starts 'procedure' on a thread of its own that nobody waits for; false when none could be started.
[[nodiscard]] bool startDetachedThread(void (*procedure)());
// Runs 'procedure' with 'context' to its end on the thread a Java VM is best created on, and
// returns its result. On Windows that is a new thread with the executable's default stack, as
// java.exe gives its VM; elsewhere the calling thread. With no thread to be had, the caller's.
int runOnVmThread(int (*procedure)(void*), void* context);
// Lets other threads run before the caller goes on.
void yieldToOtherThreads();
// A clock for deadlines, in milliseconds from an arbitrary start; it never goes back.
uint64_t steadyClockMilliseconds();
