// Test variables on Windows: in the C library's copy that getenv reads and in the block child processes inherit.
// SPDX-License-Identifier: Apache-2.0
#include <stdlib.h>

#include "platform/win32/windows_api.h"
#include "tests/unit/support/test_support.h"

void setVariable(const char* name, const char* value)
{
    SetEnvironmentVariableA(name, value);
    _putenv_s(name, value);
}
