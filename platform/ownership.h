// Whether another account could change a file the launcher is about to trust, or the folders it lies in.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "text/text_buffer.h"

// Why the file at 'path' may not be taken as the running account's own word: it, or the folder
// it lies in, belongs to an account other than the running one and the system's, or another
// account may write it (a folder in which only an entry's owner may rename or remove it aside).
// Null when it may be taken.
const char* fileControlProblem(const char* path);

// As fileControlProblem, for a service that will run 'path' as 'account' (as a registration names
// it, platform/service_control.h), whoever asks: on POSIX the file and its folder may belong only to
// root or to that account's user, whom nothing is gained against (no user for the system's own
// account, one made for each run, or a name the system does not know). On Windows the check is
// fileControlProblem's.
const char* serviceFileControlProblem(const char* path, const char* account);

// Why 'path' (a file, a folder, or a name with wildcards in its last part) may not be taken from a
// folder that the launcher did not choose, such as its start folder: its folder or one above it
// belongs to another account or may be written by one (above its own folder, one in which only an
// entry's owner may rename or remove it is allowed), or the entry itself is another account's or
// may be written by one. Null when it may be taken; 'real' then holds the path to use, the one
// under which all that was checked: on POSIX with its folder's links resolved, on Windows as given.
const char* chainControlProblem(const char* path, TextBuffer& real);

// Whether the file at 'path', which the settings place below the folder 'top' (the executable's),
// may be loaded as the running account's own code: 'top', each folder between it and the file, and
// the file itself belong to the running account or the system's, and no other account may write
// them. A file that lies elsewhere once its links are resolved is held to the whole chain of folders
// above it, as chainControlProblem holds a path. False when it may not: 'entry' then names the entry
// that failed and 'detail' says why, its owner's name or who may write it.
bool treeControlled(const char* top, const char* path, TextBuffer& entry, TextBuffer& detail);
