// Threads and the steady clock through POSIX threads and the monotonic clock.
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

// A VM starts as fast on the first thread here, and a thread of its own would take its stack
// size from the C library rather than from the user's stack limit, as the first thread does.
int runOnVmThread(int (*procedure)(void*), void* context) { return procedure(context); }

void yieldToOtherThreads() { sched_yield(); }

uint64_t steadyClockMilliseconds()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}
