// wyr-pack's flags: the table of its own, the help lines of the setting and service flags, and the --help text built from them.
// SPDX-License-Identifier: Apache-2.0
#include "wyr-pack/cli/pack_flags.h"

#include "wyr-pack/package/launcher_targets.h"
#include "wyr-pack/package/service_texts.h"

namespace {

using V = FlagValue;
using U = FlagUses;
using A = FlagAction;
using G = FlagGroup;

// In the order --help lists them within each group.
constexpr PackFlag packFlags[] = {
    {"--help", "-h", nullptr, V::none, U::repeatable, A::help, G::usageOnly, nullptr},
    {"--version", nullptr, nullptr, V::none, U::repeatable, A::version, G::usageOnly, nullptr},
    {"--output", "-o", "OUT", V::fileName, U::once, A::output, G::general, "the executable to write"},
    {"--target", nullptr, "NAME", V::fileName, U::once, A::target, G::general,
     WYR_LAUNCHER_TARGET_NAMES ": whose launcher to copy"},
    {"--list-targets", nullptr, nullptr, V::none, U::repeatable, A::listTargets, G::general,
     "print the targets and the folders their launchers are found in"},
    {"--launcher", nullptr, "STUB", V::fileName, U::once, A::launcher, G::general,
     "the launcher to copy: wyr (Linux) or wyr.exe (Windows x86_64, i686)"},
    {"--gui", nullptr, nullptr, V::none, U::repeatable, A::gui, G::general,
     "a windowless Windows program: the launcher wyrw.exe beside that STUB\n"
     "(or the target's), unless STUB is windowless itself"},
    {"--settings", nullptr, "FILE", V::fileName, U::once, A::settingsFile, G::general,
     "settings lines to embed as they stand, before those of the flags"},
    {"--no-bridge", nullptr, nullptr, V::none, U::repeatable, A::noBridge, G::general,
     "leave out the com.plovatek.wyr bridge classes"},
    {"--ansi-code-page", nullptr, nullptr, V::none, U::repeatable, A::ansiCodePage, G::general,
     "Windows: keep the system's ANSI code page instead of UTF-8"},
    {"--no-startup-cache", nullptr, nullptr, V::none, U::repeatable, A::noStartupCache, G::general,
     "leave out the line startup_cache auto, written by default"},
    {"--no-class-path", nullptr, nullptr, V::none, U::repeatable, A::noClassPath, G::general,
     "package the JARs given alone, none that their Class-Path names"},
    {"--inspect", nullptr, "FILE|FOLDER", V::fileName, U::once, A::inspect, G::general,
     "print the settings, archive, service texts, code page and signature\n"
     "of a packaged file, and the runtime beside it"},
    {"--runtime", nullptr, "JDK", V::text, U::once, A::runtime, G::folder,
     "link runtime/ from this JDK (any system's) with the modules the JARs use"},
    {"--jlink", nullptr, "JLINK", V::text, U::once, A::jlink, G::folder,
     "the jlink to link it with, a program or a JDK home (default: the JDK's\n"
     "own where it runs here, else a local JDK of the same version)"},
    {"--add-modules", nullptr, "A,B", V::text, U::repeatable, A::addModules, G::folder,
     "more modules to link (repeatable)"},
    {"--name", nullptr, "NAME", V::text, U::once, A::name, G::folder,
     "the executable's name (default: OUT's last part)"},
    {"--icon", nullptr, "FILE.ico", V::fileName, U::once, A::icon, G::resources,
     "the application's icon, in place of the launcher's"},
    {"--version-info", nullptr, "KEY=VALUE", V::entry, U::repeatable, A::versionInfo, G::resources,
     "a version record entry (repeatable): FileVersion and ProductVersion\n"
     "take numbers such as 1.2.3.4; CompanyName, FileDescription,\n"
     "ProductName, LegalCopyright, OriginalFilename, InternalName take texts"},
};

struct ValueHelp {
    const char* valueName;
    const char* help;
};

// The setting flags' lines, keyed by the key they write and in the order --help lists them; each
// line's text follows the key's name.
struct SettingFlagHelp {
    SettingsKey key;
    ValueHelp text;
};

constexpr SettingFlagHelp settingFlagHelp[] = {
    {SettingsKey::mainClass, {"CLASS", "the class whose main method runs (default: the first\nJAR's Main-Class)"}},
    {SettingsKey::option, {"TEXT", "a VM option (repeatable)"}},
    {SettingsKey::property, {"NAME=VALUE", "a system property (repeatable)"}},
    {SettingsKey::classPath, {"ENTRIES", "more class path entries, separated by ';' (repeatable)"}},
    {SettingsKey::minJre, {"VERSION", "the lowest Java version accepted, such as 8, 11 or 21.0.2"}},
    {SettingsKey::jreOrder, {"ORDER", "the runtime search order, letters of csiep"}},
    {SettingsKey::jvmDll, {"PATH", "the runtime library, jvm.dll or libjvm.so"}},
    {SettingsKey::stopTimeout, {"SECONDS", "how long a stop waits for onStop (default 30)"}},
    {SettingsKey::restart,
     {"no|on-failure", "whether the service manager restarts the service after a\nfailure (default on-failure)"}},
    {SettingsKey::serviceHardening, {"on|off", "the Linux unit's sandbox settings (default on)"}},
    {SettingsKey::serviceAccount,
     {"NAME", "the account /install runs the service as: LocalSystem\n"
              "(the default), LocalService, NetworkService, virtual or DOMAIN\\user on\n"
              "Windows; virtual or user[:group] on Linux"}},
    {SettingsKey::logFolder, {"FOLDER", "where a Windows service's output goes (default: beside it)"}},
    {SettingsKey::logSize, {"SIZE", "the size a log file grows to, such as 10M (the default) or 512K"}},
    {SettingsKey::logFiles, {"COUNT", "the log files kept, newest included, 1 to 100 (default 5)"}},
    {SettingsKey::workdir, {"FOLDER", "the folder the program runs in (default: the one it starts in)"}},
    {SettingsKey::env, {"NAME=VALUE", "an environment variable, set before the runtime search (repeatable)"}},
    {SettingsKey::mainModule,
     {"NAME[/CLASS]", "run a modular program as java -m does, in place of a\nmain class; the JARs are then optional"}},
    {SettingsKey::modulePath,
     {"ENTRIES", "folders or JARs of modules beside the executable,\nseparated by ';' (repeatable)"}},
};

// Each key that has a flag has one help line, and startup_cache, which has none, has none.
constexpr bool everySettingFlagHasHelp()
{
    for (const SettingsKeyFacts& facts : settingsKeys) {
        size_t lines = 0;
        for (const SettingFlagHelp& line : settingFlagHelp)
            lines += line.key == facts.key ? 1 : 0;
        if (lines != (facts.key == SettingsKey::startupCache ? 0 : 1))
            return false;
    }
    return true;
}
static_assert(everySettingFlagHasHelp(), "one help line for each setting flag");

// The service flags' lines, in the order of serviceTextFlags.
constexpr ValueHelp serviceFlagHelp[] = {
    {"NAME", "the service name (default wyr): ASCII letters, digits, '-', '_' and '.'"},
    {"TEXT", "the name service lists show"},
    {"TEXT", "the service description"},
    {"A/B", "the services that must run first, separated by '/'"},
};
static_assert(sizeof(serviceFlagHelp) / sizeof(serviceFlagHelp[0]) == serviceTextCount,
              "one help line for each service flag");

const char* const usageHead =
    "usage: wyr-pack -o OUT [--target NAME | --launcher STUB] [--settings FILE] [SETTING FLAGS] [SERVICE FLAGS]\n"
    "                [--gui] [--icon FILE.ico] [--version-info KEY=VALUE]... [--no-bridge] [--ansi-code-page]\n"
    "                [--no-startup-cache] JAR...\n"
    "       wyr-pack --runtime JDK -o FOLDER [--jlink JLINK] [--add-modules A,B]... [--name NAME] [FLAGS] JAR...\n"
    "       wyr-pack --inspect FILE|FOLDER\n"
    "       wyr-pack --list-targets | --help | --version\n"
    "\n"
    "Appends the JARs, merged into one archive whose comment holds the settings, to a copy of the\n"
    "wyr launcher of the target NAME (by default the system wyr-pack runs on) and writes it to OUT.\n"
    "\n";

// The column where every help text starts; a flag too long for the space before it stands on a
// line of its own.
constexpr size_t helpColumn = 27;

void appendHelpLine(std::string& usage, const std::string& flag, const char* valueName, const std::string& help)
{
    std::string line = "  " + flag + (valueName != nullptr ? std::string(" ") + valueName : std::string());
    if (line.size() < helpColumn)
        line.append(helpColumn - line.size(), ' ');
    else
        line += "\n" + std::string(helpColumn, ' ');
    for (char c : help) {
        line += c;
        if (c == '\n')
            line.append(helpColumn, ' ');
    }
    usage += line + "\n";
}

void appendGroup(std::string& usage, FlagGroup group)
{
    for (const PackFlag& flag : packFlags) {
        if (flag.group == group)
            appendHelpLine(usage, flag.alias != nullptr ? std::string(flag.alias) + ", " + flag.name : flag.name,
                           flag.valueName, flag.help);
    }
}

} // namespace

