// Owner and access-list checks of files and of the folder chains above them, on Windows.
// SPDX-License-Identifier: Apache-2.0
#include "platform/ownership.h"

#include <string.h>

#include "platform/paths.h"
#include "platform/win32/account_security.h"

namespace {

// The length of the folder part of 'path', its last separator left out; 0 when there is none.
int32_t folderLength(const TextBuffer& path)
{
    int32_t start = lastNameStart(path.chars, path.length);
    return start > 0 ? start - 1 : 0;
}

// A folder's path as GetFileSecurity takes it: a drive's root keeps its separator. Empty, which
// no security reads for, when it cannot be stored whole.
TextBuffer folderOf(const TextBuffer& path, int32_t length)
{
    TextBuffer folder(path.chars, length);
    if (folder.length != length || (length == 2 && folder.chars[1] == ':' && !folder.Append("\\", 1)))
        return TextBuffer();
    return folder;
}

} // namespace

const char* fileControlProblem(const char* path)
{
    TextBuffer file(path);
    if (const char* problem = securityProblem(path, true, writeRights))
        return problem;
    // Others may add names to its folder, but none may replace this one.
    TextBuffer folder = folderOf(file, folderLength(file));
    return folder.length > 0 ? securityProblem(folder.CStr(), true, replaceRights) : nullptr;
}

const char* serviceFileControlProblem(const char* path, const char*) { return fileControlProblem(path); }

const char* chainControlProblem(const char* path, TextBuffer& real)
{
    char full[MAX_PATH];
    DWORD length = GetFullPathNameA(path, MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH)
        return "its path cannot be made whole";
    TextBuffer whole(full);
    int32_t nameStart = folderLength(whole) + 1;
    const char* name = whole.CStr() + nameStart;
    bool wildcard = strpbrk(name, "*?") != nullptr;
    // A link counts as what it leads to (Oracle's javapath holds links): it stands in a folder
    // checked below, so only an account trusted there could have made it.
    if (!wildcard && *name != 0 && GetFileAttributesA(whole.CStr()) != INVALID_FILE_ATTRIBUTES) {
        if (const char* problem = securityProblem(whole.CStr(), true, writeRights))
            return problem;
    }
    // Its own folder may not even take new names from others: they could add this one. Above it,
    // folders that others may only add to (a drive's root) pass.
    DWORD rights = writeRights;
    for (int32_t end = folderLength(whole); end > 0; end = folderLength(TextBuffer(whole.chars, end))) {
        TextBuffer folder = folderOf(whole, end);
        if (const char* problem = securityProblem(folder.CStr(), true, rights))
            return problem;
        rights = replaceRights;
    }
    // Windows resolves no links on the way itself: the path stays as it was given.
    real.Truncate(0);
    return real.Append(path, static_cast<int32_t>(strlen(path))) ? nullptr : "out of memory";
}

bool treeControlled(const char* top, const char* path, TextBuffer& entry, TextBuffer& detail)
{
    char fullTop[MAX_PATH], fullPath[MAX_PATH];
    DWORD topLength = GetFullPathNameA(top, MAX_PATH, fullTop, nullptr);
    DWORD pathLength = GetFullPathNameA(path, MAX_PATH, fullPath, nullptr);
    entry = TextBuffer(path);
    if (topLength == 0 || topLength >= MAX_PATH || pathLength == 0 || pathLength >= MAX_PATH) {
        detail = TextBuffer("its path cannot be made whole");
        return false;
    }
    // Without its closing separator, so that it ends where a name of the path ends.
    while (topLength > 3 && isFolderSeparator(fullTop[topLength - 1]))
        fullTop[--topLength] = 0;
    TextBuffer whole(fullPath);
    bool below = pathLength > topLength &&
                 CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, fullPath, static_cast<int>(topLength), fullTop,
                                static_cast<int>(topLength)) == CSTR_EQUAL &&
                 (isFolderSeparator(fullPath[topLength]) || isFolderSeparator(fullTop[topLength - 1]));
    if (!below) {
        TextBuffer checked;
        const char* problem = chainControlProblem(fullPath, checked);
        detail = TextBuffer(problem != nullptr ? problem : "");
        return problem == nullptr;
    }
    // The library and each folder up to the top, none of them open to other accounts' writes.
    for (int32_t end = whole.length; end >= static_cast<int32_t>(topLength);
         end = folderLength(TextBuffer(whole.chars, end))) {
        entry = folderOf(whole, end);
        TextBuffer who;
        if (const char* problem = securityProblem(entry.CStr(), true, writeRights, &who)) {
            detail = who.length > 0 ? static_cast<TextBuffer&&>(who) : TextBuffer(problem);
            return false;
        }
        if (end == static_cast<int32_t>(topLength))
            break;
    }
    return true;
}
