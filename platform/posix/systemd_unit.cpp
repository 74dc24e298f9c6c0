// The text of a service's systemd unit: its command, dependencies, account and sandbox.
// SPDX-License-Identifier: Apache-2.0
#include "platform/paths.h"
#include "platform/posix/systemd_unit.h"

#include <grp.h>
#include <pwd.h>
#include <stdio.h>
#include <string.h>

namespace {

// A free text as a unit setting's value on one line: controls become spaces, '%' is doubled
// because systemd reads it as a specifier, and a final backslash, which would join the next
// line to this one, gets a space after it (systemd strips that space again).
bool appendSettingValue(TextBuffer& unit, const char* value)
{
    char last = 0;
    for (const char* at = value; *at != 0; ++at) {
        last = static_cast<unsigned char>(*at) < 0x20 ? ' ' : *at;
        if ((last == '%' && !unit.Append(TextView("%"))) || !unit.Append(&last, 1))
            return false;
    }
    return last != '\\' || unit.Append(TextView(" "));
}

// A path as one word of a setting, in double quotes so that spaces stay inside it (ExecStart's
// command, ReadWritePaths' folder). usableExecutable has kept out what quoting would have to
// escape; '%' is still a specifier, while '$' is taken literally in a path.
bool appendQuotedPath(TextBuffer& unit, const char* path, size_t length)
{
    if (!unit.Append(TextView("\"")))
        return false;
    for (const char* at = path; at != path + length; ++at) {
        if ((*at == '%' && !unit.Append(TextView("%"))) || !unit.Append(at, 1))
            return false;
    }
    return unit.Append(TextView("\""));
}

// The dependency list as unit names: a name without a suffix is a service.
bool appendUnitList(TextBuffer& unit, const char* key, const char* dependencies)
{
    if (dependencies == nullptr || dependencies[0] == 0)
        return true;
    if (!unit.Append(TextView(key)))
        return false;
    bool first = true;
    for (const char* name = dependencies; *name != 0; name += strlen(name) + 1) {
        if (!first && !unit.Append(TextView(" ")))
            return false;
        first = false;
        if (!unit.Append(TextView(name)) || (strchr(name, '.') == nullptr && !unit.Append(TextView(".service"))))
            return false;
    }
    return unit.Append(TextView("\n"));
}

bool isRootAccount(const char* account)
{
    return account == nullptr || account[0] == 0 || equalsIgnoringCase(account, systemAccountName) ||
           strcmp(account, "root") == 0;
}

// The characters of user and group names that systemd takes everywhere; a leading '-' would
// read as an option to the tools that get the name.
bool usableAccountName(const char* name, size_t length)
{
    if (length == 0 || length > 32 || name[0] == '-')
        return false;
    for (size_t i = 0; i < length; ++i) {
        char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || strchr("_.-", c)))
            return false;
    }
    return true;
}

bool appendAccount(TextBuffer& unit, UnitAccount& account)
{
    if (account.dynamic && !unit.Append(TextView("\nDynamicUser=yes")))
        return false;
    if (account.user.length > 0 && !AppendTexts(unit, "\nUser=", account.user.CStr()))
        return false;
    return account.group.length == 0 || AppendTexts(unit, "\nGroup=", account.group.CStr());
}

// The start-up cache, and the program's own cache, in a folder systemd makes for the service and
// gives to its account: the account's home is hidden or read-only in the sandbox, and a user made
// for each run has none.
bool appendCacheFolder(TextBuffer& unit, const ServiceRegistration& registration)
{
    return AppendTexts(unit, "\nCacheDirectory=", registration.name, "\nEnvironment=XDG_CACHE_HOME=%C/",
                       registration.name);
}

// The sandbox settings a JVM tolerates. Left out: MemoryDenyWriteExecute, which the JIT's code
// needs, and RestrictAddressFamilies, as the program may use the network and systemd's notify
// socket is a local one. Filtered system calls fail with EPERM rather than kill the runtime.
const char* const sandboxSettings = "\nNoNewPrivileges=yes"
                                    "\nProtectSystem=strict"
                                    "\nPrivateTmp=yes"
                                    "\nPrivateDevices=yes"
                                    "\nPrivateMounts=yes"
                                    "\nProtectKernelTunables=yes"
                                    "\nProtectKernelModules=yes"
                                    "\nProtectKernelLogs=yes"
                                    "\nProtectControlGroups=yes"
                                    "\nProtectClock=yes"
                                    "\nProtectHostname=yes"
                                    "\nProtectProc=invisible"
                                    "\nRestrictSUIDSGID=yes"
                                    "\nRestrictRealtime=yes"
                                    "\nRestrictNamespaces=yes"
                                    "\nLockPersonality=yes"
                                    "\nSystemCallArchitectures=native"
                                    "\nSystemCallFilter=@system-service"
                                    "\nSystemCallErrorNumber=EPERM"
                                    "\nCapabilityBoundingSet="
                                    "\nAmbientCapabilities="
                                    "\nUMask=0077";

