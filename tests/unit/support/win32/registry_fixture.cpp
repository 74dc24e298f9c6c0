// Test keys below HKEY_LOCAL_MACHINE, which wine lets any test write.
// SPDX-License-Identifier: Apache-2.0
#include "platform/win32/windows_api.h"
#include "tests/unit/support/test_support.h"

namespace {

bool writeValue(const char* keyPath, const char* name, DWORD type, const void* data, DWORD size)
{
    HKEY created = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, 0, KEY_WRITE, nullptr, &created, nullptr) !=
        ERROR_SUCCESS)
        return false;
    RegistryKey key(created);
    return RegSetValueExA(key.get(), name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

} // namespace

bool writeMachineRegistryString(const char* key, const char* name, const std::string& bytes)
{
    // Wine stores a terminator when the byte after the count is zero: let a byte that is not follow.
    std::string stored = bytes + 'X';
    return writeValue(key, name, REG_SZ, stored.data(), static_cast<DWORD>(bytes.size()));
}

bool writeMachineRegistryNumber(const char* key, const char* name, uint32_t number)
{
    DWORD value = number;
    return writeValue(key, name, REG_DWORD, &value, sizeof value);
}

void removeMachineRegistryKey(const char* key) { RegDeleteTreeA(HKEY_LOCAL_MACHINE, key); }
