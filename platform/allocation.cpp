// new and delete straight on the C heap, without the exception machinery of the C++ library's own.
// SPDX-License-Identifier: Apache-2.0
//
// The launchers are built without exceptions, so a failed allocation can only end the program;
// the library's operator new would throw and bring its unwinder, terminate handler and name
// demangler into every launcher for that.
#include <stdlib.h>

#include <new>

namespace {

void* allocateOrAbort(size_t size)
{
    void* memory = malloc(size == 0 ? 1 : size);
    if (memory == nullptr)
        abort();
    return memory;
}

} // namespace

void* operator new(size_t size) { return allocateOrAbort(size); }
void* operator new[](size_t size) { return allocateOrAbort(size); }
void operator delete(void* memory) noexcept { free(memory); }
void operator delete[](void* memory) noexcept { free(memory); }
void operator delete(void* memory, size_t) noexcept { free(memory); }
void operator delete[](void* memory, size_t) noexcept { free(memory); }
