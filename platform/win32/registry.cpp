// Reads string values below HKEY_LOCAL_MACHINE.
// SPDX-License-Identifier: Apache-2.0
#include "platform/registry.h"

#include <string.h>

#include "platform/win32/windows_api.h"

// Java 9 and later register a home without a library path; server VMs are the common case.
const char* const registeredHomeLibraries[] = {"bin\\server\\jvm.dll", "bin\\client\\jvm.dll", nullptr};

bool readMachineRegistryString(const char* keyPath, const char* valueName, TextBuffer& value)
{
    value.Truncate(0);
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    RegistryKey key(opened);
    // One byte more than the value may fill, so a string stored without its terminator is
    // still terminated inside the buffer.
    char buffer[261];
    DWORD size = 260;
    DWORD type = REG_NONE;
    if (RegQueryValueExA(key.get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
        return false;
    // A number or binary value names no path, though its bytes would read as a short one.
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return false;
    buffer[size < 260 ? size : 260] = 0;
    return value.Append(buffer, static_cast<int32_t>(strlen(buffer)));
}

bool listMachineRegistrySubkeys(const char* keyPath, TextList& names)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    RegistryKey key(opened);
    // Key names are at most 255 characters.
    char name[256];
    for (DWORD index = 0;; ++index) {
        DWORD size = sizeof name;
        LONG status = RegEnumKeyExA(key.get(), index, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_MORE_DATA)
            continue;
        if (status != ERROR_SUCCESS)
            break;
        if (!names.Add(name))
            return false;
    }
    return true;
}
