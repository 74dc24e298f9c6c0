// The owner and access list of a file or folder, read against the running account.
// SPDX-License-Identifier: Apache-2.0
#include "platform/win32/account_security.h"

#include <stdlib.h>

#include "text/text_buffer.h"

const DWORD writeRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER |
                          GENERIC_WRITE | GENERIC_ALL;
const DWORD replaceRights = FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_ALL;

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

// NT SERVICE\TrustedInstaller, which owns the system's own folders.
bool isTrustedInstaller(PSID sid)
{
    SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
    PSID installer = nullptr;
    if (!AllocateAndInitializeSid(&authority, 6, 80, 956008885, 3418522649, 1831038044, 1853292631, 2271478464, 0, 0,
                                  &installer))
        return false;
    bool same = EqualSid(sid, installer) != 0;
    FreeSid(installer);
    return same;
}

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
    bool isSelf(PSID sid) const { return EqualSid(sid, user) || EqualSid(sid, owner); }
    bool isSystem(PSID sid) const
    {
        return IsWellKnownSid(sid, WinLocalSystemSid) || IsWellKnownSid(sid, WinBuiltinAdministratorsSid) ||
               isTrustedInstaller(sid);
    }
    // The account itself, or one that may change anything of it anyway.
    bool trusts(PSID sid) const { return isSelf(sid) || isSystem(sid) || IsWellKnownSid(sid, WinCreatorOwnerSid); }
};

bool readSecurity(const char* path, SECURITY_INFORMATION kind, ByteArray& descriptor)
{
    DWORD needed = 0;
    GetFileSecurityA(path, kind, nullptr, 0, &needed);
    if (needed == 0 || !descriptor.SetLength(static_cast<int32_t>(needed)))
        return false;
    return GetFileSecurityA(path, kind, descriptor.chars, needed, &needed) != 0;
}

// 'role' and the account's name as DOMAIN\NAME, or its SID's last number where it has none here.
void nameAccount(const char* role, PSID sid, TextBuffer* who)
{
    if (who == nullptr)
        return;
    char name[256], domain[256];
    DWORD nameSize = sizeof name, domainSize = sizeof domain;
    SID_NAME_USE use;
    if (LookupAccountSidA(nullptr, sid, name, &nameSize, domain, &domainSize, &use)) {
        *who = TextBuffer(role);
        if (!AppendTexts(*who, domain, domain[0] != 0 ? "\\" : "", name))
            *who = TextBuffer(name);
        return;
    }
    // _ultoa, not snprintf: after windows.h, stdio.h would bring MinGW's own formatter, 20 KiB.
    char number[16];
    UCHAR count = *GetSidSubAuthorityCount(sid);
    _ultoa(count > 0 ? static_cast<unsigned long>(*GetSidSubAuthority(sid, count - 1)) : 0UL, number, 10);
    *who = TextBuffer(role);
    if (!AppendTexts(*who, "an unknown account ", number))
        *who = TextBuffer(number);
}

} // namespace

const char* securityProblem(const char* path, bool systemMayOwn, DWORD rights, TextBuffer* who)
{
    ByteArray descriptor;
    if (!readSecurity(path, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, descriptor))
        return "its owner and access list cannot be read";
    RunningAccount account;
    PSID owner = nullptr;
    BOOL defaulted = FALSE, present = FALSE;
    PACL acl = nullptr;
    if (!account.read() || !GetSecurityDescriptorOwner(descriptor.chars, &owner, &defaulted) || owner == nullptr)
        return "its owner cannot be read";
    if (!account.isSelf(owner) && !(systemMayOwn && account.isSystem(owner))) {
        nameAccount("owner ", owner, who);
        return "another account owns it or a folder above it";
    }
    // No access list at all lets everyone in.
    if (!GetSecurityDescriptorDacl(descriptor.chars, &present, &acl, &defaulted) || !present || acl == nullptr)
        return "another account may write it or a folder above it";
    for (DWORD index = 0; index < acl->AceCount; ++index) {
        void* entry = nullptr;
        if (!GetAce(acl, index, &entry))
            return "its access list cannot be read";
        const ACE_HEADER* header = static_cast<const ACE_HEADER*>(entry);
        if (header->AceType == ACCESS_DENIED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE) != 0)
            continue;
        // An entry of a kind not read here (object or conditional ones) is a doubt.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE)
            return "its access list holds an entry of an unknown kind";
        const ACCESS_ALLOWED_ACE* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        if ((allowed->Mask & rights) != 0 && !account.trusts(const_cast<DWORD*>(&allowed->SidStart))) {
            nameAccount("writable by ", const_cast<DWORD*>(&allowed->SidStart), who);
            return "another account may write it or a folder above it";
        }
    }
    return nullptr;
}
