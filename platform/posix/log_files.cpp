// A log's files on POSIX systems: appended to by one writer, created for the running user alone.
// SPDX-License-Identifier: Apache-2.0
#include "platform/log_files.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "text/text_buffer.h"

void LogFileTraits::close(Type file) { ::close(static_cast<int>(file)); }

bool SystemLogFiles::openForAppend(const char* path, uint64_t& size)
{
    file.reset();
    int opened = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (opened < 0)
        return false;
    file.reset(opened);
    struct stat status;
    if (fstat(opened, &status) != 0) {
        file.reset();
        return false;
    }
    size = static_cast<uint64_t>(status.st_size);
    return true;
}

size_t SystemLogFiles::append(const char* bytes, size_t count)
{
    size_t written = 0;
    while (file.valid() && written < count) {
        ssize_t result = write(static_cast<int>(file.get()), bytes + written, count - written);
        if (result < 0 && errno == EINTR)
            continue;
        // A full disk fails the write, or leaves it short: either way 'written' tells.
        if (result <= 0)
            break;
        written += static_cast<size_t>(result);
    }
    return written;
}

void SystemLogFiles::closeFile() { file.reset(); }

void SystemLogFiles::removeFile(const char* path) { unlink(path); }

void SystemLogFiles::renameFile(const char* from, const char* to) { rename(from, to); }

void SystemLogFiles::createFolder(const char* path)
{
    TextBuffer partial;
    for (const char* cursor = path; *cursor != 0; ++cursor) {
        if (!partial.Append(cursor, 1))
            return;
        // Each level in turn; levels that exist, the root among them, just fail.
        if (*cursor == '/' && partial.length > 1)
            mkdir(partial.CStr(), 0700);
    }
    mkdir(partial.CStr(), 0700);
}
