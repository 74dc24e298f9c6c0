// The packager's command line: what to package, with which settings, or which file to inspect.
#include "wyr-pack/cli/command_line.h"

#include <string.h>

#include "config/limits.h"
#include "config/setting_values.h"
#include "discovery/version_check.h"
#include "text/text_buffer.h"
#include "wyr-pack/image/version_record.h"
#include "wyr-pack/package/launcher_targets.h"
#include "wyr-pack/package/service_texts.h"

const char* const packUsage =
    "usage: wyr-pack -o OUT [--target NAME | --launcher STUB] [--settings FILE] [SETTING FLAGS] [SERVICE FLAGS]\n"
    "                [--gui] [--icon FILE.ico] [--version-info KEY=VALUE]... [--no-bridge] [--ansi-code-page]\n"
    "                [--no-startup-cache] JAR...\n"
    "       wyr-pack --runtime JDK -o FOLDER [--jlink JLINK] [--add-modules A,B]... [--name NAME] [FLAGS] JAR...\n"
    "       wyr-pack --inspect FILE|FOLDER\n"
    "       wyr-pack --list-targets | --help | --version\n"
    "\n"
    "Appends the JARs, merged into one archive whose comment holds the settings, to a copy of the\n"
    "wyr launcher of the target NAME (by default the system wyr-pack runs on) and writes it to OUT.\n"
    "\n"
    "  -o, --output OUT         the executable to write\n"
    "  --target NAME            " WYR_LAUNCHER_TARGET_NAMES ": whose launcher to copy\n"
    "  --list-targets           print the targets and the folders their launchers are found in\n"
    "  --launcher STUB          the launcher to copy: wyr (Linux) or wyr.exe (Windows x86_64, i686)\n"
    "  --gui                    a windowless Windows program: the launcher wyrw.exe beside that STUB\n"
    "                           (or the target's), unless STUB is windowless itself\n"
    "  --settings FILE          settings lines to embed as they stand, before those of the flags\n"
    "  --no-bridge              leave out the com.plovatek.wyr bridge classes\n"
    "  --ansi-code-page         Windows: keep the system's ANSI code page instead of UTF-8\n"
    "  --no-startup-cache       leave out the line startup_cache auto, written by default\n"
    "  --inspect FILE|FOLDER    print the settings, archive, service texts, code page and signature\n"
    "                           of a packaged file, and the runtime beside it\n"
    "Application folder flags: OUT is the folder to write, the executable and runtime/; an OUT ending\n"
    "in .zip, .tar.gz or .tgz gets that folder as one file\n"
    "  --runtime JDK            link runtime/ from this JDK (any system's) with the modules the JARs use\n"
    "  --jlink JLINK            the jlink to link it with, a program or a JDK home (default: the JDK's\n"
    "                           own where it runs here, else a local JDK of the same version)\n"
    "  --add-modules A,B        more modules to link (repeatable)\n"
    "  --name NAME              the executable's name (default: OUT's last part)\n"
    "Setting flags, each written as one settings line:\n"
    "  --mainclass CLASS        mainclass: the class whose main method runs (default: the first\n"
    "                           JAR's Main-Class)\n"
    "  --option TEXT            option: a VM option (repeatable)\n"
    "  --property NAME=VALUE    property: a system property (repeatable)\n"
    "  --classpath ENTRIES      classpath: more class path entries, separated by ';' (repeatable)\n"
    "  --minjre VERSION         minjre: the lowest Java version accepted, such as 8, 11 or 21.0.2\n"
    "  --jre-order ORDER        jre_order: the runtime search order, letters of csiep\n"
    "  --jvmdll PATH            jvmdll: the runtime library, jvm.dll or libjvm.so\n"
    "  --stop-timeout SECONDS   stop_timeout: how long a stop waits for onStop (default 30)\n"
    "  --restart no|on-failure  restart: whether the service manager restarts the service after a\n"
    "                           failure (default on-failure)\n"
    "  --service-hardening on|off\n"
    "                           service_hardening: the Linux unit's sandbox settings (default on)\n"
    "  --service-account NAME   service_account: the account /install runs the service as: LocalSystem\n"
    "                           (the default), LocalService, NetworkService, virtual or DOMAIN\\user on\n"
    "                           Windows; virtual or user[:group] on Linux\n"
    "  --log-folder FOLDER      log_folder: where a Windows service's output goes (default: beside it)\n"
    "  --log-size SIZE          log_size: the size a log file grows to, such as 10M (the default) or 512K\n"
    "  --log-files COUNT        log_files: the log files kept, newest included, 1 to 100 (default 5)\n"
    "  --workdir FOLDER         workdir: the folder the program runs in (default: the one it starts in)\n"
    "  --env NAME=VALUE         env: an environment variable, set before the runtime search (repeatable)\n"
    "  --main-module NAME[/CLASS]\n"
    "                           main_module: run a modular program as java -m does, in place of a\n"
    "                           main class; the JARs are then optional\n"
    "  --module-path ENTRIES    module_path: folders or JARs of modules beside the executable,\n"
    "                           separated by ';' (repeatable)\n"
    "Service flags, written into the launcher's string table:\n"
    "  --service-name NAME      the service name (default wyr)\n"
    "  --display-name TEXT      the name service lists show\n"
    "  --description TEXT       the service description\n"
    "  --depends A/B            the services that must run first, separated by '/'\n"
    "Windows resources, written into the launcher's resource section:\n"
    "  --icon FILE.ico          the application's icon, in place of the launcher's\n"
    "  --version-info KEY=VALUE a version record entry (repeatable): FileVersion and ProductVersion\n"
    "                           take numbers such as 1.2.3.4; CompanyName, FileDescription,\n"
    "                           ProductName, LegalCopyright, OriginalFilename, InternalName take texts\n"
    "A flag with a value also takes the form --flag=VALUE.\n";

