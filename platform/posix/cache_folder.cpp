// The start-up cache folder under $XDG_CACHE_HOME or ~/.cache, kept to the running user alone.
#include "platform/cache_folder.h"

#include <errno.h>
#include <pwd.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool isPrivateFile(const char* path)
{
    struct stat status;
    if (lstat(path, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != geteuid())
        return false;
    return (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}
