// The start-up cache folder under $XDG_CACHE_HOME or ~/.cache, kept to the running user alone and reached through a descriptor held open.
// SPDX-License-Identifier: Apache-2.0
#include "platform/cache_folder.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"
#include "platform/posix/folder_chain.h"
#include "platform/posix/resolved_path.h"
#include "platform/process.h"

namespace {

// The folder the last call opened. The paths handed out lead through it, so it stays open: a
// folder renamed away above it and a link put in its place change nothing for them.
Descriptor heldFolder;

// $XDG_CACHE_HOME, or ~/.cache, as written.
bool cacheBase(TextBuffer& base)
{
    TextBuffer value;
    if (readEnvironment("XDG_CACHE_HOME", value) && value.length > 0 && value.chars[0] == '/')
        return base.Append(value);
    // A service started by systemd may have no HOME; the account's entry names it.
    if (!readEnvironment("HOME", value) || value.length == 0 || value.chars[0] != '/') {
        struct passwd* entry = getpwuid(geteuid());
        if (entry == nullptr || entry->pw_dir == nullptr || entry->pw_dir[0] != '/')
            return false;
        value.Truncate(0);
        if (!value.Append(entry->pw_dir, static_cast<int32_t>(strlen(entry->pw_dir))))
            return false;
    }
    return base.Append(value) && base.Append("/.cache", 7);
}

// Makes 'name' in 'parent' when missing (the cache folder is commonly missing on a fresh account)
// and opens it, following no link. The base may be root's; the folders of our own must be this
// user's, and the archives' own exactly 0700.
bool openOwnFolder(int parent, const char* name, uid_t allowedOwner, bool exactlyPrivate, Descriptor& folder)
{
    if (mkdirat(parent, name, 0700) != 0 && errno != EEXIST)
        return false;
    Descriptor opened(openFolderAt(parent, name));
    struct stat status;
    if (!opened.valid() || fstat(opened.get(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    if (status.st_uid != geteuid() && status.st_uid != allowedOwner)
        return false;
    if (exactlyPrivate ? (status.st_mode & 0777) != 0700 : (status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return false;
    folder = static_cast<Descriptor&&>(opened);
    return true;
}

} // namespace

bool openPrivateCacheFolder(TextBuffer& folder, TextBuffer& shown)
{
    TextBuffer base;
    if (!cacheBase(base))
        return false;
    while (base.length > 1 && base.chars[base.length - 1] == '/')
        base.Truncate(base.length - 1);
    // The base is absolute: its last separator is at 0 at least.
    int32_t slash = lastNameStart(base.chars, base.length) - 1;
    if (slash < 0)
        slash = 0;
    // Links above the base are resolved first; what they lead to is then opened and checked
    // folder by folder from the root, so that every folder the cache hangs from belongs to root or
    // this user and no other account may write it (a sticky one aside).
    TextBuffer parentPath(base.chars, slash > 0 ? slash : 1);
    ResolvedPath resolved = resolvePath(parentPath.CStr());
    if (!resolved.valid())
        return false;
    Descriptor parent;
    const char* problem = openFolderChain(resolved.get(), parent);
    TextBuffer baseName(base.chars + slash + 1, base.length - slash - 1);
    Descriptor baseFolder, own, archives;
    // ~/.cache/wyr is shared with our other tools, which may have made it with the usual umask:
    // it needs only to be the user's and closed to writers; the archives' own folder is 0700.
    if (problem != nullptr || !openOwnFolder(parent.get(), baseName.CStr(), 0, false, baseFolder) ||
        !openOwnFolder(baseFolder.get(), "wyr", geteuid(), false, own) ||
        !openOwnFolder(own.get(), "startup-cache", geteuid(), true, archives))
        return false;
    // Every path below the folder leads through the descriptor itself; without /proc there is no
    // such path, and no cache.
    char through[64];
    snprintf(through, sizeof through, "/proc/self/fd/%d/", archives.get());
    struct stat byPath, byDescriptor;
    if (stat(through, &byPath) != 0 || fstat(archives.get(), &byDescriptor) != 0 ||
        byPath.st_dev != byDescriptor.st_dev || byPath.st_ino != byDescriptor.st_ino)
        return false;
    heldFolder = static_cast<Descriptor&&>(archives);
    folder.Truncate(0);
    shown.Truncate(0);
    return folder.Append(through, static_cast<int32_t>(strlen(through))) && shown.Append(base) &&
           shown.Append("/wyr/startup-cache/", 19);
}

bool isPrivateFile(const char* path)
{
    struct stat status;
    if (lstat(path, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != geteuid())
        return false;
    return (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}
