// Loading the Java runtime library into the process and finding its entry points.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "platform/system_error.h"

// Owns one loaded library; the destructor unloads it. It keeps the handle itself rather than in a
// ScopedHandle: with one inside, MinGW's i686 link-time optimiser stops with an internal error in
// its dead store pass over the launcher's entry.
class RuntimeLibrary {
public:
    RuntimeLibrary() = default;
    RuntimeLibrary(const RuntimeLibrary&) = delete;
    RuntimeLibrary& operator=(const RuntimeLibrary&) = delete;
    ~RuntimeLibrary() { unload(); }

    // Loads the library at 'path' exactly as given; an empty path loads nothing (and has no
    // reason). Where the platform keeps the runtime's own dependencies beside it, a failed first
    // attempt is retried once with them found, and they stay findable for the runtime's later
    // loads. A failure carries the system loader's reason.
    SystemResult load(const char* path);
    void* symbol(const char* name) const;
    void unload();
    bool loaded() const { return handle != nullptr; }
    // Leaves the library loaded for the rest of the process: a library whose threads and
    // windows outlive the launcher's use of it must not be unloaded under them.
    void keepLoaded() { handle = nullptr; }

private:
    void* handle = nullptr;
};

// Keeps the current folder out of every later library search of the process, the runtime's own
// dependencies included, where the system allows it: called first thing at start.
void restrictLibrarySearch();
