// A folder opened one name at a time from the root, no link followed, each folder's owner and mode checked on the way.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <sys/stat.h>

#include "platform/posix/descriptor.h"

// Why an entry with 'status' may not be trusted: another account than the running one or root
// owns it, or another may write it (with 'stickyAllowed', a folder in which only an entry's owner
// may rename or remove it passes). Null when it may.
const char* entryStatusProblem(const struct stat& status, bool stickyAllowed);

// Opens the folder 'name' in the folder 'parent' (AT_FDCWD: the current one) following no link, as
// a descriptor for *at calls and fstat; -1 when it is missing, a link or no folder.
int openFolderAt(int parent, const char* name);

// Opens the folder at the absolute 'path' into 'folder' (a descriptor for *at calls only), from
// "/" down, following no link, each folder on the way checked as entryStatusProblem would with
// sticky folders allowed. Null on success, else why it was refused.
const char* openFolderChain(const char* path, Descriptor& folder);
