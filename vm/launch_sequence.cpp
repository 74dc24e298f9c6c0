// Turns the settings into a running Java program: options, runtime, VM, version, main class.
// SPDX-License-Identifier: Apache-2.0
#include "vm/launch_sequence.h"

#include <stdio.h>

#include <utility>

#include "config/launch_config.h"
#include "config/process_settings.h"
#include "discovery/runtime_search.h"
#include "discovery/version_check.h"
#include "platform/messages.h"
#include "vm/class_path.h"
#include "vm/failure_notice.h"
#include "vm/jvm_host.h"
#include "vm/main_class.h"
#include "vm/splash_screen.h"
#include "vm/startup_cache.h"

namespace {

// The values of one multi-valued key, and whether every one of them could be stored.
struct SettingValues {
    TextList list;
    bool complete = true;
};

// collectTextList, noticing a value that the list had no room for.
void collectSettingValue(void* context, const char* value)
{
    SettingValues& values = *static_cast<SettingValues*>(context);
    int32_t before = values.list.Count();
    collectTextList(&values.list, value);
    if (values.list.Count() == before)
        values.complete = false;
}

// Hands every expanded value of 'key' to the host, each behind 'prefix'; the splash screen's
// option is the launcher's, which the VM would refuse.
void addSettingOptions(JvmHost& host, SettingValues& values, SettingsKey key, const char* prefix)
{
    values.list.Clear();
    theLaunchConfig->settingValues(key, collectSettingValue, &values);
    if (!values.complete)
        host.optionsComplete = false;
    for (int32_t i = 0; i < values.list.Count(); ++i) {
        if (key == SettingsKey::option && isSplashOption(values.list.Item(i)))
            continue;
        TextBuffer option(prefix);
        if (option.Append(TextView(values.list.Item(i))))
            host.addOption(option.CStr());
        else
            host.optionsComplete = false;
    }
    values.list.Clear();
}

void addFixedOption(JvmHost& host, const char* prefix, const TextBuffer& value)
{
    TextBuffer option(prefix);
    if (option.length > 0 && option.Append(value))
        host.addOption(option.CStr());
    else
        host.optionsComplete = false;
}

void gatherOptions(JvmHost& host)
{
    SettingValues values;
    addSettingOptions(host, values, SettingsKey::option, "");
    addSettingOptions(host, values, SettingsKey::property, "-D");
    bool classPathComplete = true;
    TextBuffer classPath = buildClassPath(classPathComplete);
    if (!classPathComplete)
        host.optionsComplete = false;
    addFixedOption(host, "-Djava.class.path=", classPath);
    addFixedOption(host, "-Dwyr.app.path=", theLaunchConfig->exePath);
    addFixedOption(host, "-Dapplication.home=", ExeDirectory);
    // A class-path program may take modules from the path too, with --add-modules of its own.
    bool modulePathComplete = true;
    TextBuffer modulePath = buildModulePath(modulePathComplete);
    if (!modulePathComplete)
        host.optionsComplete = false;
    if (modulePath.length > 0)
        addFixedOption(host, "--module-path=", modulePath);
}

// What "java -m NAME[/CLASS]" hands its VM: the boot layer resolves NAME from the module path or
// from the modules linked into the runtime. The module also reads the class path, whose bridge
// classes (in the executable's archive) a named module could not reach otherwise.
void gatherModuleOptions(JvmHost& host, const TextBuffer& mainModule)
{
    TextBuffer name = mainModuleName(mainModule);
    addFixedOption(host, "-Djdk.module.main=", name);
    if (name.Append("=ALL-UNNAMED"))
        addFixedOption(host, "--add-reads=", name);
    else
        host.optionsComplete = false;
}

// The minjre check. 'runtime' and 'required' are filled for the report.
LaunchError checkVersion(JvmHost& host, VersionPair& runtime, VersionPair& required)
{
    TextBuffer minimum = theLaunchConfig->settingValue(SettingsKey::minJre);
    if (minimum.Compare("") == 0)
        return LaunchOk;
    TextBuffer version;
    if (!host.queryVmVersion(version))
        return VmVersionUnavailable;
    required = parseVersion(minimum.CStr());
    runtime = parseVersion(version.CStr());
    return versionBelow(runtime, required) ? VmVersionTooLow : LaunchOk;
}

// 'folder' is the workdir, which a WorkdirMissing message names; 'refusal' the runtime a
// RuntimeOpenToOthers message names; 'reason' is the system's, which follows the message.
void report(LaunchError outcome, VersionPair runtime, VersionPair required, TextBuffer& folder, RuntimeRefusal& refusal,
            const TextBuffer& reason)
{
    TextBuffer message;
    if (outcome == RuntimeOpenToOthers) {
        TextBuffer format = loadMessageText(RuntimeOpenToOthers);
        formatText(message, format.CStr(), refusal.library.CStr(), refusal.entry.CStr(), refusal.detail.CStr());
    } else if (outcome == VmVersionTooLow) {
        TextBuffer format = loadMessageText(VmVersionTooLow);
        formatText(message, format.CStr(), runtime.major, runtime.minor, required.major, required.minor);
    } else if (outcome == WorkdirMissing) {
        TextBuffer format = loadMessageText(WorkdirMissing);
        formatText(message, format.CStr(), folder.CStr());
    } else {
        message = loadMessageText(static_cast<uint16_t>(outcome));
    }
    appendSystemReason(message, reason);
    showMessageLine(message);
    showFailureNotice(message);
}

} // namespace

