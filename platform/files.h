// The file system: existence, whole files, read-only mappings, folder listings, stamps, and new files written whole.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/handle.h"
#include "text/text_buffer.h"

// True when a directory search finds an entry of that name, file or folder. The wildcards * and ?
// act as a pattern in the last component only; a path ending in a separator names no entry.
bool directoryEntryExists(const char* path);

// Appends to 'target' the bytes of the regular file at 'path', as far as they could be read.
// False when the file cannot be opened (missing, a folder, no access).
[[nodiscard]] bool readWholeFile(const char* path, TextBuffer& target);

// A read-only view of a whole file, released by the destructor.
class MappedFile {
public:
    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    // False when the file cannot be opened or mapped; an empty file maps to no bytes.
    [[nodiscard]] bool open(const char* path);

    const unsigned char* bytes() const { return data; }
    size_t size() const { return byteCount; }

private:
    const unsigned char* data = nullptr;
    size_t byteCount = 0;
    // Only Windows keeps a mapping object apart from the view.
    [[maybe_unused]] void* mapping = nullptr;
};

// A folder search as the platform keeps it (a DIR* on POSIX, a find handle on Windows), closed by
// the platform's own call.
struct FolderSearchTraits {
    using Type = void*;
    static Type empty() { return nullptr; }
    static void close(Type search);
};

// One pass over the entries of a folder, in the order the platform returns them.
class FolderListing {
public:
    FolderListing() = default;
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    // 'folder' ends in a separator. False when the folder cannot be listed; a listing opened
    // before is closed either way.
    [[nodiscard]] bool open(const char* folder);
    // The next entry's name and whether it is a folder; false at the end.
    bool next(TextBuffer& name, bool& isFolder);

private:
    ScopedHandle<FolderSearchTraits> search;
    // Only Windows reads the first entry when the listing opens.
    [[maybe_unused]] bool pending = false;
    TextBuffer folderPath;
    // The platform's record of the current entry, where it has one.
    ByteArray entryStorage;
};

// The size and last-write time of a file, in bytes and whole seconds since 1970, and what tells it
// from another file given the same size and write time: where it lives and when it was put there.
struct FileStamp {
    int64_t size = 0;
    int64_t modified = 0;
    uint64_t identity = 0;
};

// The stamp of any existing file; false when there is none.
[[nodiscard]] bool readFileStamp(const char* path, FileStamp& stamp);

// Creates an empty file that did not exist before; false when it existed or cannot be made.
[[nodiscard]] bool createNewFile(const char* path);

// Creates a file that did not exist before, for the running user alone, holding 'content'; on
// failure nothing is left behind.
[[nodiscard]] bool writeNewFile(const char* path, const TextBuffer& content);

// Sets a file's last-write time, in seconds since 1970.
[[nodiscard]] bool setFileModified(const char* path, int64_t seconds);

// Puts 'from' in the place of 'to' in one step, replacing what was there.
[[nodiscard]] bool replaceFile(const char* from, const char* to);

[[nodiscard]] bool removeFile(const char* path);

// True when the folder's volume has at least 'bytes' free for the running user.
bool hasFreeSpace(const char* folder, int64_t bytes);
