// Test variables on POSIX systems, in the C library's environment.
// SPDX-License-Identifier: Apache-2.0
#include <stdlib.h>

#include "tests/unit/support/test_support.h"

void setVariable(const char* name, const char* value) { setenv(name, value, 1); }
