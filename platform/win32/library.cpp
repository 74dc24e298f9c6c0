// Loads the Java runtime's jvm.dll with its bin folder searched, and keeps the current folder out of every library search.
// SPDX-License-Identifier: Apache-2.0
#include "platform/library.h"

#include <stdio.h>
#include <string.h>

#include "platform/paths.h"
#include "platform/text_conversion.h"
#include "platform/trace.h"
#include "platform/win32/windows_api.h"
#include "text/text_buffer.h"

namespace {

// The folder above the library's own: where runtimes of Java 9 and later keep the C runtime
// DLLs that jvm.dll imports.
TextBuffer runtimeBinFolder(const char* path)
{
    TextBuffer folder(path);
    for (int pass = 0; pass < 2; ++pass) {
        int32_t start = lastNameStart(folder.chars, folder.length);
        if (start == 0)
            return TextBuffer();
        folder.Truncate(start - 1);
    }
    return folder;
}

// Whether the folder is a runtime's bin, as in bin\server\jvm.dll.
bool namesBinFolder(const TextBuffer& folder)
{
    if (folder.length < 4)
        return false;
    const char* tail = folder.chars + folder.length - 4;
    return (tail[0] == '\\' || tail[0] == '/') && (tail[1] | 0x20) == 'b' && (tail[2] | 0x20) == 'i' &&
           (tail[3] | 0x20) == 'n';
}

typedef BOOL(WINAPI* DllDirectorySetter)(LPCSTR);
typedef BOOL(WINAPI* DefaultDirectoriesSetter)(DWORD);
typedef DLL_DIRECTORY_COOKIE(WINAPI* DirectoryAdder)(PCWSTR);
typedef BOOL(WINAPI* DirectoryRemover)(DLL_DIRECTORY_COOKIE);

// An executable that imports a function its system lacks would not start there at all: Windows
// before XP SP1 lacks SetDllDirectoryA, Windows 7 without its update KB2533623 the default
// folders. Each is looked up, and null where missing.
template <typename Function>
Function kernelFunction(const char* name)
{
    return loadedSystemFunction<Function>("kernel32.dll", name);
}

DllDirectorySetter dllDirectorySetter() { return kernelFunction<DllDirectorySetter>("SetDllDirectoryA"); }

// Whether every load of the process searches only the system's default folders (the executable's,
// System32 and those added), so that the runtime's bin must be added to be found.
bool theDefaultFoldersOnly = false;

// The process's PATH, put back as it was unless kept: the loader searches PATH last, after the
// executable's folder and the system folders, so a folder added in front of it serves the
// runtime's later loads without displacing anything the program relies on.
class SearchPathExtension {
public:
    explicit SearchPathExtension(const TextBuffer& folder)
    {
        SetLastError(ERROR_SUCCESS);
        DWORD size = GetEnvironmentVariableA("PATH", nullptr, 0);
        hadPath = GetLastError() != ERROR_ENVVAR_NOT_FOUND;
        if (size > 0) {
            if (!previous.SetLength(static_cast<int32_t>(size)))
                return;
            DWORD copied = GetEnvironmentVariableA("PATH", previous.chars, size);
            if (copied >= size)
                return;
            previous.Truncate(static_cast<int32_t>(copied));
        }
        // PATH is left as it is when the longer one cannot be stored whole.
        TextBuffer extended(folder);
        if (extended.length != folder.length || (previous.length > 0 && !AppendTexts(extended, ";", previous)))
            return;
        changed = SetEnvironmentVariableA("PATH", extended.CStr()) != FALSE;
    }
    SearchPathExtension(const SearchPathExtension&) = delete;
    SearchPathExtension& operator=(const SearchPathExtension&) = delete;
    ~SearchPathExtension()
    {
        if (changed && !kept)
            SetEnvironmentVariableA("PATH", hadPath ? previous.CStr() : nullptr);
    }

