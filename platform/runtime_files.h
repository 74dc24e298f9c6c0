// What the runtime search asks of the file system beyond existence: file kinds, links, PATH, library architecture.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "text/text_buffer.h"

// The Java launcher program that the PATH search looks for ("java.exe", "java").
extern const char* const javaProgramName;
// How this system's program files end, a JDK's tools among them: ".exe" on Windows, nothing elsewhere.
extern const char* const programFileSuffix;

// The runtime's splash screen library, which lies in the folder above its VM library's
// ("bin" beside "bin/server" on Windows, "lib" beside "lib/server" on Linux).
extern const char* const splashLibraryName;

// The runtime search's order when the settings name none: Windows asks its registry first, as
// its installers expect ("csiep"); Linux takes JRE_HOME and JAVA_HOME, then the PATH, over the
// system's default, as the tools its users know do ("cepsi").
extern const char defaultSearchOrder[];

// Places where the system names its default Java, each below the root the search is given: a
// Java home, or a java program whose folder's parent is one. Null ends the list; empty where
// the platform keeps no such names.
extern const char* const systemJavaNames[];

// True when 'path', its links followed, is a regular file: not a folder, FIFO or device.
bool isRegularFile(const char* path);

// Adds to 'found' each 'program' that the folders PATH lists hold, in PATH order, as the shell
// would run them: the first is the one the shell runs.
void findOnSearchPath(const char* program, TextList& found);

// 'path' with its symbolic links resolved, or 'path' as given when that cannot be done.
TextBuffer resolveLinks(const char* path);

enum class LibraryFit {
    fits,
    // A library built for another processor or word size than this process.
    otherArchitecture,
    // Not a library this platform's loader knows by its header: loading it tells.
    unknown,
};

// Reads the header of the library at 'path' and tells whether this process could load it.
LibraryFit libraryFit(const char* path);
