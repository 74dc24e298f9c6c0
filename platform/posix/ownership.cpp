// Owner and mode checks of files and of the folder chains above them, on POSIX.
// SPDX-License-Identifier: Apache-2.0
#include "platform/ownership.h"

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
#include "platform/posix/systemd_unit.h"

namespace {

// The folder part of 'path' (without its last separator, "/" for the root) and its last name.
// False when they cannot be stored.
bool splitLastName(const char* path, TextBuffer& folder, TextBuffer& name)
{
    int32_t length = static_cast<int32_t>(strlen(path));
    int32_t start = lastNameStart(path, length);
    folder.Truncate(0);
    name.Truncate(0);
    if (start == 0)
        return folder.Append(".", 1) && name.Append(path, length);
    return folder.Append(path, start == 1 ? 1 : start - 1) && name.Append(path + start, length - start);
}

TextBuffer resolvedPath(const char* path)
{
    ResolvedPath resolved = resolvePath(path);
    return resolved.valid() ? TextBuffer(resolved.get()) : TextBuffer();
}

// entryStatusProblem with 'trusted' as the one account besides root that may own the entry.
const char* ownerModeProblem(const struct stat& status, bool stickyAllowed, uid_t trusted)
{
    if (status.st_uid != 0 && status.st_uid != trusted)
        return "another account owns it or a folder above it";
    bool sticky = S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX) != 0;
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0 && !(stickyAllowed && sticky))
        return "another account may write it or a folder above it";
    return nullptr;
}

// fileControlProblem with 'trusted' as the one account besides root.
const char* controlProblem(const char* path, uid_t trusted)
{
    TextBuffer folder, name;
    if (!splitLastName(path, folder, name))
        return "out of memory";
    struct stat status;
    // Where the name stands, and, for a link, where it leads: either place's folder could swap it.
    TextBuffer real = resolvedPath(path);
    if (stat(folder.CStr(), &status) != 0)
        return "its folder cannot be read";
    if (const char* problem = ownerModeProblem(status, true, trusted))
        return problem;
    if (real.length == 0 || stat(real.CStr(), &status) != 0)
        return "it cannot be read";
    if (const char* problem = ownerModeProblem(status, false, trusted))
        return problem;
    if (!splitLastName(real.CStr(), folder, name))
        return "out of memory";
    if (stat(folder.CStr(), &status) != 0)
        return "its folder cannot be read";
    return ownerModeProblem(status, true, trusted);
}

} // namespace

const char* entryStatusProblem(const struct stat& status, bool stickyAllowed)
{
    return ownerModeProblem(status, stickyAllowed, geteuid());
}