namespace {

// A setting flag is its key's name behind "--", each '_' a '-': --jre-order writes jre_order.
// Every key has one but startup_cache, which is written by default and left out by
// --no-startup-cache.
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

// NAME or NAME/CLASS, as java -m takes it: neither part empty, one '/' at most, no space.
bool isMainModuleText(const std::string& value)
{
    size_t slash = value.find('/');
    std::string name = value.substr(0, slash);
    std::string mainClass = slash == std::string::npos ? name : value.substr(slash + 1);
    return !name.empty() && !mainClass.empty() && mainClass.find('/') == std::string::npos &&
           value.find(' ') == std::string::npos;
}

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
    if ((key == SettingsKey::property || key == SettingsKey::env) &&
        (value.empty() || value[0] == '=' || value.find('=') == std::string::npos)) {
        problem = flag + " takes NAME=VALUE, not '" + value + "'";
        return false;
    }
    if (key == SettingsKey::minJre && !isVersionText(value.c_str())) {
        problem = "--minjre takes a version such as 8, 1.8, 11 or 21.0.2, not '" + value + "'";
        return false;
    }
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
    bool wanted = false;
    if (key == SettingsKey::restart && !parseRestart(value.c_str(), wanted)) {
        problem = "--restart takes no or on-failure, not '" + value + "'";
        return false;
    }
    if (key == SettingsKey::serviceHardening && !parseServiceHardening(value.c_str(), wanted)) {
        problem = "--service-hardening takes on or off, not '" + value + "'";
        return false;
    }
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
    bool numeric = key == versionKeys[0] || key == versionKeys[1];
    if (numeric && !parseVersionNumbers(text, numbers)) {
        problem = std::string("--version-info ") + key +
                  " takes one to four numbers of 0 to 65535 separated by dots,"
                  " such as 1.2.3.4, not '" +
                  text + "'";
        return false;
    }
    for (const auto& given : options.versionInfo) {
        if (given.first == key) {
            problem = std::string("--version-info ") + key + " given twice";
            return false;
        }
    }
    options.versionInfo.push_back({key, text});
    return true;
}

} // namespace

