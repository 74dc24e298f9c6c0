// Threads and the steady clock through POSIX threads and the monotonic clock.
// SPDX-License-Identifier: Apache-2.0
#include "platform/threads.h"

#include <pthread.h>
#include <sched.h>
#include <time.h>

namespace {

void* threadEntry(void* procedure)
{
    reinterpret_cast<void (*)()>(procedure)();
    return nullptr;
}

} // namespace

bool startDetachedThread(void (*procedure)())
{
    pthread_t thread;
    if (pthread_create(&thread, nullptr, threadEntry, reinterpret_cast<void*>(procedure)) != 0)
        return false;
    pthread_detach(thread);
    return true;
}

// Measured here, a VM starts as fast on the first thread as on one of its own, so the program
// keeps the thread, and the stack that grows to the user's limit, that it has always had.
int runOnVmThread(int (*procedure)(void*), void* context) { return procedure(context); }

void yieldToOtherThreads() { sched_yield(); }

uint64_t steadyClockMilliseconds()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}
