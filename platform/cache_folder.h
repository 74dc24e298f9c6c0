// The per-user folder that keeps start-up archives, and the file checks that make it safe to use.
#pragma once

#include <stdint.h>

#include "text/text_buffer.h"

// The size and last-write time of a file, in bytes and whole seconds since 1970, and what tells it
// from another file given the same size and write time: where it lives and when it was put there.
struct FileStamp {
    int64_t size = 0;
    int64_t modified = 0;
    uint64_t identity = 0;
};

// Fills 'folder' with the running user's start-up cache folder, ending in a separator, creating
// it for this user alone when missing. False when there is no such folder, it cannot be made, or
// it (or the folder above it) belongs to someone else or may be written by others.
bool openPrivateCacheFolder(TextBuffer& folder);

// The stamp of any existing file; false when there is none.
bool readFileStamp(const char* path, FileStamp& stamp);

// True for a plain file (no link) that the running user owns and nobody else may write.
bool isPrivateFile(const char* path);

// Creates an empty file that did not exist before; false when it existed or cannot be made.
bool createNewFile(const char* path);

// Creates a file that did not exist before, for the running user alone, holding 'content'; on
// failure nothing is left behind.
bool writeNewFile(const char* path, const TextBuffer& content);

// Sets a file's last-write time, in seconds since 1970.
bool setFileModified(const char* path, int64_t seconds);

// Puts 'from' in the place of 'to' in one step, replacing what was there.
bool replaceFile(const char* from, const char* to);

bool removeFile(const char* path);

// True when the folder's volume has at least 'bytes' free for the running user.
bool hasFreeSpace(const char* folder, int64_t bytes);

// A number that no other running process has, for private temporary names.
uint32_t currentProcessNumber();