LaunchError runLaunchSequence(int count, char** args, BeforeMainHook beforeMainHook,
                              void (*runtimeLoaded)(const char* jvmPath))
{
    JvmHost& host = *theJvmHost;
    // Before anything reads the environment: the options' references and the runtime search
    // (JAVA_HOME) see what the env lines set.
    applyEnvironmentSettings();
    gatherOptions(host);
    TextBuffer mainModule = theLaunchConfig->settingValue(SettingsKey::mainModule);
    if (mainModule.length > 0)
        gatherModuleOptions(host, mainModule);

    VersionPair runtime;
    VersionPair required;
    LaunchError outcome = WorkdirMissing;
    TextBuffer folder;
    TextBuffer reason;
    RuntimeRefusal refusal;
    {
        TextBuffer library = findJvmLibrary(&refusal);
        if (refusal.library.length > 0)
            outcome = RuntimeOpenToOthers;
        else
            addStartupCacheOptions(host, library.CStr());
        // The lookups above take relative paths from the start folder, as documented; the
        // runtime and the program take theirs from the workdir.
        if (outcome != RuntimeOpenToOthers && enterWorkingFolder(folder)) {
            VmCreation created = host.createVm(library.CStr(), runtimeLoaded);
            outcome = static_cast<LaunchError>(created.failure);
            reason = std::move(created.reason);
        }
    }
    if (outcome == LaunchOk)
        outcome = checkVersion(host, runtime, required);
    if (outcome == LaunchOk) {
        if (beforeMainHook != nullptr)
            beforeMainHook();
        // Lines the launcher printed must come before anything the program writes.
        fflush(stdout);
        if (mainModule.length > 0) {
            outcome = static_cast<LaunchError>(runMainModule(host, mainModule.CStr(), count, args));
        } else {
            TextBuffer mainClass = theLaunchConfig->settingValue(SettingsKey::mainClass);
            outcome = static_cast<LaunchError>(runMainClass(host, mainClass.CStr(), count, args));
        }
    }
    if (outcome != LaunchOk)
        report(outcome, runtime, required, folder, refusal, reason);
    return outcome;
}

int launchExitStatus(LaunchError outcome)
{
    if (outcome != LaunchOk)
        return outcome;
    return theJvmHost != nullptr && theJvmHost->mainThrew ? 1 : 0;
}
