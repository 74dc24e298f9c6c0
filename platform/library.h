// Loading the Java runtime library into the process and finding its entry points.
#pragma once

#include "platform/handle.h"
#include "platform/system_error.h"

// A loaded library as the platform keeps it, unloaded by the platform's own call.
struct LoadedLibraryTraits {
    using Type = void*;
    static Type empty() { return nullptr; }
    static void close(Type library);
};

// Owns one loaded library; the destructor unloads it.
class RuntimeLibrary {
public:

    // Loads the library at 'path' exactly as given; an empty path loads nothing (and has no
    // reason). Where the platform keeps the runtime's own dependencies beside it, a failed first
    // attempt is retried once with them found, and they stay findable for the runtime's later
    // loads. A failure carries the system loader's reason.
    SystemResult load(const char* path);
    void* symbol(const char* name) const;
    void unload() { handle.reset(); }
    bool loaded() const { return handle.valid(); }
    // Leaves the library loaded for the rest of the process: a library whose threads and
    // windows outlive the launcher's use of it must not be unloaded under them.
    void keepLoaded() { handle.take(); }

private:
    ScopedHandle<LoadedLibraryTraits> handle;
};
