// Splitting a path into its folder and its last name, by the platform's folder separators.
// SPDX-License-Identifier: Apache-2.0
#include "platform/paths.h"

int32_t lastNameStart(const char* path, int32_t length)
{
    int32_t start = length;
    while (start > 0 && !isFolderSeparator(path[start - 1]))
        --start;
    return start;
}
