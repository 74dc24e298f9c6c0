// The one way into the Win32 headers: everything Windows-specific includes this, never windows.h.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/handle.h"

// A function of a system library the process has loaded (kernel32.dll, advapi32.dll), looked up by
// name; null where the library or the function is missing. An executable that imports a function
// its system lacks would not start there at all, so those of newer systems are looked up.
void* loadedSystemProcedure(const char* library, const char* name);
template <typename Function>
Function loadedSystemFunction(const char* library, const char* name)
{
    return reinterpret_cast<Function>(loadedSystemProcedure(library, name));
}

struct KernelHandleTraits {
    using Type = HANDLE;
    static Type empty() { return INVALID_HANDLE_VALUE; }
    static void close(Type handle) { CloseHandle(handle); }
};
// CreateFileA's handles, whose empty value is INVALID_HANDLE_VALUE.
using FileHandle = ScopedHandle<KernelHandleTraits>;

// Kernel handles whose empty value is null: mappings, threads, events, pipes.
struct NullableKernelHandleTraits {
    using Type = HANDLE;
    static Type empty() { return nullptr; }
    static void close(Type handle) { CloseHandle(handle); }
};
using MappingHandle = ScopedHandle<NullableKernelHandleTraits>;
using ThreadHandle = ScopedHandle<NullableKernelHandleTraits>;
using EventHandle = ScopedHandle<NullableKernelHandleTraits>;
using PipeHandle = ScopedHandle<NullableKernelHandleTraits>;

// A library loaded with LoadLibrary, unloaded with FreeLibrary.
struct ModuleTraits {
    using Type = HMODULE;
    static Type empty() { return nullptr; }
    static void close(Type module) { FreeLibrary(module); }
};
using ModuleHandle = ScopedHandle<ModuleTraits>;

struct RegistryKeyTraits {
    using Type = HKEY;
    static Type empty() { return nullptr; }
    static void close(Type key) { RegCloseKey(key); }
};
using RegistryKey = ScopedHandle<RegistryKeyTraits>;

struct ServiceHandleTraits {
    using Type = SC_HANDLE;
    static Type empty() { return nullptr; }
    static void close(Type handle) { CloseServiceHandle(handle); }
};
using ServiceHandle = ScopedHandle<ServiceHandleTraits>;