bool parsePackOptions(int argc, char** argv, PackOptions& options, std::string& problem)
{
    options = PackOptions();
    bool inspect = false;
    for (int index = 1; index < argc; ++index) {
        std::string argument = argv[index];
        std::string flag = argument, value;
        bool inlineValue = false;
        size_t equals = argument.find('=');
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
            value = argv[++index];
            return true;
        };
        if (flag == "--help" || flag == "-h") {
            options.mode = PackOptions::Mode::help;
            return true;
        }
        if (flag == "--version") {
            options.mode = PackOptions::Mode::version;
            return true;
        }
        if (flag == "--list-targets") {
            options.mode = PackOptions::Mode::listTargets;
            return true;
        }
        if (flag == "-o" || flag == "--output" || flag == "--launcher" || flag == "--settings" || flag == "--inspect" ||
            flag == "--icon" || flag == "--target") {
            if (!takeValue())
                return false;
            std::string& target = flag == "--launcher"   ? options.launcher
                                  : flag == "--settings" ? options.settingsFile
                                  : flag == "--inspect"  ? options.inspected
                                  : flag == "--icon"     ? options.iconFile
                                  : flag == "--target"   ? options.target
                                                         : options.output;
            if (!target.empty()) {
                problem = flag + " given twice";
                return false;
            }
            if (value.empty()) {
                problem = flag + " needs a file name";
                return false;
            }
            if (flag == "--target" && findLauncherTarget(value) == nullptr) {
                problem = "--target takes " WYR_LAUNCHER_TARGET_NAMES ", not '" + value + "'";
                return false;
            }
            target = value;
            inspect = inspect || flag == "--inspect";
            continue;
        }
        if (flag == "--runtime" || flag == "--jlink" || flag == "--name" || flag == "--add-modules") {
            if (!takeValue())
                return false;
            std::string& target = flag == "--runtime" ? options.runtime
                                  : flag == "--jlink" ? options.jlink
                                                      : options.name;
            if (value.empty()) {
                problem = flag + " needs a value";
                return false;
            }
            if (flag == "--add-modules") {
                options.addModules.push_back(value);
            } else if (!target.empty()) {
                problem = flag + " given twice";
                return false;
            } else {
                target = value;
            }
            continue;
        }
        if (flag == "--version-info") {
            if (!takeValue() || !takeVersionInfo(value, options, problem))
                return false;
            continue;
        }
        if (flag == "--no-bridge" || flag == "--ansi-code-page") {
            (flag == "--no-bridge" ? options.noBridge : options.ansiCodePage) = true;
            continue;
        }
        if (flag == "--gui") {
            options.gui = true;
            continue;
        }
        if (flag == "--no-startup-cache") {
            options.noStartupCache = true;
            continue;
        }
        const SettingsKeyFacts* setting = findSettingFlag(flag);
        if (setting != nullptr) {
            if (!takeValue() || !checkSettingValue(flag, setting->key, value, problem))
                return false;
            for (const SettingLine& line : options.settings) {
                if (setting->lines == KeyLines::first && line.key == setting->key) {
                    problem = flag + " given twice";
                    return false;
                }
            }
            options.settings.push_back({setting->key, value, flag});
            continue;
        }
        bool serviceFlag = false;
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
        if (serviceFlag)
            continue;
        if (argument.size() > 1 && argument[0] == '-') {
            problem = "unknown option " + flag;
            return false;
        }
        options.jars.push_back(argument);
    }
    if (inspect) {
        if (!options.output.empty() || !options.jars.empty() || !options.launcher.empty() || !options.target.empty() ||
            !options.settingsFile.empty() || !options.settings.empty() || options.noBridge || options.gui ||
            options.ansiCodePage || options.noStartupCache || !options.iconFile.empty() ||
            !options.versionInfo.empty() || !options.runtime.empty() || !options.jlink.empty() ||
            !options.name.empty() || !options.addModules.empty()) {
            problem = "--inspect takes only the file to inspect";
            return false;
        }
        for (bool given : options.serviceTextGiven) {
            if (given) {
                problem = "--inspect takes only the file to inspect";
                return false;
            }
        }
        options.mode = PackOptions::Mode::inspect;
        return true;
    }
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
    bool mainModule = false;
    for (const SettingLine& line : options.settings)
        mainModule = mainModule || line.key == SettingsKey::mainModule;
    if (options.jars.empty() && !mainModule) {
        problem = "no JAR to package";
        return false;
    }
    return true;
}
