// The process's own file, start folder, environment and language on Windows.
// SPDX-License-Identifier: Apache-2.0
#include "platform/process.h"

#include <signal.h>
#include <stdlib.h>
#include <string.h>

#include "platform/win32/windows_api.h"

const int32_t pathBufferSize = MAX_PATH;

const int endRequestSignals[] = {SIGINT, SIGTERM};
const int endRequestSignalCount = static_cast<int>(sizeof endRequestSignals / sizeof endRequestSignals[0]);

void initialiseProcessLocale() {}

TextBuffer executableFilePath()
{
    char buffer[pathBufferSize];
    DWORD length = GetModuleFileNameA(nullptr, buffer, pathBufferSize);
    // A full buffer means the name was cut short: no part of a path is better than a wrong one.
    if (length == 0 || length >= static_cast<DWORD>(pathBufferSize))
        return TextBuffer();
    return TextBuffer(buffer, static_cast<int32_t>(length));
}

TextBuffer currentDirectory()
{
    char buffer[pathBufferSize];
    DWORD length = GetCurrentDirectoryA(pathBufferSize, buffer);
    if (length == 0 || length >= static_cast<DWORD>(pathBufferSize))
        return TextBuffer();
    return TextBuffer(buffer, static_cast<int32_t>(length));
}

bool changeCurrentDirectory(const char* path) { return SetCurrentDirectoryA(path) != 0; }

bool readEnvironment(const char* name, TextBuffer& value)
{
    value.Truncate(0);
    // Only the hidden per-drive variables (=C:) hold '=', and only first; any other '=' would
    // match the start of another variable's entry.
    if (name == nullptr || name[0] == 0 || strchr(name + 1, '=') != nullptr)
        return false;
    // The C library's lookup already ignores case on Windows.
    const char* found = getenv(name);
    if (found == nullptr)
        return false;
    return value.Append(found, static_cast<int32_t>(strlen(found)));
}

bool setEnvironment(const char* name, const char* value)
{
    // The C library's copy first: its _putenv also writes the block, and takes an empty value for a
    // removal, so the block is set last to keep an empty value defined there.
    TextBuffer entry;
    if (!AppendTexts(entry, name, "=", value))
        return false;
    bool copied = _putenv(entry.CStr()) == 0;
    return SetEnvironmentVariableA(name, value) != 0 && copied;
}

void removeEnvironment(const char* name)
{
    // The block that new processes inherit, and the C library's copy that getenv reads.
    SetEnvironmentVariableA(name, nullptr);
    // Without room for the entry the C library's copy keeps the variable.
    TextBuffer entry;
    if (AppendTexts(entry, name, "="))
        _putenv(entry.CStr());
}

uint32_t currentProcessNumber() { return static_cast<uint32_t>(GetCurrentProcessId()); }
