// The packager's command line: what to package, with which settings, or which file to inspect.
// SPDX-License-Identifier: Apache-2.0
#include "wyr-pack/cli/command_line.h"

#include <string.h>

#include "config/limits.h"
#include "config/setting_values.h"
#include "discovery/version_check.h"
#include "text/text_buffer.h"
#include "wyr-pack/cli/pack_flags.h"
#include "wyr-pack/image/version_record.h"
#include "wyr-pack/package/launcher_targets.h"
#include "wyr-pack/package/service_texts.h"

namespace {

// NAME or NAME/CLASS, as java -m takes it: neither part empty, one '/' at most, no space.
bool isMainModuleText(const std::string& value)
{
    size_t slash = value.find('/');
    std::string name = value.substr(0, slash);
    // Without a slash, the name stands in for the class, so the emptiness and slash checks still
    // apply to it. For example, app passes, app/ and /Main fail on an empty part, and a/b/c fails
    // on its second '/'.
    std::string mainClass = slash == std::string::npos ? name : value.substr(slash + 1);
    return !name.empty() && !mainClass.empty() && mainClass.find('/') == std::string::npos &&
           value.find(' ') == std::string::npos;
}

// The rules are checked in order, and the first one that fails sets problem. A key with no rule of
// its own accepts any value that passes the two checks common to all keys.
bool checkSettingValue(const std::string& flag, SettingsKey key, const std::string& value, std::string& problem)
{
    // A line break would end the line early and start a line of its own in the settings text.
    if (value.find_first_of("\r\n") != std::string::npos) {
        problem = flag + " value holds a line break";
        return false;
    }
    // The launcher would take the settings to start after it.
    if (value.find("PK\x05\x06") != std::string::npos) {
        problem = flag + " value holds the ZIP end record signature (PK 05 06)";
        return false;
    }
    // There must be a nonempty NAME before the first '=', but the value may be empty. For example,
    // a= and a=b pass, while =b and a fail.
    if ((key == SettingsKey::property || key == SettingsKey::env) &&
        (value.empty() || value[0] == '=' || value.find('=') == std::string::npos)) {
        problem = flag + " takes NAME=VALUE, not '" + value + "'";
        return false;
    }
    if (key == SettingsKey::minJre && !isVersionText(value.c_str())) {
        problem = "--minjre takes a version such as 8, 1.8, 11 or 21.0.2, not '" + value + "'";
        return false;
    }
    // The parsed numbers in this function are thrown away; only whether each parse succeeds
    // matters here.
    uint64_t logSize = 0;
    if (key == SettingsKey::logSize && !parseLogSize(value.c_str(), logSize)) {
        problem = "--log-size takes a size from 1K to 1024G such as 10M or 512K, not '" + value + "'";
        return false;
    }
    int32_t logFiles = 0;
    if (key == SettingsKey::logFiles && !parseLogFileCount(value.c_str(), logFiles)) {
        problem = "--log-files takes a number from 1 to " + std::to_string(mostLogFiles) + ", not '" + value + "'";
        return false;
    }
    if ((key == SettingsKey::logFolder || key == SettingsKey::workdir) && value.empty()) {
        problem = flag + " needs a folder";
        return false;
    }
    if (key == SettingsKey::serviceAccount && value.empty()) {
        problem = "--service-account needs an account name";
        return false;
    }
    if (key == SettingsKey::mainClass && value.empty()) {
        problem = "--mainclass needs a class name";
        return false;
    }
    if (key == SettingsKey::mainModule && !isMainModuleText(value)) {
        problem =
            "--main-module takes a module NAME or NAME/CLASS, such as app or app/org.example.Main, not '" + value + "'";
        return false;
    }
    // The launcher reads these values by the same rules, and falls back to its default for anything else.
    uint32_t seconds = 0;
    if (key == SettingsKey::stopTimeout && !parseStopTimeout(value.c_str(), seconds)) {
        problem = "--stop-timeout takes whole seconds from 1 to " + std::to_string(longestStopTimeoutSeconds) +
                  ", not '" + value + "'";
        return false;
    }
    // One flag, wanted, receives both the restart and the hardening results, and its value is
    // never used.
    bool wanted = false;
    if (key == SettingsKey::restart && !parseRestart(value.c_str(), wanted)) {
        problem = "--restart takes no or on-failure, not '" + value + "'";
        return false;
    }
    if (key == SettingsKey::serviceHardening && !parseServiceHardening(value.c_str(), wanted)) {
        problem = "--service-hardening takes on or off, not '" + value + "'";
        return false;
    }
    // Letters in either case are accepted, and repeats are not refused. For example, ep and epE
    // pass, while ex fails on x.
    if (key == SettingsKey::jreOrder && (value.empty() || value.find_first_not_of("csiepCSIEP") != std::string::npos)) {
        problem = "--jre-order takes letters of c, s, i, e and p, such as ep, not '" + value + "'";
        return false;
    }
    return true;
}

// The launcher turns each '/' into the end of a name, so an empty name ends the list early and
// drops the names after it; one '/' at the very end only closes the list.
bool checkDependencies(const std::string& value, std::string& problem)
{
    // Only one trailing '/' is dropped before the check. So a/b/ passes as a/b, a/b// leaves a/b/
    // and fails, and an empty value or a lone '/' passes as an empty list.
    std::string names = !value.empty() && value.back() == '/' ? value.substr(0, value.size() - 1) : value;
    if (names.empty() || (names.front() != '/' && names.back() != '/' && names.find("//") == std::string::npos))
        return true;
    problem = "--depends '" + value + "' holds an empty service name; separate the names by single '/'";
    return false;
}

// KEY=VALUE of a version record entry; the key is taken in any letter case.
bool takeVersionInfo(const std::string& value, PackOptions& options, std::string& problem)
{
    size_t equals = value.find('=');
    const char* key = nullptr;
    // A key matches only at full length, ignoring case. equals must equal the key's length, so
    // fileversion=1 matches its entry but FileVer=1 matches none. A value with no '=' leaves key
    // null.
    for (size_t index = 0; index < versionKeyCount && equals != std::string::npos; ++index) {
        if (equals == strlen(versionKeys[index]) &&
            startsWithIgnoringCase(value.c_str(), versionKeys[index], static_cast<int32_t>(equals)))
            key = versionKeys[index];
    }
    if (key == nullptr) {
        problem = "--version-info takes KEY=VALUE with a KEY of FileVersion, ProductVersion, CompanyName,"
                  " FileDescription, ProductName, LegalCopyright, OriginalFilename or InternalName, not '" +
                  value + "'";
        return false;
    }
    std::string text = value.substr(equals + 1);
    uint16_t numbers[4];
    // key points into versionKeys, so comparing pointers picks out the first two entries of that
    // table. Those two keys take numbers, and the parsed numbers are not kept.
    bool numeric = key == versionKeys[0] || key == versionKeys[1];
    if (numeric && !parseVersionNumbers(text, numbers)) {
        problem = std::string("--version-info ") + key +
                  " takes one to four numbers of 0 to 65535 separated by dots,"
                  " such as 1.2.3.4, not '" +
                  text + "'";
        return false;
    }
    // Keys are stored in the table's spelling, so two keys that differ only in letter case are
    // caught as a repetition.
    for (const auto& given : options.versionInfo) {
        if (given.first == key) {
            problem = std::string("--version-info ") + key + " given twice";
            return false;
        }
    }
    options.versionInfo.push_back({key, text});
    return true;
}

// The text field a flag's one value goes into.
std::string& valueField(FlagAction action, PackOptions& options)
{
    switch (action) {
    case FlagAction::target: return options.target;
    case FlagAction::launcher: return options.launcher;
    case FlagAction::settingsFile: return options.settingsFile;
    case FlagAction::inspect: return options.inspected;
    case FlagAction::runtime: return options.runtime;
    case FlagAction::jlink: return options.jlink;
    case FlagAction::name: return options.name;
    case FlagAction::icon: return options.iconFile;
    // -o, --output; the flags of other values never ask.
    default: return options.output;
    }
}

bool& switchField(FlagAction action, PackOptions& options)
{
    switch (action) {
    case FlagAction::noBridge: return options.noBridge;
    case FlagAction::ansiCodePage: return options.ansiCodePage;
    case FlagAction::noStartupCache: return options.noStartupCache;
    case FlagAction::noClassPath: return options.noClassPath;
    // --gui; the flags with a value never ask.
    default: return options.gui;
    }
}

// Stores one of wyr-pack's own flags with its value; false, with the reason, when the value is
// empty, wrong or given a second time.
bool takeOwnFlag(const PackFlag& own, const std::string& flag, const std::string& value, PackOptions& options,
                 std::string& problem)
{
    // Switches only set their field to true, so giving one twice is harmless.
    if (own.value == FlagValue::none) {
        switchField(own.action, options) = true;
        return true;
    }
    if (own.value == FlagValue::entry)
        return takeVersionInfo(value, options, problem);
    // --add-modules may be repeated, and each value is kept in the order given.
    if (own.action == FlagAction::addModules) {
        if (value.empty()) {
            problem = flag + " needs a value";
            return false;
        }
        options.addModules.push_back(value);
        return true;
    }
    std::string& field = valueField(own.action, options);
    // A second value counts as a repetition only for once-only flags whose field already holds
    // something.
    bool twice = own.uses == FlagUses::once && !field.empty();
    // Of a second, empty value, a file name's flag names the repetition and a text's the emptiness.
    if (twice && (own.value == FlagValue::fileName || !value.empty())) {
        problem = flag + " given twice";
        return false;
    }
    if (value.empty()) {
        problem = flag + (own.value == FlagValue::fileName ? " needs a file name" : " needs a value");
        return false;
    }
    // The target name is looked up only after the repetition and emptiness checks have passed.
    if (own.action == FlagAction::target && findLauncherTarget(value) == nullptr) {
        problem = "--target takes " WYR_LAUNCHER_TARGET_NAMES ", not '" + value + "'";
        return false;
    }
    field = value;
    return true;
}

} // namespace