    void keep() { kept = true; }

private:
    TextBuffer previous;
    bool hadPath = false;
    bool changed = false;
    bool kept = false;
};

// jvm.dll imports the C runtime DLLs of bin, and the runtime's own libraries loaded later import
// more of them: bin joins the default folders for good, unless jvm.dll does not load from there.
HMODULE loadFromDefaultFolders(const char* path, const TextBuffer& bin)
{
    DLL_DIRECTORY_COOKIE added = nullptr;
    if (bin.length > 0) {
        WideTextBuffer folder;
        assignFromNarrow(folder, bin.chars, bin.length);
        if (folder.length > 0)
            added = kernelFunction<DirectoryAdder>("AddDllDirectory")(reinterpret_cast<PCWSTR>(folder.chars));
    }
    // The library's own folder is only named where the path says which one it is.
    DWORD flags = LOAD_LIBRARY_SEARCH_DEFAULT_DIRS | (isAbsolutePath(path) ? LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR : 0);
    HMODULE module = LoadLibraryExA(path, nullptr, flags);
    if (module == nullptr && added != nullptr) {
        DWORD error = GetLastError();
        kernelFunction<DirectoryRemover>("RemoveDllDirectory")(added);
        SetLastError(error);
    }
    return module;
}

// Where the default folders are missing: jvm.dll imports the C runtime DLLs of bin, and after
// JNI_CreateJavaVM the runtime loads its own libraries (jimage.dll, java.dll, net.dll, ...) by
// full path, some of which import DLLs of bin that jvm.dll does not (awt.dll needs MSVCP140.dll,
// fontmanager.dll freetype.dll).
// While jvm.dll loads, SetDllDirectoryA puts bin ahead of the system folders, as java.exe has
// it by living in bin; left in force it would keep bin ahead of the system folders for every
// library the program loads, so it gives way at once to the empty folder, which keeps the
// current one out of the search, and bin stays findable through PATH instead. Where
// SetDllDirectoryA is missing PATH alone serves.
HMODULE loadWithBinFolder(const char* path, TextBuffer& bin)
{
    SearchPathExtension searchPath(bin);
    DllDirectorySetter setDllDirectory = dllDirectorySetter();
    bool directorySet = setDllDirectory != nullptr && setDllDirectory(bin.CStr());
    HMODULE module = LoadLibraryA(path);
    if (directorySet)
        setDllDirectory("");
    if (module != nullptr)
        searchPath.keep();
    return module;
}

// The system's code says why: 126 a DLL it imports is missing, 193 the wrong architecture.
void traceLoadError(const char* path, const char* verdict, DWORD error)
{
    char line[96];
    snprintf(line, sizeof line, "%s (error %lu)", verdict, static_cast<unsigned long>(error));
    trace("library", path, line);
}

} // namespace

SystemResult RuntimeLibrary::load(const char* path)
{
    unload();
    // No runtime was found: there is nothing to load, and the system would only search for "".
    if (path == nullptr || path[0] == 0)
        return failureWithoutReason();
    // Only a runtime's bin (as in bin\server\jvm.dll) is worth a place in the search: two folders
    // above the splash screen's library, or a jvm.dll laid out otherwise, is no such folder.
    TextBuffer bin = runtimeBinFolder(path);
    if (!namesBinFolder(bin))
        bin.Truncate(0);
    // A DLL directory of bin also takes the current folder out of this load's search, where the
    // empty one set at start may not (Wine keeps the current folder for it).
    HMODULE module = theDefaultFoldersOnly ? loadFromDefaultFolders(path, bin)
                     : bin.length > 0      ? loadWithBinFolder(path, bin)
                                           : LoadLibraryA(path);
    DWORD error = GetLastError();
    if (module == nullptr) {
        traceLoadError(path, "failed", error);
    } else {
        trace("library", path, "loaded");
        if (bin.length > 0) {
            // Programs the Java program starts find the runtime's DLLs too (instrument.dll needs jli.dll).
            SearchPathExtension searchPath(bin);
            searchPath.keep();
        }
    }
    handle = module;
    if (module == nullptr)
        return SystemResult{false, systemErrorText(error)};
    return SystemResult();
}

void restrictLibrarySearch()
{
    // Without AddDllDirectory the runtime's bin could not join the default folders.
    DefaultDirectoriesSetter setDefaultFolders = kernelFunction<DefaultDirectoriesSetter>("SetDefaultDllDirectories");
    if (setDefaultFolders != nullptr && kernelFunction<DirectoryAdder>("AddDllDirectory") != nullptr &&
        kernelFunction<DirectoryRemover>("RemoveDllDirectory") != nullptr &&
        setDefaultFolders(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS)) {
        theDefaultFoldersOnly = true;
        return;
    }
    // An empty folder takes the current one out of the standard search, which keeps PATH.
    if (DllDirectorySetter setDllDirectory = dllDirectorySetter())
        setDllDirectory("");
}

void* RuntimeLibrary::symbol(const char* name) const
{
    if (handle == nullptr)
        return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

void RuntimeLibrary::unload()
{
    if (handle != nullptr)
        FreeLibrary(static_cast<HMODULE>(handle));
    handle = nullptr;
}

void* loadedSystemProcedure(const char* library, const char* name)
{
    HMODULE module = GetModuleHandleA(library);
    return module == nullptr ? nullptr : reinterpret_cast<void*>(GetProcAddress(module, name));
}
