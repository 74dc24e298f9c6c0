// Finding the Java runtime library: the configured search order, the probes it runs and the checks on each candidate.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "text/text_buffer.h"

// A runtime library the search stopped at and would not load: 'library' as the settings name it,
// 'entry' the file or folder on its way that another account may change, 'detail' its owner or who
// may write it. Empty when the search was not stopped.
struct RuntimeRefusal {
    TextBuffer library;
    TextBuffer entry;
    TextBuffer detail;
};

// The runtime library that the first strategy of jre_order accepts (the platform's
// defaultSearchOrder when the order names none). A candidate is passed over when it is no file, was built for another architecture, or
// its release file names a version below minjre; when none passes, the first that exists as a
// file is taken, else the result is empty. A relative jvmdll found below the executable's folder
// is loaded only when no other account may change it or a folder on its way from there: else the
// search stops with an empty result, and 'refusal', where given, says why. Reads the settings
// through theLaunchConfig.
TextBuffer findJvmLibrary(RuntimeRefusal* refusal = nullptr);

// The refusal findJvmLibrary would give the runtime the jvmdll setting names, for /install to warn
// of before the service meets it; empty when it names none or one that may be loaded.
RuntimeRefusal configuredRuntimeRefusal();

// The library that the vendor key 'keyPath' below the machine root registers for its current
// version, when it exists; else an empty text. This is strategy i's probe, and its WYR_DEBUG
// lines say "registry i"; strategy s probes the JavaSoft and vendor keys, as "registry s".
TextBuffer probeRegistry(TextBuffer keyPath);

// The first runtime library found in the folders below JRE_HOME, then JAVA_HOME, one level of
// subfolders deep; else an empty text.
TextBuffer probeJavaHomes();

// The folder below which strategy s looks for the names the system gives its default Java
// (/usr/lib/jvm/default-java and the java alternative on Linux): empty for the root itself.
// Only tests point it elsewhere.
extern const char* theSystemJavaRoot;
