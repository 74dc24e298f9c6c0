// The process's one Java runtime: the loaded library, the VM, its JNIEnv and the options before creation.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <jni.h>

#include "platform/library.h"
#include "text/text_buffer.h"

// What createVm came to: 0 or the LaunchError, and the system's reason for it (the loader's
// reason for a runtime that would not load), empty when it gave none.
struct [[nodiscard]] VmCreation {
    int failure;
    TextBuffer reason;
};

class JvmHost {
public:
    JvmHost() = default;
    JvmHost(const JvmHost&) = delete;
    JvmHost& operator=(const JvmHost&) = delete;
    ~JvmHost() { release(); }

    // Copies the text to the end of the option list. A text that cannot be stored is
    // remembered, and the VM is then not created with an incomplete list.
    bool addOption(const char* text);
    // Runs once the runtime's library is loaded, before the VM is created from it.
    typedef void (*RuntimeLoadedHook)(const char* jvmPath);
    // The LaunchError is 1 not loadable, 2 no JNI_CreateJavaVM, 4 creation failed (also when the
    // options could not all be stored). On success and on 4 the list is emptied.
    VmCreation createVm(const char* jvmPath, RuntimeLoadedHook runtimeLoaded = nullptr);
    // Detaches, destroys the VM (waiting for the program's non-daemon threads), unloads.
    void release();
    // The runtime's Java version ("java.version") into 'out'; false when it could not be asked for.
    bool queryVmVersion(TextBuffer& out);

    TextList options;
    // False once an option was lost for want of memory; createVm then fails with 4.
    bool optionsComplete = true;
    RuntimeLibrary library;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    // Set when an exception escaped the Java main method, so the process can fail as java does.
    bool mainThrew = false;
    // Handed to the VM as its "exit" hook, last added first: called when the program ends the
    // process through System.exit, after the VM's own exit work and before the process goes.
    // Added before createVm; false when no place is left.
    using ExitHook = void(JNICALL*)(jint status);
    bool addExitHook(ExitHook hook);
    void removeExitHook(ExitHook hook);
    static const int32_t maxExitHooks = 4;
    ExitHook exitHooks[maxExitHooks] = {};
    int32_t exitHookCount = 0;
};

extern JvmHost* theJvmHost;
