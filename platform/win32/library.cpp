// Loads the Java runtime's jvm.dll, retrying with its bin folder on the DLL search path.
// SPDX-License-Identifier: Apache-2.0
#include "platform/library.h"

#include <stdio.h>
#include <string.h>

#include "platform/paths.h"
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

// Whether the folder is a runtime's bin, as in bin\server\jvm.dll: only then is it worth a
// place on PATH when jvm.dll needed no help to load.
bool namesBinFolder(const TextBuffer& folder)
{
    if (folder.length < 4)
        return false;
    const char* tail = folder.chars + folder.length - 4;
    return (tail[0] == '\\' || tail[0] == '/') && (tail[1] | 0x20) == 'b' && (tail[2] | 0x20) == 'i' &&
           (tail[3] | 0x20) == 'n';
}

typedef BOOL(WINAPI* DllDirectorySetter)(LPCSTR);

// Windows before XP SP1 lacks SetDllDirectoryA, and an executable that imports it would not
// start there at all: it is looked up, and null where missing.
DllDirectorySetter dllDirectorySetter()
{
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    if (kernel == nullptr)
        return nullptr;
    return reinterpret_cast<DllDirectorySetter>(reinterpret_cast<void*>(GetProcAddress(kernel, "SetDllDirectoryA")));
}

// The process's PATH, put back as it was unless kept: the loader searches PATH last, after the
// executable's folder, the system folders and the current folder, so a folder added in front of
// it serves the runtime's later loads without displacing anything the program relies on.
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

// jvm.dll imports the C runtime DLLs of bin, and after JNI_CreateJavaVM the runtime loads its
// own libraries (jimage.dll, java.dll, net.dll, ...) by full path, some of which import DLLs
// of bin that jvm.dll does not (awt.dll needs MSVCP140.dll, fontmanager.dll freetype.dll).
// While jvm.dll loads, SetDllDirectoryA puts bin ahead of the system folders, as java.exe has
// it by living in bin; left in force it would also take the current folder out of the search
// for every library the program loads, so it is withdrawn at once and bin stays findable
// through PATH instead. Where SetDllDirectoryA is missing PATH alone serves.
HMODULE loadWithBinFolder(const char* path, TextBuffer& bin)
{
    SearchPathExtension searchPath(bin);
    DllDirectorySetter setDllDirectory = dllDirectorySetter();
    bool directorySet = setDllDirectory != nullptr && setDllDirectory(bin.CStr());
    HMODULE module = LoadLibraryA(path);
    if (directorySet)
        setDllDirectory(nullptr);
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
    HMODULE module = LoadLibraryA(path);
    DWORD error = GetLastError();
    TextBuffer bin = runtimeBinFolder(path);
    if (module == nullptr) {
        traceLoadError(path, "failed", error);
        if (bin.length > 0) {
            module = loadWithBinFolder(path, bin);
            // The second attempt's reason is the one that stands.
            if (module == nullptr)
                error = GetLastError();
            if (module == nullptr)
                traceLoadError(path, "failed again with its bin folder on the search path", error);
            else
                trace("library", path, "loaded with its bin folder on the search path");
        }
    } else {
        trace("library", path, "loaded");
        if (namesBinFolder(bin)) {
            // jvm.dll found what it imports elsewhere (a C runtime the system has), but libraries the
            // runtime loads later still import DLLs only bin holds (instrument.dll needs jli.dll).
            SearchPathExtension searchPath(bin);
            searchPath.keep();
        }
    }
    handle = module;
    if (module == nullptr)
        return SystemResult{false, systemErrorText(error)};
    return SystemResult();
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
