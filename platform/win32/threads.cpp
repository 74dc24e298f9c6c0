// Threads and the steady clock through the C runtime's threads and the system's tick count.
// SPDX-License-Identifier: Apache-2.0
#include "platform/threads.h"

#include <process.h>

#include "platform/win32/windows_api.h"

namespace {

unsigned __stdcall threadEntry(void* procedure)
{
    reinterpret_cast<void (*)()>(procedure)();
    return 0;
}

struct VmThreadCall {
    int (*procedure)(void*);
    void* context;
    int result;
};

unsigned __stdcall vmThreadEntry(void* call)
{
    VmThreadCall& work = *static_cast<VmThreadCall*>(call);
    work.result = work.procedure(work.context);
    return 0;
}

typedef ULONGLONG(WINAPI* TickCount64Function)();

// Guards the widening of the 32-bit tick count, for systems without the 64-bit one.
struct ClockLock {
    CRITICAL_SECTION section;
    ClockLock() { InitializeCriticalSection(&section); }
    ~ClockLock() { DeleteCriticalSection(&section); }
};
ClockLock theClockLock;

// Looked up while the program starts, on one thread: a function-local static would need the
// runtime's thread-safe guard, and with it the C++ exception machinery the launcher leaves out.
const TickCount64Function theTickCount64 = loadedSystemFunction<TickCount64Function>("kernel32.dll", "GetTickCount64");

} // namespace

bool startDetachedThread(void (*procedure)())
{
    HANDLE thread = reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, threadEntry, reinterpret_cast<void*>(procedure), 0, nullptr));
    if (thread == nullptr)
        return false;
    CloseHandle(thread);
    return true;
}

int runOnVmThread(int (*procedure)(void*), void* context)
{
    // Not the process's first thread: a VM created there starts markedly slower (some 15% of
    // the whole start-up under wine). Stack size 0 is the executable's default, the same stack
    // the first thread has, so the program's deepest recursion stays as deep as before.
    VmThreadCall call = {procedure, context, 0};
    ThreadHandle thread(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, vmThreadEntry, &call, 0, nullptr)));
    if (!thread.valid())
        return procedure(context);
    WaitForSingleObject(thread.get(), INFINITE);
    return call.result;
}

void yieldToOtherThreads() { Sleep(0); }

uint64_t steadyClockMilliseconds()
{
    // GetTickCount64 came with Vista; before it the 32-bit count is widened by its wraps, which
    // are seen as long as the clock is read once every 49 days, as every wait here does.
    if (theTickCount64 != nullptr)
        return theTickCount64();
    static DWORD last = 0;
    static uint64_t wraps = 0;
    EnterCriticalSection(&theClockLock.section);
    DWORD now = GetTickCount();
    if (now < last)
        ++wraps;
    last = now;
    uint64_t result = (wraps << 32) | now;
    LeaveCriticalSection(&theClockLock.section);
    return result;
}
