// The file system through POSIX calls.
// SPDX-License-Identifier: Apache-2.0
#include "platform/files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>

#include "platform/handle.h"
#include "platform/paths.h"
#include "platform/posix/descriptor.h"
#include "platform/posix/new_file.h"

namespace {

struct FolderStreamTraits {
    using Type = DIR*;
    static Type empty() { return nullptr; }
    static void close(Type stream) { closedir(stream); }
};
using FolderStream = ScopedHandle<FolderStreamTraits>;

// Opens only regular files: a folder is not a file to read, as on Windows. O_NONBLOCK keeps a
// FIFO without a writer (or a device) from holding the launcher at the open; such a name is
// then refused like a folder, so the caller goes on to its next candidate.
Descriptor openRegularFile(const char* path, off_t& size)
{
    Descriptor file(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status;
    if (!file.valid() || fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return Descriptor();
    int flags = fcntl(file.get(), F_GETFL);
    if (flags == -1 || fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) == -1)
        return Descriptor();
    size = status.st_size;
    return file;
}

} // namespace

bool directoryEntryExists(const char* path)
{
    // As a Windows directory search: the last component names the entry, so a trailing separator
    // names none, and only that component may be a pattern.
    if (path == nullptr || path[0] == 0)
        return false;
    const char* last = path + lastNameStart(path, static_cast<int32_t>(strlen(path)));
    if (*last == 0)
        return false;
    if (strpbrk(last, "*?") == nullptr) {
        // lstat: a link whose target is gone is still an entry of that name.
        struct stat status;
        return lstat(path, &status) == 0;
    }
    // Only * and ? are wildcards: brackets and backslashes in a name stand for themselves. No
    // FNM_PERIOD, so a pattern also matches dot-files and the folder's own "." and "..".
    TextBuffer pattern;
    for (const char* cursor = last; *cursor != 0; ++cursor) {
        if (((*cursor == '[' || *cursor == ']' || *cursor == '\\') && !pattern.Append("\\", 1)) ||
            !pattern.Append(cursor, 1))
            return false;
    }
    TextBuffer folder(path, static_cast<int32_t>(last - path));
    FolderStream listing(opendir(folder.length == 0 ? "." : folder.CStr()));
    if (!listing.valid())
        return false;
    // As Windows reads a search, a closing ".*" also stands for no extension at all: "libjvm.*"
    // finds "libjvm".
    bool anyExtension = pattern.length >= 2 && memcmp(pattern.chars + pattern.length - 2, ".*", 2) == 0;
    TextBuffer bare(pattern.chars, anyExtension ? pattern.length - 2 : 0);
    if (bare.length != (anyExtension ? pattern.length - 2 : 0))
        return false;
    while (struct dirent* entry = readdir(listing.get())) {
        if (fnmatch(pattern.CStr(), entry->d_name, 0) == 0 ||
            (anyExtension && fnmatch(bare.CStr(), entry->d_name, 0) == 0))
            return true;
    }
    return false;
}

bool readWholeFile(const char* path, TextBuffer& target)
{
    off_t size = 0;
    Descriptor file = openRegularFile(path, size);
    if (!file.valid())
        return false;
    if (size <= 0 || size > 0x7FFFFFF0 - target.length)
        return true;
    int32_t start = target.length;
    if (!target.SetLength(start + static_cast<int32_t>(size)))
        return true;
    int32_t filled = 0;
    while (filled < size) {
        ssize_t got = read(file.get(), target.chars + start + filled, static_cast<size_t>(size - filled));
        if (got <= 0)
            break;
        filled += static_cast<int32_t>(got);
    }
    // Only the bytes that actually arrived stand in the text.
    target.Truncate(start + filled);
    return true;
}

MappedFile::~MappedFile()
{
    if (data != nullptr)
        munmap(const_cast<unsigned char*>(data), byteCount);
}

bool MappedFile::open(const char* path)
{
    off_t size = 0;
    Descriptor file = openRegularFile(path, size);
    if (!file.valid())
        return false;
    if (size == 0)
        return true;
    void* bytes = mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE, file.get(), 0);
    if (bytes == MAP_FAILED)
        return false;
    data = static_cast<const unsigned char*>(bytes);
    byteCount = static_cast<size_t>(size);
    return true;
}