bool parsePackOptions(int argc, char** argv, PackOptions& options, std::string& problem)
{
    // Options are reset first, so nothing remains from an earlier parse. Parsing starts at
    // argv[1].
    options = PackOptions();
    bool inspect = false;
    // The flags and JARs given besides --inspect and its file: --inspect refuses any.
    size_t othersGiven = 0;
    for (int index = 1; index < argc; ++index) {
        std::string argument = argv[index];
        std::string flag = argument, value;
        bool inlineValue = false;
        size_t equals = argument.find('=');
        // Only arguments that begin with -- are split, at their first '='. So --x=a=b gives the
        // value a=b, while -o=x is kept whole as the flag.
        if (argument.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            flag = argument.substr(0, equals);
            value = argument.substr(equals + 1);
            inlineValue = true;
        }
        // Fetches the flag's value, from "--flag=value" or from the next argument.
        auto takeValue = [&]() {
            if (inlineValue)
                return true;
            if (index + 1 >= argc) {
                problem = flag + " needs a value";
                return false;
            }
            // A separate value is taken as it stands, even if it begins with '-'. The index moves
            // past it, so the loop never reads it as an argument of its own.
            value = argv[++index];
            return true;
        };
        if (const PackFlag* own = findPackFlag(flag)) {
            switch (own->action) {
            // help, version and list-targets end parsing at once. Later arguments go unchecked,
            // and the earlier ones stay in options.
            case FlagAction::help: options.mode = PackOptions::Mode::help; return true;
            case FlagAction::version: options.mode = PackOptions::Mode::version; return true;
            case FlagAction::listTargets: options.mode = PackOptions::Mode::listTargets; return true;
            default: break;
            }
            // A switch never takes a value. In the --switch=x form, x is split off and then
            // ignored.
            if (own->value != FlagValue::none && !takeValue())
                return false;
            if (!takeOwnFlag(*own, flag, value, options, problem))
                return false;
            inspect = inspect || own->action == FlagAction::inspect;
            // --inspect itself is not counted, so othersGiven counts every other flag and JAR. It
            // is checked after the loop.
            othersGiven += own->action == FlagAction::inspect ? 0 : 1;
            continue;
        }
        const SettingsKeyFacts* setting = findSettingFlag(flag);
        if (setting != nullptr) {
            if (!takeValue() || !checkSettingValue(flag, setting->key, value, problem))
                return false;
            // Keys where the first line counts refuse a second line. Every other setting key keeps
            // each occurrence, in order.
            for (const SettingLine& line : options.settings) {
                if (setting->lines == KeyLines::first && line.key == setting->key) {
                    problem = flag + " given twice";
                    return false;
                }
            }
            options.settings.push_back({setting->key, value, flag});
            ++othersGiven;
            continue;
        }
        bool serviceFlag = false;
        // A service text flag must match its entry in serviceTextFlags exactly, and each one may
        // be given only once.
        for (size_t text = 0; text < serviceTextCount; ++text) {
            if (flag != serviceTextFlags[text])
                continue;
            if (!takeValue())
                return false;
            if (options.serviceTextGiven[text]) {
                problem = flag + " given twice";
                return false;
            }
            if (flag == "--depends" && !checkDependencies(value, problem))
                return false;
            options.serviceTexts[text] = value;
            options.serviceTextGiven[text] = true;
            serviceFlag = true;
        }
        if (serviceFlag) {
            ++othersGiven;
            continue;
        }
        // Any other argument that begins with '-' and is longer than one character is unknown. A
        // lone '-' is taken as a JAR name.
        if (argument.size() > 1 && argument[0] == '-') {
            problem = "unknown option " + flag;
            return false;
        }
        options.jars.push_back(argument);
        ++othersGiven;
    }
    if (inspect) {
        if (othersGiven > 0) {
            problem = "--inspect takes only the file to inspect";
            return false;
        }
        options.mode = PackOptions::Mode::inspect;
        return true;
    }
    // The checks after inspect apply only to a packaging run. The first one that fails ends the
    // parse with its problem.
    if (!options.target.empty() && !options.launcher.empty()) {
        problem = "--target and --launcher both choose the launcher; give one of them";
        return false;
    }
    if (options.output.empty()) {
        problem = "no output file: give -o OUT";
        return false;
    }
    if (options.runtime.empty() && (!options.jlink.empty() || !options.name.empty() || !options.addModules.empty())) {
        problem = "--jlink, --add-modules and --name make an application folder: give --runtime JDK";
        return false;
    }
    // A main module setting lets a run with no JAR pass this check.
    bool mainModule = false;
    for (const SettingLine& line : options.settings)
        mainModule = mainModule || line.key == SettingsKey::mainModule;
    if (options.jars.empty() && !mainModule) {
        problem = "no JAR to package";
        return false;
    }
    return true;
}
