// The per-user folder that keeps start-up archives, and the ownership checks that make it and its files safe to use.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "text/text_buffer.h"

// Fills 'folder' with the path through which the running user's start-up cache folder is reached,
// ending in a separator, creating the folder for this user alone when missing, and 'shown' with
// the folder's path as the user knows it. Where the platform allows, 'folder' leads through the
// folder held open, so that whatever is swapped in above it later is never used; such a path
// serves until the next call. False when there is no such folder, it cannot be made, or it, or
// a folder above it, belongs to another account or may be written by others.
[[nodiscard]] bool openPrivateCacheFolder(TextBuffer& folder, TextBuffer& shown);

// True for a plain file (no link) that the running user owns and nobody else may write.
bool isPrivateFile(const char* path);
