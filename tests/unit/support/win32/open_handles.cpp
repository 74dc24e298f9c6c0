// The process's open handles on Windows, as the system counts them or as the next handle's value shows.
// SPDX-License-Identifier: Apache-2.0
#include <stdint.h>

#include "platform/win32/windows_api.h"
#include "tests/unit/support/test_support.h"

size_t openHandleCount()
{
    DWORD count = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &count) && count > 0)
        return count;
    // Wine counts nothing. The system gives a new handle the value freed last or the lowest free
    // one, so the next handle's value grows with every handle left open and stays put otherwise.
    HANDLE probe = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (probe == nullptr)
        return 0;
    size_t slot = static_cast<size_t>(reinterpret_cast<uintptr_t>(probe) / 4);
    CloseHandle(probe);
    return slot;
}
