// The owner of a POSIX file descriptor, shared by the POSIX platform files.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <unistd.h>

#include "platform/handle.h"

struct DescriptorTraits {
    using Type = int;
    static Type empty() { return -1; }
    static void close(Type descriptor) { ::close(descriptor); }
};
using Descriptor = ScopedHandle<DescriptorTraits>;
