// A path with every link resolved, as realpath gives it, owned until it goes.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stdlib.h>

#include "platform/handle.h"

struct ResolvedPathTraits {
    using Type = char*;
    static Type empty() { return nullptr; }
    static void close(Type path) { free(path); }
};
using ResolvedPath = ScopedHandle<ResolvedPathTraits>;

// The real path of 'path'; empty when it cannot be resolved (missing, no access, a loop).
inline ResolvedPath resolvePath(const char* path) { return ResolvedPath(realpath(path, nullptr)); }
