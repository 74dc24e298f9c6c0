// The start-up cache folder under %LOCALAPPDATA%, checked to belong to the running account.
// SPDX-License-Identifier: Apache-2.0
#include "platform/cache_folder.h"

#include <string.h>

#include "platform/ownership.h"
#include "platform/process.h"
#include "platform/win32/account_security.h"
#include "platform/win32/windows_api.h"

namespace {

// The entry's owner is the running account, and its access list lets no other account write:
// whoever owns a folder decides who may write into it, and whoever may write into it could leave
// an archive there for a more privileged account to map.
bool ownedByRunningAccount(const char* path) { return securityProblem(path, false, writeRights) == nullptr; }

// A real folder, not a junction or link that someone could point elsewhere, owned by us.
bool isOwnFolder(const char* path)
{
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return false;
    return ownedByRunningAccount(path);
}

// Created with the default access list, which new folders inherit from the profile above.
bool openOwnFolder(const TextBuffer& path)
{
    if (!CreateDirectoryA(path.chars, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return false;
    return isOwnFolder(path.chars);
}

} // namespace

bool openPrivateCacheFolder(TextBuffer& folder, TextBuffer& shown)
{
    TextBuffer base;
    if (!readEnvironment("LOCALAPPDATA", base) || base.length < 3)
        return false;
    while (base.length > 0 && (base.chars[base.length - 1] == '\\' || base.chars[base.length - 1] == '/'))
        base.Truncate(base.length - 1);
    TextBuffer own = Concat(base, "\\wyr");
    // The folders above the base too: none that another account could replace.
    TextBuffer checked;
    if (!isOwnFolder(base.CStr()) || chainControlProblem(own.CStr(), checked) != nullptr)
        return false;
    if (!openOwnFolder(own))
        return false;
    TextBuffer archives = Concat(own, "\\startup-cache");
    if (!openOwnFolder(archives))
        return false;
    folder.Truncate(0);
    shown.Truncate(0);
    return folder.Append(archives) && folder.Append("\\", 1) && shown.Append(folder);
}

bool isPrivateFile(const char* path)
{
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
        return false;
    return ownedByRunningAccount(path);
}
