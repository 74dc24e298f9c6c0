// The start-up cache folder under $XDG_CACHE_HOME or ~/.cache, kept to the running user alone.
#include "platform/cache_folder.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>

#include "platform/posix/descriptor.h"
#include "platform/posix/new_file.h"
#include "platform/process.h"

namespace {

// A folder that only this user (or, for the folders above ours, root) could have put there and
// that nobody else may change. A link is refused: whoever made it chose where it points.
bool isTrustedFolder(const char* path, bool rootMayOwn)
{
    struct stat status;
    if (lstat(path, &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    uid_t user = geteuid();
    if (status.st_uid != user && !(rootMayOwn && status.st_uid == 0))
        return false;
    return (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Our own folder: made 0700 when missing, and then it must be exactly that.
bool openOwnFolder(const TextBuffer& path)
{
    if (mkdir(path.chars, 0700) != 0 && errno != EEXIST)
        return false;
    struct stat status;
    if (lstat(path.chars, &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != geteuid())
        return false;
    return (status.st_mode & 0777) == 0700;
}

bool cacheBase(TextBuffer& base)
{
    TextBuffer value;
    if (readEnvironment("XDG_CACHE_HOME", value) && value.length > 0 && value.chars[0] == '/') {
        base.Append(value);
        return mkdir(base.CStr(), 0700) == 0 || errno == EEXIST;
    }
    // A service started by systemd may have no HOME; the account's entry names it.
    if (!readEnvironment("HOME", value) || value.length == 0 || value.chars[0] != '/') {
        struct passwd* entry = getpwuid(geteuid());
        if (entry == nullptr || entry->pw_dir == nullptr || entry->pw_dir[0] != '/')
            return false;
        value.SetLength(0);
        value.Append(entry->pw_dir, static_cast<int32_t>(strlen(entry->pw_dir)));
    }
    base.Append(value);
    base.Append("/.cache", 7);
    // The cache folder is commonly missing on a fresh account.
    if (mkdir(base.CStr(), 0700) != 0 && errno != EEXIST)
        return false;
    return true;
}

} // namespace

bool openPrivateCacheFolder(TextBuffer& folder)
{
    TextBuffer base;
    if (!cacheBase(base) || !isTrustedFolder(base.CStr(), true))
        return false;
    // ~/.cache/wyr is shared with our other tools, which may have made it with the usual umask:
    // it needs only to be the user's and closed to writers; the archives' own folder is 0700.
    TextBuffer own = Concat(base, "/wyr");
    if ((mkdir(own.chars, 0700) != 0 && errno != EEXIST) || !isTrustedFolder(own.chars, false))
        return false;
    TextBuffer archives = Concat(own, "/startup-cache");
    if (!openOwnFolder(archives))
        return false;
    folder.SetLength(0);
    return folder.Append(archives) && folder.Append("/", 1);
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

bool isPrivateFile(const char* path)
{
    struct stat status;
    if (lstat(path, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != geteuid())
        return false;
    return (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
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
    while (left > 0) {
        ssize_t written = write(file.get(), cursor, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        cursor += written;
        left -= static_cast<size_t>(written);
    }
    // Closed here rather than by the owner: a write the system deferred can fail at the close.
    bool complete = close(file.take()) == 0 && left == 0;
    if (!complete)
        unlink(path);
    return complete;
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

uint32_t currentProcessNumber() { return static_cast<uint32_t>(getpid()); }
