// Threads of their own and the steady clock that timed waits between threads count by.
#pragma once

#include <stdint.h>

// Starts 'procedure' on a thread of its own that nobody waits for; false when none could be started.
bool startDetachedThread(void (*procedure)());
// Lets other threads run before the caller goes on.
void yieldToOtherThreads();
// A clock for deadlines, in milliseconds from an arbitrary start; it never goes back.
uint64_t steadyClockMilliseconds();
