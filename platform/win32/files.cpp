// The file system through the Win32 A functions.
// SPDX-License-Identifier: Apache-2.0
#include "platform/files.h"

#include <string.h>

#include "platform/win32/windows_api.h"
#include "text/whole_numbers.h"

namespace {

// Seconds between 1601 (FILETIME) and 1970, and FILETIME ticks per second.
const int64_t epochDifference = 11644473600LL;
const int64_t ticksPerSecond = 10000000LL;

// Read and write sharing lets a file that another process holds open for writing still be read;
// the handle may be invalid, which callers check.
FileHandle openForReading(const char* path)
{
    return FileHandle(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Ticks divided in place by ten million give seconds since 1601, and the difference moves them to
// 1970: 116444736000000000 ticks become 11644473600 seconds, then 0. Fractions of a second are
// dropped.
int64_t secondsOf(const FILETIME& time)
{
    uint64_t ticks = (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    divideWholeNumber(ticks, static_cast<uint32_t>(ticksPerSecond));
    return static_cast<int64_t>(ticks) - epochDifference;
}

// HotSpot writes its archives read-only, which would keep them from being replaced or removed.
void clearReadOnly(const char* path)
{
    DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        SetFileAttributesA(path, attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
}

} // namespace

// FindFirstFileA reads * and ? in 'path' as a pattern, so this is true when any entry matches; the
// search handle is closed at once.
bool directoryEntryExists(const char* path)
{
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(path, &entry);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return true;
}

// Appends the file to what 'target' already holds. Only a file that cannot be opened gives false;
// an unknown size, a failed resize or a failed read still returns true, leaving 'target' as it was
// or with part of the file.
bool readWholeFile(const char* path, TextBuffer& target)
{
    FileHandle file = openForReading(path);
    if (!file.valid())
        return false;
    DWORD size = GetFileSize(file.get(), nullptr);
    // The limit keeps start plus size within int32_t: with 16 bytes held, a file may have at most
    // 0x7FFFFFE0 bytes.
    if (size == INVALID_FILE_SIZE || size > 0x7FFFFFF0u - static_cast<DWORD>(target.length))
        return true;
    int32_t start = target.length;
    if (!target.SetLength(start + static_cast<int32_t>(size)))
        return true;
    DWORD read = 0;
    if (!ReadFile(file.get(), target.chars + start, size, &read, nullptr))
        read = 0;
    // Only the bytes that actually arrived stand in the text.
    target.Truncate(start + static_cast<int32_t>(read));
    return true;
}

MappedFile::~MappedFile()
{
    if (data != nullptr)
        UnmapViewOfFile(data);
    if (mapping != nullptr)
        CloseHandle(mapping);
}

bool MappedFile::open(const char* path)
{
    FileHandle file = openForReading(path);
    if (!file.valid())
        return false;
    // GetFileSize with its high half gives the whole size on every Windows; GetFileSizeEx,
    // missing before Windows 2000, would keep the executable from starting there at all.
    DWORD high = 0;
    // A low half of 0xFFFFFFFF is a real size for large files, so only an error code set by this
    // call tells failure apart; clearing it first keeps an older error from counting.
    SetLastError(ERROR_SUCCESS);
    DWORD low = GetFileSize(file.get(), &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS)
        return false;
    LARGE_INTEGER size;
    size.LowPart = low;
    size.HighPart = static_cast<LONG>(high);
    if (size.QuadPart < 0)
        return false;
    // An empty file cannot be mapped, so it opens with nothing mapped and data and byteCount as
    // they were.
    if (size.QuadPart == 0)
        return true;
    MappingHandle view(CreateFileMappingA(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (!view.valid())
        return false;
    void* bytes = MapViewOfFile(view.get(), FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(size.QuadPart));
    if (bytes == nullptr)
        return false;
    data = static_cast<const unsigned char*>(bytes);
    byteCount = static_cast<size_t>(size.QuadPart);
    // The mapping handle passes to the object for the destructor to close; the file handle closes
    // on return while the view stays readable.
    mapping = view.take();
    return true;
}

void FolderSearchTraits::close(Type search) { FindClose(static_cast<HANDLE>(search)); }

namespace {
WIN32_FIND_DATAA& entryOf(ByteArray& storage) { return *reinterpret_cast<WIN32_FIND_DATAA*>(storage.chars); }
} // namespace

bool FolderListing::open(const char* folder)
{
    search.reset();
    pending = false;
    folderPath.Truncate(0);
    // 'folder' is joined directly to "*.*", so it must be empty or end in a separator.
    if (!AppendTexts(folderPath, folder, "*.*") ||
        !entryStorage.SetLength(static_cast<int32_t>(sizeof(WIN32_FIND_DATAA))))
        return false;
    HANDLE found = FindFirstFileA(folderPath.CStr(), &entryOf(entryStorage));
    if (found == INVALID_HANDLE_VALUE)
        return false;
    search.reset(found);
    // FindFirstFileA already filled in the first entry: 'pending' makes next hand it out before
    // asking for another.
    pending = true;
    return true;
}

bool FolderListing::next(TextBuffer& name, bool& isFolder)
{
    if (!search.valid())
        return false;
    // False at the end of the listing, after a failed search and after a failed open.
    if (!pending && !FindNextFileA(static_cast<HANDLE>(search.get()), &entryOf(entryStorage)))
        return false;
    pending = false;
    WIN32_FIND_DATAA& entry = entryOf(entryStorage);
    name.Truncate(0);
    if (!name.Append(entry.cFileName, static_cast<int32_t>(strlen(entry.cFileName))))
        return false;
    isFolder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return true;
}

bool readFileStamp(const char* path, FileStamp& stamp)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data))
        return false;
    stamp.size = (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    stamp.modified = secondsOf(data.ftLastWriteTime);
    // A write time travels with a copy; the file's number on its volume and its creation time
    // tell a file put in place of another (same size, same write time) from the one it replaced.
    FileHandle file(CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information;
    if (!file.valid() || !GetFileInformationByHandle(file.get(), &information))
        return false;
    // Each value is mixed in by multiplying by 1000003 and xoring: a hash, not a unique key, so
    // two files could share one.
    uint64_t identity = information.dwVolumeSerialNumber;
    identity =
        identity * 1000003u ^ ((static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow);
    identity = identity * 1000003u ^ information.ftCreationTime.dwHighDateTime;
    stamp.identity = identity * 1000003u ^ information.ftCreationTime.dwLowDateTime;
    return true;
}

bool createNewFile(const char* path)
{
    FileHandle file(CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.valid();
}

bool writeNewFile(const char* path, const TextBuffer& content)
{
    bool complete;
    {
        // CREATE_NEW fails when the path exists, so no file is overwritten; the inner scope closes
        // the unshared handle, which would otherwise block deleting a partial file.
        FileHandle file(CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid())
            return false;
        DWORD written = 0;
        complete = WriteFile(file.get(), content.chars, static_cast<DWORD>(content.length), &written, nullptr) != 0 &&
                   written == static_cast<DWORD>(content.length);
    }
    if (!complete)
        DeleteFileA(path);
    return complete;
}

bool setFileModified(const char* path, int64_t seconds)
{
    FileHandle file(
        CreateFileA(path, FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        return false;
    // The inverse of secondsOf: 0 seconds becomes 116444736000000000 ticks. Only the write time
    // changes; the null times stay.
    int64_t ticks = (seconds + epochDifference) * ticksPerSecond;
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFF);
    time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return SetFileTime(file.get(), nullptr, nullptr, &time) != 0;
}

bool replaceFile(const char* from, const char* to)
{
    clearReadOnly(to);
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0;
}

bool removeFile(const char* path)
{
    clearReadOnly(path);
    return DeleteFileA(path) != 0;
}

bool hasFreeSpace(const char* folder, int64_t bytes)
{
    ULARGE_INTEGER available;
    // The space free to the calling account, which quotas can make less than the volume's; false
    // when the folder cannot be queried.
    if (!GetDiskFreeSpaceExA(folder, &available, nullptr, nullptr))
        return false;
    return available.QuadPart >= static_cast<ULONGLONG>(bytes);
}
