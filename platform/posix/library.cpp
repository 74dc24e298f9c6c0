// Loads the Java runtime's libjvm.so with dlopen.
// SPDX-License-Identifier: Apache-2.0
#include "platform/library.h"

#include <dlfcn.h>

#include "platform/trace.h"

SystemResult RuntimeLibrary::load(const char* path)
{
    unload();
    // An empty path would make dlopen hand back the executable itself.
    if (path == nullptr || path[0] == 0)
        return failureWithoutReason();
    // HotSpot leaves threads and handlers behind after DestroyJavaVM, so its code must stay
    // mapped when the handle is closed.
    handle = dlopen(path, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    if (handle == nullptr) {
        // dlerror names the file and the cause: missing, wrong class, an unresolved import.
        const char* error = dlerror();
        trace("library", path, error != nullptr ? error : "failed");
        return SystemResult{false, TextBuffer(error != nullptr ? error : "")};
    }
    trace("library", path, "loaded");
    return SystemResult();
}

void* RuntimeLibrary::symbol(const char* name) const { return handle != nullptr ? dlsym(handle, name) : nullptr; }

void RuntimeLibrary::unload()
{
    if (handle != nullptr)
        dlclose(handle);
    handle = nullptr;
}

// The loader takes the current folder only where LD_LIBRARY_PATH or a library's own search path
// names it, which the account that starts the process chooses.
void restrictLibrarySearch() {}
