// Registers the executable with the service manager and removes it again.
// SPDX-License-Identifier: Apache-2.0
#include "service/service_install.h"

#include <utility>

#include "config/launch_config.h"
#include "config/process_settings.h"
#include "config/setting_values.h"
#include "platform/console.h"
#include "platform/messages.h"
#include "platform/ownership.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/service_control.h"
#include "service/service_runtime.h"

TextBuffer executablePath() { return executableFilePath(); }

namespace {

// The restart setting; a value it does not take, or none, restarts on failure.
bool restartOnFailureWanted()
{
    TextBuffer value = theLaunchConfig->settingValue(SettingsKey::restart);
    bool restart = defaultRestartOnFailure;
    parseRestart(value.CStr(), restart);
    return restart;
}

// The service_hardening setting; a value it does not take, or none, keeps the sandbox.
bool hardeningWanted()
{
    TextBuffer value = theLaunchConfig->settingValue(SettingsKey::serviceHardening);
    bool hardened = defaultServiceHardening;
    parseServiceHardening(value.CStr(), hardened);
    return hardened;
}

// The account the service runs as: the one /install names, else the service_account setting.
TextBuffer chosenAccount(const char* account)
{
    return account != nullptr ? TextBuffer(account) : theLaunchConfig->settingValue(SettingsKey::serviceAccount);
}

// Overwrites a text that held a password before its memory goes back.
void wipe(TextBuffer& text)
{
    volatile char* at = text.chars;
    for (int32_t i = 0; at != nullptr && i < text.capacity; ++i)
        at[i] = 0;
}

// Named in the messages too: a password for /install that no program the launcher runs needs.
const char* const passwordVariable = "WYR_SERVICE_PASSWORD";

// A user account's password: the environment's, else typed on the console unseen. It is handed
// to the service manager only, never written to the settings or a command line. 0, or the message
// that says why there is none.
int accountPassword(const char* account, TextBuffer& password)
{
    if (readEnvironment(passwordVariable, password)) {
        withholdServicePassword();
        return 0;
    }
    TextBuffer prompt;
    formatText(prompt, loadMessageText(MessageServicePasswordPrompt).CStr(), account);
    switch (readLineWithoutEcho(prompt.CStr(), password)) {
    case HiddenLineOutcome::read: return 0;
    case HiddenLineOutcome::tooLong: return MessageServicePasswordTooLong;
    case HiddenLineOutcome::unavailable: break;
    }
    return MessageServicePasswordMissing;
}

} // namespace

ServiceCommandResult installService(const char* executable, const char* name, const char* displayName,
                                    const char* description, const char* dependencies, bool automatic, bool delayed,
                                    const char* account, uint32_t& refusedExtras)
{
    // The "/"-separated text, which ends in "/", becomes zero-terminated names; the buffer's
    // own terminator then closes the list with an empty name.
    TextBuffer dependencyList(dependencies);
    for (int32_t i = 0; i < dependencyList.length; ++i) {
        if (dependencyList.chars[i] == '/')
            dependencyList.chars[i] = 0;
    }
    // A name that a service manager would take otherwise, or not at all, is refused on every system.
    if (!usableServiceName(name))
        return ServiceCommandResult{MessageServiceNameNotUsable, TextBuffer(), TextBuffer()};
    ServiceRegistration registration;
    registration.executable = executable;
    registration.name = name;
    registration.displayName = displayName;
    registration.description = description;
    registration.dependencies = dependencyList.CStr();
    registration.automatic = automatic;
    registration.delayed = delayed;
    registration.restartOnFailure = restartOnFailureWanted();
    registration.hardened = hardeningWanted();
    registration.stopTimeoutSeconds = stopTimeoutSetting();
    TextBuffer serviceAccount = chosenAccount(account);
    registration.account = serviceAccount.CStr();
    registration.password = nullptr;
    TextBuffer password;
    if (accountTakesPassword(registration.account)) {
        if (int missing = accountPassword(registration.account, password)) {
            wipe(password);
            return ServiceCommandResult{missing, TextBuffer(), TextBuffer()};
        }
        registration.password = password.CStr();
    }
    withholdServicePassword();
    // The run applies the env lines before it expands workdir, which may name their variables;
    // the password has been read by then, so that no env line can stand in for it.
    applyEnvironmentSettings();
    TextBuffer workingFolder = folderSetting(SettingsKey::workdir);
    registration.workingFolder = workingFolder.CStr();
    RegistrationResult result = registerService(registration, refusedExtras);
    wipe(password);
    int message = MessageServiceInstallFailed;
    switch (result.outcome) {
    case Registered: message = 0; break;
    case RegistrationUnsupported: message = MessageServiceCanInstallOnNtOnly; break;
    case RegistrationUnsafeFolder: message = MessageServiceUnitFolderUnsafe; break;
    case RegistrationValueRefused:
        return ServiceCommandResult{MessageServiceUnitValueRefused, TextBuffer(), std::move(result.reason)};
    case RegistrationFailed: break;
    }
    return ServiceCommandResult{message, std::move(result.reason), TextBuffer()};
}

