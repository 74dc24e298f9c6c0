// A log's files on Windows: shared so that readers may follow, rename or remove them while the service runs.
// SPDX-License-Identifier: Apache-2.0
#include "platform/log_files.h"

#include "platform/win32/windows_api.h"
#include "text/text_buffer.h"

namespace {

HANDLE handleOf(intptr_t file) { return reinterpret_cast<HANDLE>(file); }

} // namespace

void LogFileTraits::close(Type file) { CloseHandle(handleOf(file)); }

bool SystemLogFiles::openForAppend(const char* path, uint64_t& size)
{
    file.reset();
    HANDLE opened = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE)
        return false;
    file.reset(reinterpret_cast<intptr_t>(opened));
    DWORD high = 0;
    DWORD low = GetFileSize(opened, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) {
        file.reset();
        return false;
    }
    size = (static_cast<uint64_t>(high) << 32) | low;
    return true;
}

size_t SystemLogFiles::append(const char* bytes, size_t count)
{
    DWORD written = 0;
    // A full disk fails the write, or leaves it short: either way 'written' tells.
    if (file.valid())
        WriteFile(handleOf(file.get()), bytes, static_cast<DWORD>(count), &written, nullptr);
    return written;
}

void SystemLogFiles::closeFile() { file.reset(); }

void SystemLogFiles::removeFile(const char* path) { DeleteFileA(path); }

void SystemLogFiles::renameFile(const char* from, const char* to) { MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING); }

void SystemLogFiles::createFolder(const char* path)
{
    TextBuffer partial;
    for (const char* cursor = path; *cursor != 0; ++cursor) {
        if (!partial.Append(cursor, 1))
            return;
        // Each level in turn; levels that exist, drive roots among them, just fail.
        if ((*cursor == '\\' || *cursor == '/') && partial.length > 1)
            CreateDirectoryA(partial.CStr(), nullptr);
    }
    CreateDirectoryA(partial.CStr(), nullptr);
}
