// The Java program's arguments as the platform's own java launcher hands them to main.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "text/text_buffer.h"

// The program's arguments, given as the last 'count' words of the process's command line.
// Windows: a word with a * or ? outside quotes names files, as java.exe takes it: the last part of
// its path is matched against the names in its folder (see text/name_pattern.h), and the word
// gives way to the paths that match, in the folder's order, written as folder\name with the
// folder's '/' as '\' and its "." and ".." parts resolved. A word that matches nothing, whose
// folder cannot be listed or whose pattern is malformed stays as written. Elsewhere the shell
// expanded them already, and they stay as given.
class ProgramArguments {
public:
    ProgramArguments(int argc, char** args);
    ~ProgramArguments();
    ProgramArguments(const ProgramArguments&) = delete;
    ProgramArguments& operator=(const ProgramArguments&) = delete;

    int count;
    char** values;

private:
    TextList expanded;
    ByteArray table;
};