const PackFlag* findPackFlag(const std::string& flag)
{
    for (const PackFlag& own : packFlags) {
        if (flag == own.name || (own.alias != nullptr && flag == own.alias))
            return &own;
    }
    return nullptr;
}

std::string settingFlag(const SettingsKeyFacts& facts)
{
    std::string flag = std::string("--") + facts.name;
    for (char& c : flag) {
        if (c == '_')
            c = '-';
    }
    return flag;
}

const SettingsKeyFacts* findSettingFlag(const std::string& flag)
{
    for (const SettingsKeyFacts& facts : settingsKeys) {
        if (facts.key != SettingsKey::startupCache && flag == settingFlag(facts))
            return &facts;
    }
    return nullptr;
}

std::string packUsage()
{
    std::string usage = usageHead;
    appendGroup(usage, FlagGroup::general);
    usage += "Application folder flags: OUT is the folder to write, the executable and runtime/; an OUT ending\n"
             "in .zip, .tar.gz or .tgz gets that folder as one file\n";
    appendGroup(usage, FlagGroup::folder);
    usage += "Setting flags, each written as one settings line:\n";
    for (const SettingFlagHelp& line : settingFlagHelp) {
        const SettingsKeyFacts& facts = settingsKeyFacts(line.key);
        appendHelpLine(usage, settingFlag(facts), line.text.valueName, std::string(facts.name) + ": " + line.text.help);
    }
    usage += "Service flags, written into the launcher's string table:\n";
    for (size_t text = 0; text < serviceTextCount; ++text)
        appendHelpLine(usage, serviceTextFlags[text], serviceFlagHelp[text].valueName, serviceFlagHelp[text].help);
    usage += "Windows resources, written into the launcher's resource section:\n";
    appendGroup(usage, FlagGroup::resources);
    usage += "A flag with a value also takes the form --flag=VALUE.\n";
    return usage;
}
