// The process's open handles on Windows, as the system counts them.
#include "platform/win32/windows_api.h"
#include "tests/unit/support/test_support.h"

size_t openHandleCount()
{
    DWORD count = 0;
    if (!GetProcessHandleCount(GetCurrentProcess(), &count))
        return 0;
    return count;
}
