// The per-user folder that keeps start-up archives, and the ownership checks that make it and its files safe to use.
#pragma once

#include "text/text_buffer.h"

// Fills 'folder' with the running user's start-up cache folder, ending in a separator, creating
// it for this user alone when missing. False when there is no such folder, it cannot be made, or
// it (or the folder above it) belongs to someone else or may be written by others.
bool openPrivateCacheFolder(TextBuffer& folder);

// True for a plain file (no link) that the running user owns and nobody else may write.
bool isPrivateFile(const char* path);