void FolderSearchTraits::close(Type search) { closedir(static_cast<DIR*>(search)); }

bool FolderListing::open(const char* folder)
{
    search.reset();
    folderPath.Truncate(0);
    if (!folderPath.Append(folder, static_cast<int32_t>(strlen(folder))))
        return false;
    search.reset(opendir(folder[0] == 0 ? "." : folder));
    return search.valid();
}

bool FolderListing::next(TextBuffer& name, bool& isFolder)
{
    if (!search.valid())
        return false;
    struct dirent* entry = readdir(static_cast<DIR*>(search.get()));
    if (entry == nullptr)
        return false;
    name.Truncate(0);
    if (!name.Append(entry->d_name, static_cast<int32_t>(strlen(entry->d_name))))
        return false;
    // Follow links, as a Java home made of symbolic links still holds its folders.
    TextBuffer full = Concat(folderPath, entry->d_name);
    struct stat status;
    isFolder = stat(full.CStr(), &status) == 0 && S_ISDIR(status.st_mode);
    return true;
}

bool readFileStamp(const char* path, FileStamp& stamp)
{
    struct stat status;
    if (stat(path, &status) != 0)
        return false;
    stamp.size = static_cast<int64_t>(status.st_size);
    stamp.modified = static_cast<int64_t>(status.st_mtime);
    // A write time can be set back at will (cp -p, an installer, touch); the change time and the
    // inode cannot, so a file replaced by another of the same size and time still differs here.
    uint64_t identity = static_cast<uint64_t>(status.st_dev);
    identity = identity * 1000003u ^ static_cast<uint64_t>(status.st_ino);
    identity = identity * 1000003u ^ static_cast<uint64_t>(status.st_ctim.tv_sec);
    stamp.identity = identity * 1000003u ^ static_cast<uint64_t>(status.st_ctim.tv_nsec);
    return true;
}

bool createNewFile(const char* path)
{
    Descriptor file(open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    return file.valid();
}

bool createFileHolding(const char* path, const TextBuffer& content, mode_t mode)
{
    Descriptor file(open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (!file.valid())
        return false;
    const char* cursor = content.chars;
    size_t left = static_cast<size_t>(content.length);
    // Why the file could not be written, told through errno once it is removed again.
    int cause = 0;
    while (left > 0) {
        ssize_t written = write(file.get(), cursor, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            cause = written < 0 ? errno : ENOSPC;
            break;
        }
        cursor += written;
        left -= static_cast<size_t>(written);
    }
    // Closed here rather than by the owner: a write the system deferred can fail at the close.
    if (close(file.take()) != 0 && cause == 0)
        cause = errno;
    if (cause != 0) {
        unlink(path);
        errno = cause;
    }
    return cause == 0;
}

bool writeNewFile(const char* path, const TextBuffer& content) { return createFileHolding(path, content, 0600); }

bool setFileModified(const char* path, int64_t seconds)
{
    struct timeval times[2];
    times[0].tv_sec = static_cast<time_t>(seconds);
    times[0].tv_usec = 0;
    times[1] = times[0];
    return utimes(path, times) == 0;
}

bool replaceFile(const char* from, const char* to) { return rename(from, to) == 0; }

bool removeFile(const char* path) { return unlink(path) == 0; }

bool hasFreeSpace(const char* folder, int64_t bytes)
{
    struct statvfs volume;
    if (statvfs(folder, &volume) != 0 || (volume.f_flag & ST_RDONLY) != 0)
        return false;
    return static_cast<int64_t>(volume.f_bavail) * static_cast<int64_t>(volume.f_frsize) >= bytes;
}
