// What the launcher needs to know about its own process: file, start folder, environment, locale, end requests.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "text/text_buffer.h"

// The platform's path limit, terminator included, that every path the launcher builds stays within:
// Windows' MAX_PATH, the kernel's PATH_MAX on Linux.
extern const int32_t pathBufferSize;

// Run once, first thing in the process entry: puts the C library in the user's locale where
// the platform needs that for code-page conversion.
void initialiseProcessLocale();

// The running executable's full path; empty when it does not fit in pathBufferSize.
TextBuffer executableFilePath();

// The current folder; empty when it does not fit in pathBufferSize.
TextBuffer currentDirectory();

// Makes 'path' the current folder; false when it is missing, no folder, or may not be entered.
[[nodiscard]] bool changeCurrentDirectory(const char* path);

// Looks a variable up, names compared without regard to case. False when it is not defined;
// a defined variable may have an empty value.
[[nodiscard]] bool readEnvironment(const char* name, TextBuffer& value);

// Sets the variable in this process's environment, where the C library, the runtime's
// System.getenv and the processes it starts all see it. False when the platform refused it.
[[nodiscard]] bool setEnvironment(const char* name, const char* value);

// Takes the variable out of this process's environment and so out of that of the processes it starts.
void removeEnvironment(const char* name);

// The signals by which the user, the terminal or the system asks a console program to end,
// which a program that must tidy up first may catch and then end by: on POSIX a hang-up, Ctrl+C,
// Ctrl+\, a closed pipe and termination; Windows' C runtime raises Ctrl+C and termination alone.
extern const int endRequestSignals[];
extern const int endRequestSignalCount;

// A number that no other running process has, for private temporary names.
uint32_t currentProcessNumber();