int openFolderAt(int parent, const char* name)
{
#ifdef O_PATH
    // Enough to walk and stat through: a folder the account may only enter still opens.
    return openat(parent, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
#else
    return openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
#endif
}

const char* openFolderChain(const char* path, Descriptor& folder)
{
    if (path[0] != '/')
        return "the path is not absolute";
    Descriptor current(openFolderAt(AT_FDCWD, "/"));
    struct stat status;
    if (!current.valid() || fstat(current.get(), &status) != 0)
        return "the root folder cannot be opened";
    if (const char* problem = entryStatusProblem(status, true))
        return problem;
    for (const char* cursor = path; *cursor != 0;) {
        cursor += strspn(cursor, "/");
        size_t length = strcspn(cursor, "/");
        if (length == 0)
            break;
        TextBuffer name(cursor, static_cast<int32_t>(length));
        cursor += length;
        if (strcmp(name.CStr(), ".") == 0)
            continue;
        // ".." would step out of what was checked, onto a folder reached some other way.
        if (strcmp(name.CStr(), "..") == 0)
            return "the path climbs back up";
        Descriptor next(openFolderAt(current.get(), name.CStr()));
        if (!next.valid())
            return errno == ELOOP || errno == ENOTDIR ? "a link or no folder stands on the way"
                                                      : "a folder on the way is missing";
        if (fstat(next.get(), &status) != 0)
            return "a folder on the way cannot be read";
        if (const char* problem = entryStatusProblem(status, true))
            return problem;
        current = static_cast<Descriptor&&>(next);
    }
    folder = static_cast<Descriptor&&>(current);
    return nullptr;
}

const char* fileControlProblem(const char* path) { return controlProblem(path, geteuid()); }

const char* serviceFileControlProblem(const char* path, const char* account)
{
    UnitAccount unitAccount;
    struct passwd* user = nullptr;
    if (unitAccountFor(account, unitAccount) && unitAccount.user.length > 0)
        user = getpwnam(unitAccount.user.CStr());
    return controlProblem(path, user != nullptr ? user->pw_uid : 0);
}

const char* chainControlProblem(const char* path, TextBuffer& real)
{
    TextBuffer folder, name;
    if (!splitLastName(path, folder, name))
        return "out of memory";
    TextBuffer resolved = resolvedPath(folder.CStr());
    if (resolved.length == 0)
        return "its folder is missing";
    Descriptor opened;
    if (const char* problem = openFolderChain(resolved.CStr(), opened))
        return problem;
    // Its own folder may not even be one where others only add names: they could add this one.
    struct stat status;
    if (fstat(opened.get(), &status) != 0)
        return "its folder cannot be read";
    if (const char* problem = entryStatusProblem(status, false))
        return problem;
    bool wildcard = strpbrk(name.CStr(), "*?") != nullptr;
    if (!wildcard && name.length > 0 && fstatat(opened.get(), name.CStr(), &status, 0) == 0) {
        if (const char* problem = entryStatusProblem(status, false))
            return problem;
    }
    real.Truncate(0);
    if (!real.Append(resolved) || (resolved.length > 1 && !real.Append("/", 1)) || !real.Append(name))
        return "out of memory";
    return nullptr;
}

namespace {

// The owner's name and number, or the mode that lets others write, of an entry that failed.
TextBuffer statusDetail(const struct stat& status)
{
    char line[128];
    if (status.st_uid != 0 && status.st_uid != geteuid()) {
        struct passwd* owner = getpwuid(status.st_uid);
        snprintf(line, sizeof line, "owner %s, uid %lu", owner != nullptr ? owner->pw_name : "unknown",
                 static_cast<unsigned long>(status.st_uid));
    } else {
        snprintf(line, sizeof line, "mode %04o", static_cast<unsigned>(status.st_mode & 07777));
    }
    return TextBuffer(line);
}

// The entry 'name' (a folder, or the last name, the file) of the folder 'parent', checked; false
// with 'detail' set when it fails. A folder is opened into 'next'.
bool entryControlled(int parent, const char* name, bool last, Descriptor& next, TextBuffer& detail)
{
    struct stat status;
    if (last) {
        if (fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            detail = TextBuffer("it cannot be read");
            return false;
        }
    } else {
        next = Descriptor(openFolderAt(parent, name));
        if (!next.valid() || fstat(next.get(), &status) != 0) {
            detail = TextBuffer("a link or no folder stands there");
            return false;
        }
    }
    if (entryStatusProblem(status, false) == nullptr)
        return true;
    detail = statusDetail(status);
    return false;
}

} // namespace

bool treeControlled(const char* top, const char* path, TextBuffer& entry, TextBuffer& detail)
{
    TextBuffer realTop = resolvedPath(top);
    TextBuffer realFile = resolvedPath(path);
    entry = TextBuffer(path);
    if (realTop.length == 0 || realFile.length == 0) {
        detail = TextBuffer("it cannot be resolved");
        return false;
    }
    bool below = realFile.length > realTop.length &&
                 memcmp(realFile.chars, realTop.chars, static_cast<size_t>(realTop.length)) == 0 &&
                 (realTop.length == 1 || realFile.chars[realTop.length] == '/');
    if (!below) {
        TextBuffer checked;
        const char* problem = chainControlProblem(realFile.CStr(), checked);
        detail = TextBuffer(problem != nullptr ? problem : "");
        return problem == nullptr;
    }
    Descriptor current(openFolderAt(AT_FDCWD, realTop.CStr()));
    entry = TextBuffer(realTop);
    struct stat status;
    if (!current.valid() || fstat(current.get(), &status) != 0) {
        detail = TextBuffer("it cannot be read");
        return false;
    }
    if (entryStatusProblem(status, false) != nullptr) {
        detail = statusDetail(status);
        return false;
    }
    // The names below the folder, one at a time, as the resolved path has them: no link stands there.
    for (const char* cursor = realFile.CStr() + realTop.length; *cursor != 0;) {
        cursor += strspn(cursor, "/");
        size_t length = strcspn(cursor, "/");
        TextBuffer name(cursor, static_cast<int32_t>(length));
        cursor += length;
        if (!entry.Append("/", realTop.length == 1 && entry.length == 1 ? 0 : 1) || !entry.Append(name)) {
            detail = TextBuffer("out of memory");
            return false;
        }
        Descriptor next;
        if (!entryControlled(current.get(), name.CStr(), *cursor == 0, next, detail))
            return false;
        current = static_cast<Descriptor&&>(next);
    }
    return true;
}
