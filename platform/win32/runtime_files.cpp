// File kinds, links, the PATH search and PE headers on Windows.
// SPDX-License-Identifier: Apache-2.0
#include "platform/runtime_files.h"

#include <string.h>

#include "platform/files.h"
#include "formats/pe_image.h"
#include "platform/process.h"
#include "platform/win32/windows_api.h"

const char* const javaProgramName = "java.exe";
const char* const programFileSuffix = ".exe";
const char* const splashLibraryName = "splashscreen.dll";

const char defaultSearchOrder[] = "csiep";

// Windows names its runtimes in the registry instead.
const char* const systemJavaNames[] = {nullptr};

namespace {

#if defined(__x86_64__)
const WORD processMachine = peMachineAmd64;
#elif defined(__aarch64__)
const WORD processMachine = peMachineArm64;
#else
const WORD processMachine = peMachineI386;
#endif

using FinalPathQuery = DWORD(WINAPI*)(HANDLE, LPSTR, DWORD, DWORD);

} // namespace

bool isRegularFile(const char* path)
{
    // A wildcard would make a pattern of a name the loader takes literally.
    if (path == nullptr || path[0] == 0 || strpbrk(path, "*?") != nullptr)
        return false;
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

void findOnSearchPath(const char* program, TextList& found)
{
    TextBuffer list;
    if (!readEnvironment("PATH", list))
        return;
    // Installers quote a folder with a ';' or spaces in its name: a ';' inside quotes belongs to
    // the folder, and the quotes themselves to none. A quote that nothing closes is dropped, so
    // that it does not take the entries after it into one folder.
    TextBuffer folder;
    bool stored = true;
    bool quoted = false;
    for (int32_t index = 0; index <= list.length; ++index) {
        bool atEnd = index == list.length;
        char c = atEnd ? ';' : list.chars[index];
        if (c == '"') {
            if (quoted || memchr(list.chars + index + 1, '"', static_cast<size_t>(list.length - index - 1)) != nullptr)
                quoted = !quoted;
            continue;
        }
        // A folder that cannot be stored whole is passed over, as one that is not there.
        if (c != ';' || (quoted && !atEnd)) {
            if (!folder.Append(&c, 1))
                stored = false;
            continue;
        }
        if (stored && folder.length > 0) {
            char last = folder.chars[folder.length - 1];
            if (((last != '\\' && last != '/') && !folder.Append("\\", 1)) ||
                !folder.Append(program, static_cast<int32_t>(strlen(program))))
                stored = false;
            if (stored && folder.length < pathBufferSize && isRegularFile(folder.CStr()) && !found.Add(folder.CStr()))
                return;
        }
        folder.Truncate(0);
        stored = true;
    }
}

TextBuffer resolveLinks(const char* path)
{
    // Windows Vista and later only; an older system has no links to follow.
    FinalPathQuery finalPath = loadedSystemFunction<FinalPathQuery>("kernel32.dll", "GetFinalPathNameByHandleA");
    if (finalPath == nullptr)
        return TextBuffer(path);
    FileHandle file(CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid())
        return TextBuffer(path);
    char buffer[MAX_PATH + 8];
    DWORD length = finalPath(file.get(), buffer, sizeof buffer, 0);
    if (length == 0 || length >= sizeof buffer)
        return TextBuffer(path);
    const char* resolved = buffer;
    TextBuffer result;
    if (strncmp(resolved, "\\\\?\\UNC\\", 8) == 0) {
        if (!result.Append("\\\\", 2))
            return TextBuffer(path);
        resolved += 8;
    } else if (strncmp(resolved, "\\\\?\\", 4) == 0) {
        resolved += 4;
    }
    if (!result.Append(resolved, static_cast<int32_t>(strlen(resolved))) || result.length >= pathBufferSize)
        return TextBuffer(path);
    return result;
}

LibraryFit libraryFit(const char* path)
{
    MappedFile file;
    PeImage image;
    if (!file.open(path) || !image.read(file.bytes(), file.size()))
        return LibraryFit::unknown;
    return image.machine() == processMachine ? LibraryFit::fits : LibraryFit::otherArchitecture;
}