// True when 'path' lies in one of the folders ProtectHome= hides.
bool underHomeFolders(const char* path)
{
    static const char* const homeFolders[] = {"/home/", "/root/", "/run/user/"};
    for (const char* folder : homeFolders) {
        if (strncmp(path, folder, strlen(folder)) == 0)
            return true;
    }
    return false;
}

bool appendSandbox(TextBuffer& unit, const ServiceRegistration& registration)
{
    // Hidden home folders cannot be opened again below them: a program kept in one gets them
    // read-only instead, so that its own folder can still be made writable.
    const char* executable = registration.executable;
    // The program may write beside itself, as it may when it runs outside the service.
    if (!AppendTexts(unit, sandboxSettings,
                     underHomeFolders(executable) ? "\nProtectHome=read-only" : "\nProtectHome=yes",
                     "\nReadWritePaths="))
        return false;
    int32_t nameStart = lastNameStart(executable, static_cast<int32_t>(strlen(executable)));
    if (!appendQuotedPath(unit, executable, nameStart <= 1 ? 1 : static_cast<size_t>(nameStart - 1)))
        return false;
    // A missing working folder must not keep the unit from starting: the launcher then names it
    // in its message (systemd's "-" passes over a path that does not exist).
    if (registration.workingFolder != nullptr && registration.workingFolder[0] != 0 &&
        (!unit.Append(TextView(" -")) ||
         !appendQuotedPath(unit, registration.workingFolder, strlen(registration.workingFolder))))
        return false;
    return appendCacheFolder(unit, registration);
}

} // namespace

bool unitAccountFor(const char* account, UnitAccount& unitAccount)
{
    if (isRootAccount(account))
        return true;
    if (equalsIgnoringCase(account, virtualAccountName)) {
        unitAccount.dynamic = true;
        return true;
    }
    if (equalsIgnoringCase(account, "LocalService") || equalsIgnoringCase(account, "NetworkService"))
        return false;
    const char* colon = strchr(account, ':');
    size_t userLength = colon != nullptr ? static_cast<size_t>(colon - account) : strlen(account);
    if (!usableAccountName(account, userLength) ||
        (colon != nullptr && !usableAccountName(colon + 1, strlen(colon + 1))))
        return false;
    if (!unitAccount.user.Append(account, static_cast<int32_t>(userLength)))
        return false;
    struct passwd* user = getpwnam(unitAccount.user.CStr());
    if (user == nullptr)
        return false;
    if (colon != nullptr)
        return unitAccount.group.Append(TextView(colon + 1));
    struct group* group = getgrgid(user->pw_gid);
    if (group != nullptr && usableAccountName(group->gr_name, strlen(group->gr_name)))
        return unitAccount.group.Append(TextView(group->gr_name));
    return true;
}

bool unitText(const ServiceRegistration& registration, UnitAccount& account, TextBuffer& unit)
{
    if (!AppendTexts(unit, "[Unit]\nDescription=") || !appendSettingValue(unit, registration.displayName) ||
        !unit.Append(TextView("\n")) || !appendUnitList(unit, "After=", registration.dependencies) ||
        !appendUnitList(unit, "Requires=", registration.dependencies) ||
        !unit.Append(TextView("\n[Service]\nType=notify\nExecStart=")) ||
        !appendQuotedPath(unit, registration.executable, strlen(registration.executable)))
        return false;
    // systemd kills a stop that takes longer than this; the launcher's own end comes first.
    char timeout[48];
    snprintf(timeout, sizeof timeout, "\nTimeoutStopSec=%lu",
             2ul * static_cast<unsigned long>(registration.stopTimeoutSeconds) + 10ul);
    if (!unit.Append(TextView(timeout)) ||
        (registration.restartOnFailure && !unit.Append(TextView("\nRestart=on-failure\nRestartSec=10"))) ||
        !appendAccount(unit, account))
        return false;
    if (registration.hardened ? !appendSandbox(unit, registration)
                              : account.dynamic && !appendCacheFolder(unit, registration))
        return false;
    return unit.Append(TextView("\n\n[Install]\nWantedBy=multi-user.target\n"));
}
