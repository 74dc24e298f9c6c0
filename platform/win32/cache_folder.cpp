// The start-up cache folder under %LOCALAPPDATA%, checked to belong to the running account.
#include "platform/cache_folder.h"

#include <string.h>

#include "platform/process.h"
#include "platform/win32/windows_api.h"

namespace {

struct TokenTraits {
    using Type = HANDLE;
    static Type empty() { return nullptr; }
    static void close(Type token) { CloseHandle(token); }
};
using TokenHandle = ScopedHandle<TokenTraits>;

// The token's user, or the owner it gives new objects (an elevated administrator's files belong
// to the Administrators group), into 'storage'; the SID pointer lands in 'sid'.
bool readTokenSid(HANDLE token, TOKEN_INFORMATION_CLASS kind, ByteArray& storage, PSID& sid)
{
    DWORD needed = 0;
    GetTokenInformation(token, kind, nullptr, 0, &needed);
    if (needed == 0 || !storage.SetLength(static_cast<int32_t>(needed)))
        return false;
    if (!GetTokenInformation(token, kind, storage.chars, needed, &needed))
        return false;
    sid = kind == TokenUser ? reinterpret_cast<TOKEN_USER*>(storage.chars)->User.Sid
                            : reinterpret_cast<TOKEN_OWNER*>(storage.chars)->Owner;
    return true;
}

// Rights through which an account could put a file into a folder, or change or replace a file.
const DWORD writeRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER |
                          GENERIC_WRITE | GENERIC_ALL;

// The running account's user and the owner it gives new objects.
struct RunningAccount {
    ByteArray userStorage, ownerStorage;
    PSID user = nullptr;
    PSID owner = nullptr;

    bool read()
    {
        HANDLE rawToken = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &rawToken))
            return false;
        TokenHandle token(rawToken);
        return readTokenSid(token.get(), TokenUser, userStorage, user) &&
               readTokenSid(token.get(), TokenOwner, ownerStorage, owner);
    }
    // The account itself, or one that may change anything of it anyway.
    bool trusts(PSID sid) const
    {
        return EqualSid(sid, user) || EqualSid(sid, owner) || IsWellKnownSid(sid, WinLocalSystemSid) ||
               IsWellKnownSid(sid, WinBuiltinAdministratorsSid) || IsWellKnownSid(sid, WinCreatorOwnerSid);
    }
};

bool readSecurity(const char* path, SECURITY_INFORMATION kind, ByteArray& descriptor)
{
    DWORD needed = 0;
    GetFileSecurityA(path, kind, nullptr, 0, &needed);
    if (needed == 0 || !descriptor.SetLength(static_cast<int32_t>(needed)))
        return false;
    return GetFileSecurityA(path, kind, descriptor.chars, needed, &needed) != 0;
}

// True when the entry's owner is the running account, and its access list lets no other account
// write: whoever owns a folder decides who may write into it, and whoever may write into it could
// leave an archive there for a more privileged account to map.
bool ownedByRunningAccount(const char* path)
{
    ByteArray descriptor;
    if (!readSecurity(path, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, descriptor))
        return false;
    RunningAccount account;
    PSID owner = nullptr;
    BOOL defaulted = FALSE, present = FALSE;
    PACL acl = nullptr;
    if (!account.read() || !GetSecurityDescriptorOwner(descriptor.chars, &owner, &defaulted) || owner == nullptr ||
        !(EqualSid(owner, account.user) || EqualSid(owner, account.owner)))
        return false;
    // No access list at all lets everyone in.
    if (!GetSecurityDescriptorDacl(descriptor.chars, &present, &acl, &defaulted) || !present || acl == nullptr)
        return false;
    for (DWORD index = 0; index < acl->AceCount; ++index) {
        void* entry = nullptr;
        if (!GetAce(acl, index, &entry))
            return false;
        const ACE_HEADER* header = static_cast<const ACE_HEADER*>(entry);
        if (header->AceType == ACCESS_DENIED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE) != 0)
            continue;
        // An entry of a kind not read here (object or conditional ones) is a doubt.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE)
            return false;
        const ACCESS_ALLOWED_ACE* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        if ((allowed->Mask & writeRights) != 0 && !account.trusts(const_cast<DWORD*>(&allowed->SidStart)))
            return false;
    }
    return true;
}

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

bool openPrivateCacheFolder(TextBuffer& folder)
{
    TextBuffer base;
    if (!readEnvironment("LOCALAPPDATA", base) || base.length < 3)
        return false;
    while (base.length > 0 && (base.chars[base.length - 1] == '\\' || base.chars[base.length - 1] == '/'))
        base.SetLength(base.length - 1);
    if (!isOwnFolder(base.CStr()))
        return false;
    TextBuffer own = Concat(base, "\\wyr");
    if (!openOwnFolder(own))
        return false;
    TextBuffer archives = Concat(own, "\\startup-cache");
    if (!openOwnFolder(archives))
        return false;
    folder.SetLength(0);
    return folder.Append(archives) && folder.Append("\\", 1);
}

bool isPrivateFile(const char* path)
{
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
        return false;
    return ownedByRunningAccount(path);
}