void withholdServicePassword() { removeEnvironment(passwordVariable); }

int openFilesMessage(const char* executable, const char* account)
{
    // The service runs whatever stands there when it starts, with the rights of the account it
    // runs as: that account's own files give it nothing new, whoever installs it.
    TextBuffer serviceAccount = chosenAccount(account);
    if (serviceFileControlProblem(executable, serviceAccount.CStr()) != nullptr)
        return MessageServiceFilesOpenToOthers;
    TextBuffer exePath(executable);
    TextBuffer name;
    for (const char* suffix : settingsFileSuffixes) {
        if (settingsFileName(exePath, suffix, name) && pathExists(name.CStr()) &&
            serviceFileControlProblem(name.CStr(), serviceAccount.CStr()) != nullptr)
            return MessageServiceFilesOpenToOthers;
    }
    return 0;
}

int nextRefusedExtraMessage(uint32_t& refusedExtras)
{
    static const struct {
        uint32_t extra;
        int message;
    } extraMessages[] = {
        {RegistrationExtraRestart, MessageServiceRestartNotSet},
        {RegistrationExtraNonCrashFailures, MessageServiceNonCrashRestartNotSet},
        {RegistrationExtraDelayedStart, MessageServiceDelayedStartNotSet},
        {RegistrationExtraEventSource, MessageServiceEventSourceTaken},
    };
    for (const auto& entry : extraMessages) {
        if ((refusedExtras & entry.extra) != 0) {
            refusedExtras &= ~entry.extra;
            return entry.message;
        }
    }
    return 0;
}

ServiceCommandResult uninstallService(const char* executable, const char* name)
{
    SystemResult result = unregisterService(name, executable);
    return ServiceCommandResult{result.succeeded ? 0 : MessageServiceUninstallFailed, std::move(result.reason),
                                TextBuffer()};
}

int requestInstalledService(const char* name, ServiceRequest request, int count, char** args, bool& failed)
{
    // Indexed by the service manager's state values 1 to 7.
    static const int stateMessages[] = {
        MessageServiceIsStopped,    MessageServiceIsStarting, MessageServiceIsStopping, MessageServiceIsRunning,
        MessageServiceIsContinuing, MessageServiceIsPausing,  MessageServiceIsPaused,
    };
    uint32_t state = 0;
    failed = true;
    switch (requestService(name, request, count, args, state)) {
    case RequestDone: break;
    case RequestNotInstalled: return MessageServiceNotInstalled;
    case RequestNotAccepted: return MessageServiceRequestNotAccepted;
    case RequestFailed: return MessageServiceRequestFailed;
    }
    if (state < ServiceStopped || state > ServicePaused)
        return MessageServiceRequestFailed;
    // The manager passed the control on and the service answered it by staying as it was:
    // its handler refused.
    bool refused = (request == RequestPause && state != ServicePaused && state != ServicePausePending) ||
                   (request == RequestContinue && state != ServiceRunning && state != ServiceContinuePending);
    if (refused)
        return MessageServiceRequestRefused;
    failed = false;
    return stateMessages[state - 1];
}
