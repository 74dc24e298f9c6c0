// The text of a service's systemd unit: its command, dependencies, account and sandbox.
// SPDX-License-Identifier: Apache-2.0
#include "platform/paths.h"
#include "platform/posix/systemd_unit.h"

#include <grp.h>
#include <pwd.h>
#include <stdio.h>
#include <string.h>

namespace {

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

// True when 'text' is well-formed UTF-8: systemd drops an assignment that is not.
bool wellFormedUtf8(const char* text)
{
    const unsigned char* at = reinterpret_cast<const unsigned char*>(text);
    while (*at != 0) {
        unsigned char lead = *at++;
        int following = lead < 0x80                    ? 0
                        : lead >= 0xc2 && lead <= 0xdf ? 1
                        : lead >= 0xe0 && lead <= 0xef ? 2
                        : lead >= 0xf0 && lead <= 0xf4 ? 3
                                                       : -1;
        if (following < 0)
            return false;
        // The shortest form only, no surrogates, nothing past U+10FFFF: the second byte's range.
        unsigned char low = lead == 0xe0 ? 0xa0 : lead == 0xf0 ? 0x90 : 0x80;
        unsigned char high = lead == 0xed ? 0x9f : lead == 0xf4 ? 0x8f : 0xbf;
        for (int i = 0; i < following; ++i, ++at) {
            if (*at < (i == 0 ? low : 0x80) || *at > (i == 0 ? high : 0xbf))
                return false;
        }
    }
    return true;
}

// True when a name of 'path' is "..": systemd refuses a path that is not normalized, and would
// drop the whole setting.
bool climbsUp(const char* path)
{
    for (const char* name = path; name != nullptr; name = strchr(name, '/')) {
        name += strspn(name, "/");
        if (strncmp(name, "..", 2) == 0 && (name[2] == '/' || name[2] == 0))
            return true;
    }
    return false;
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
    // Hidden home folders cannot be opened again below them: a program or a working folder kept
    // in one gets them read-only instead, so that the program runs and its working folder can
    // still be made writable.
    bool workingFolder = registration.workingFolder != nullptr && registration.workingFolder[0] != 0;
    bool inHome =
        underHomeFolders(registration.executable) || (workingFolder && underHomeFolders(registration.workingFolder));
    if (!AppendTexts(unit, sandboxSettings, inHome ? "\nProtectHome=read-only" : "\nProtectHome=yes"))
        return false;
    // Writable are only the folders the service writes: its working folder and its cache, not
    // the executable's folder, which may hold other programs (/usr/local/bin). A missing working
    // folder must not keep the unit from starting: the launcher then names it in its message
    // (systemd's "-" passes over a path that does not exist).
    if (workingFolder && (!unit.Append(TextView("\nReadWritePaths=-")) ||
                          !appendUnitValue(unit, UnitValueKind::path, registration.workingFolder)))
        return false;
    return appendCacheFolder(unit, registration);
}

// A dependency names another unit, which may carry systemd's own escapes ("\x2d"): backslashes
// are allowed there, though not last, where one would join the next line to the setting; '@'
// separates a template from its instance.
bool usableDependency(const char* name)
{
    size_t length = strlen(name);
    if (length == 0 || name[0] == '@' || name[length - 1] == '@' || name[length - 1] == '\\')
        return false;
    return onlyUnitNameCharacters(name, "\\");
}

// 'value' as a message shows it: line ends and other controls, and the bytes of a text that is
// not UTF-8, as escapes, so that nothing of it acts on the terminal.
bool appendShownValue(TextBuffer& shown, const char* value)
{
    bool utf8 = wellFormedUtf8(value);
    for (const unsigned char* at = reinterpret_cast<const unsigned char*>(value); *at != 0; ++at) {
        char escape[8];
        const char* named = *at == '\n' ? "\\n" : *at == '\r' ? "\\r" : *at == '\t' ? "\\t" : nullptr;
        if (named == nullptr && (isControl(*at) || (*at >= 0x80 && !utf8))) {
            snprintf(escape, sizeof escape, "\\x%02x", *at);
            named = escape;
        }
        if (named != nullptr ? !shown.Append(TextView(named)) : !shown.Append(reinterpret_cast<const char*>(at), 1))
            return false;
    }
    return true;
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

const char* unitValueProblem(UnitValueKind kind, const char* value)
{
    for (const char* at = value; *at != 0; ++at) {
        if (isControl(static_cast<unsigned char>(*at)))
            return "it holds a line end or another control character";
    }
    if (!wellFormedUtf8(value))
        return "it is not UTF-8";
    size_t length = strlen(value);
    if (kind == UnitValueKind::text)
        return length > 0 && (value[0] == ' ' || value[length - 1] == ' ') ? "systemd trims its spaces" : nullptr;
    if (value[0] != '/')
        return "it is not an absolute path";
    if (climbsUp(value))
        return "it climbs up with \"..\"";
    if (kind == UnitValueKind::command && strpbrk(value, "\"'\\") != nullptr)
        return "systemd runs no command whose path holds a quote or a backslash";
    return nullptr;
}

bool appendUnitValue(TextBuffer& unit, UnitValueKind kind, const char* value)
{
    bool quoted = kind != UnitValueKind::text;
    if (quoted && !unit.Append(TextView("\"")))
        return false;
    char last = 0;
    for (const char* at = value; *at != 0; ++at) {
        last = *at;
        bool escaped = quoted && (last == '"' || last == '\\');
        if ((last == '%' && !unit.Append(TextView("%"))) || (escaped && !unit.Append(TextView("\\"))) ||
            !unit.Append(at, 1))
            return false;
    }
    if (quoted)
        return unit.Append(TextView("\""));
    // A final backslash would join the next line to this one: a space after it keeps it on its
    // own, and systemd trims that space again.
    return last != '\\' || unit.Append(TextView(" "));
}

bool unitValuesUsable(const ServiceRegistration& registration, RefusedUnitValue& refused)
{
    struct Value {
        const char* setting;
        UnitValueKind kind;
        const char* value;
    };
    const char* workingFolder = registration.hardened ? registration.workingFolder : nullptr;
    const Value values[] = {
        {"Description=", UnitValueKind::text, registration.displayName},
        {"ExecStart=", UnitValueKind::command, registration.executable},
        {"ReadWritePaths=", UnitValueKind::path, workingFolder},
    };
    for (const Value& entry : values) {
        if (entry.value == nullptr || (entry.kind == UnitValueKind::path && entry.value[0] == 0))
            continue;
        if (const char* problem = unitValueProblem(entry.kind, entry.value)) {
            refused = RefusedUnitValue{entry.setting, entry.value, problem};
            return false;
        }
    }
    for (const char* name = registration.dependencies; name != nullptr && *name != 0; name += strlen(name) + 1) {
        if (!usableDependency(name)) {
            refused = RefusedUnitValue{"After=", name, "systemd takes no unit of that name"};
            return false;
        }
    }
    return true;
}

bool unitText(const ServiceRegistration& registration, UnitAccount& account, TextBuffer& unit)
{
    if (!AppendTexts(unit, "[Unit]\nDescription=") ||
        !appendUnitValue(unit, UnitValueKind::text, registration.displayName) || !unit.Append(TextView("\n")) ||
        !appendUnitList(unit, "After=", registration.dependencies) ||
        !appendUnitList(unit, "Requires=", registration.dependencies) ||
        !unit.Append(TextView("\n[Service]\nType=notify\nExecStart=")) ||
        !appendUnitValue(unit, UnitValueKind::command, registration.executable))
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

bool appendRefusedValue(TextBuffer& text, const RefusedUnitValue& refused)
{
    return AppendTexts(text, refused.setting, " '") && appendShownValue(text, refused.value) &&
           AppendTexts(text, "': ", refused.problem);
}

bool onlyUnitNameCharacters(const char* name, const char* alsoTaken)
{
    for (const char* at = name; *at != 0; ++at) {
        char c = *at;
        bool taken = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     strchr(":_.-@", c) != nullptr || strchr(alsoTaken, c) != nullptr;
        if (!taken)
            return false;
    }
    return true;
}
