// The process's open descriptors on Linux, as its descriptor folder lists them.
// SPDX-License-Identifier: Apache-2.0
#include <dirent.h>

#include "tests/unit/support/test_support.h"

size_t openHandleCount()
{
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr)
        return 0;
    size_t count = 0;
    while (readdir(folder) != nullptr)
        ++count;
    closedir(folder);
    return count;
}
