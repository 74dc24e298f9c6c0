// The service manager on Windows: the service control manager's registrations, dispatcher and controls.
// SPDX-License-Identifier: Apache-2.0
#include "platform/service_control.h"

#include <stdio.h>
#include <string.h>

#include <atomic>
#include <utility>

#include "platform/codepage.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "platform/text_conversion.h"
#include "platform/threads.h"
#include "platform/trace.h"
#include "platform/win32/windows_api.h"
#include "text/text_buffer.h"

namespace {

static_assert(sizeof(ServiceStatus) == sizeof(SERVICE_STATUS), "the status travels as the manager's own record");

ServiceMainFunction theServiceMain = nullptr;
ServiceControlFunction theControl = nullptr;
// Set once the service main has returned. A stop reported early (before the VM exists) ends
// the dispatcher while the service main still runs, and the process must not be torn down
// under it.
EventHandle theServiceMainEnded;
std::atomic<bool> theServiceMainStarted(false);

// The manager calls with the system's calling convention; the launcher's functions use the C one.
void WINAPI serviceMainEntry(DWORD count, LPSTR* args)
{
    theServiceMainStarted.store(true);
    theServiceMain(static_cast<int>(count), args);
    SetEvent(theServiceMainEnded.get());
}

void WINAPI controlEntry(DWORD control) { theControl(control); }

DWORD WINAPI extendedControlEntry(DWORD control, DWORD, LPVOID, LPVOID)
{
    theControl(control);
    return NO_ERROR;
}

// With WYR_DEBUG set, the manager's answer to a request is traced: some managers (Wine's) refuse
// or drop settings, and the message users see on a failure cannot say whether it was access, a
// name taken or the manager itself.
void traceAnswer(const char* request, bool accepted, DWORD error)
{
    if (accepted) {
        trace("service manager", request, "accepted");
        return;
    }
    char verdict[48];
    snprintf(verdict, sizeof verdict, "refused (error %lu)", static_cast<unsigned long>(error));
    trace("service manager", request, verdict);
}

// 'succeeded' as it was; a refusal is traced with the call's error code, which the trace leaves
// in place for the caller's message.
bool traceRefusal(bool succeeded, const char* call)
{
    if (!succeeded) {
        DWORD error = GetLastError();
        traceAnswer(call, false, error);
        SetLastError(error);
    }
    return succeeded;
}

// ChangeServiceConfig2A, looked up at run time: systems before Windows 2000 lack it.
class ServiceConfigChanger {
public:
    ServiceConfigChanger() : advapi(LoadLibraryA("advapi32.dll"))
    {
        if (advapi.valid())
            change = reinterpret_cast<ChangeConfig2>(
                reinterpret_cast<void*>(GetProcAddress(advapi.get(), "ChangeServiceConfig2A")));
    }
    ServiceConfigChanger(const ServiceConfigChanger&) = delete;
    ServiceConfigChanger& operator=(const ServiceConfigChanger&) = delete;

    // True when the manager took the setting; each request and its answer are traced.
    bool apply(SC_HANDLE service, DWORD level, void* info, const char* what)
    {
        bool accepted = change != nullptr && change(service, level, info);
        traceAnswer(what, accepted, accepted ? 0 : (change != nullptr ? GetLastError() : ERROR_PROC_NOT_FOUND));
        return accepted;
    }

private:
    typedef BOOL(WINAPI* ChangeConfig2)(SC_HANDLE, DWORD, LPVOID);
    ModuleHandle advapi;
    ChangeConfig2 change = nullptr;
};

// The extras a registration asks for; returns the RegistrationExtra... bits the manager refused.
uint32_t applyExtras(ServiceConfigChanger& changer, SC_HANDLE service, const ServiceRegistration& registration)
{
    uint32_t refused = 0;
    if (registration.restartOnFailure) {
        SC_ACTION actions[3] = {{SC_ACTION_RESTART, 10000}, {SC_ACTION_RESTART, 30000}, {SC_ACTION_RESTART, 60000}};
        SERVICE_FAILURE_ACTIONSA failureActions;
        failureActions.dwResetPeriod = 24 * 60 * 60;
        failureActions.lpRebootMsg = nullptr;
        failureActions.lpCommand = nullptr;
        failureActions.cActions = 3;
        failureActions.lpsaActions = actions;
        if (!changer.apply(service, SERVICE_CONFIG_FAILURE_ACTIONS, &failureActions,
                           "failure actions: restart after 10, 30, 60 s, reset after 86400 s"))
            refused |= RegistrationExtraRestart;
        // A stop with a non-zero exit code (1066 and the program's status) is a failure too.
        SERVICE_FAILURE_ACTIONS_FLAG flag;
        flag.fFailureActionsOnNonCrashFailures = TRUE;
        if (!changer.apply(service, SERVICE_CONFIG_FAILURE_ACTIONS_FLAG, &flag,
                           "failure actions on non-crash failures"))
            refused |= RegistrationExtraNonCrashFailures;
    }
    if (registration.delayed) {
        SERVICE_DELAYED_AUTO_START_INFO delayed;
        delayed.fDelayedAutostart = TRUE;
        if (!changer.apply(service, SERVICE_CONFIG_DELAYED_AUTO_START_INFO, &delayed, "delayed automatic start"))
            refused |= RegistrationExtraDelayedStart;
    }
    return refused;
}

DWORD accessFor(ServiceRequest request)
{
    switch (request) {
    case RequestStart: return SERVICE_START | SERVICE_QUERY_STATUS;
    case RequestPause:
    case RequestContinue: return SERVICE_PAUSE_CONTINUE | SERVICE_QUERY_STATUS;
    case RequestStop: return SERVICE_STOP | SERVICE_QUERY_STATUS;
    case RequestStatus: return SERVICE_QUERY_STATUS;
    }
    return SERVICE_QUERY_STATUS;
}

DWORD controlFor(ServiceRequest request)
{
    switch (request) {
    case RequestPause: return SERVICE_CONTROL_PAUSE;
    case RequestContinue: return SERVICE_CONTROL_CONTINUE;
    default: return SERVICE_CONTROL_STOP;
    }
}

// The errors that mean the service is there but not in a state to take the request.
bool notAccepted(DWORD error)
{
    return error == ERROR_INVALID_SERVICE_CONTROL || error == ERROR_SERVICE_CANNOT_ACCEPT_CTRL ||
           error == ERROR_SERVICE_NOT_ACTIVE || error == ERROR_SERVICE_ALREADY_RUNNING;
}

ServiceRequestOutcome failureOutcome() { return notAccepted(GetLastError()) ? RequestNotAccepted : RequestFailed; }

// A start is reported as pending until the service main has reported in; wait a little for that.
bool queryAfterStart(SC_HANDLE service, SERVICE_STATUS& status)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (!QueryServiceStatus(service, &status))
            return false;
        if (status.dwCurrentState != SERVICE_START_PENDING)
            return true;
        Sleep(100);
    }
    return true;
}

// The accounts that are no user's: the package's names for them and the manager's. The virtual
// account is the service's own, named after it.
struct SystemAccount {
    const char* name;
    const char* startName;
};
const SystemAccount systemAccounts[] = {
    {systemAccountName, "LocalSystem"},
    {"LocalService", "NT AUTHORITY\\LocalService"},
    {"NetworkService", "NT AUTHORITY\\NetworkService"},
};
const char* const virtualAccountDomain = "NT SERVICE\\";

// Appends the name the manager runs the service under, for a registration's account, to an empty
// 'startName'; false when it cannot be stored (an empty name would mean the system's account).
bool startNameFor(const ServiceRegistration& registration, TextBuffer& startName)
{
    const char* account =
        registration.account != nullptr && registration.account[0] != 0 ? registration.account : systemAccountName;
    for (const SystemAccount& entry : systemAccounts) {
        if (equalsIgnoringCase(account, entry.name))
            return AppendTexts(startName, entry.startName);
    }
    if (!equalsIgnoringCase(account, virtualAccountName))
        return AppendTexts(startName, account);
    return AppendTexts(startName, virtualAccountDomain, registration.name);
}

// True when 'account' begins with 'domain', in any letter case.
bool inDomain(const char* account, const char* domain)
{
    size_t length = strlen(domain);
    return strlen(account) >= length && _strnicmp(account, domain, length) == 0;
}

// Overwrites a text that held a password before its memory goes back.
void wipe(WideTextBuffer& text)
{
    volatile uint16_t* at = text.chars;
    for (int32_t i = 0; at != nullptr && i < text.capacity; ++i)
        at[i] = 0;
}

// Which notice of the system's shutdown a service that takes stops asks for: preshutdown, which
// waits for the service's stop, where the system has it (Vista on); else the shutdown control.
DWORD shutdownNotice()
{
    // Asked each time rather than kept in a local static: its guard would bring the C++ runtime's
    // exception machinery into the launcher.
    OSVERSIONINFOA version;
    ZeroMemory(&version, sizeof version);
    version.dwOSVersionInfoSize = sizeof version;
    bool preshutdown = GetVersionExA(&version) && version.dwMajorVersion >= 6;
    return static_cast<DWORD>(preshutdown ? SERVICE_ACCEPT_PRESHUTDOWN : SERVICE_ACCEPT_SHUTDOWN);
}

// The key of the service's source in the Application event log.
[[nodiscard]] bool eventSourceKey(const char* name, TextBuffer& key)
{
    return AppendTexts(key, "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\", name);
}

// The source is the executable's when its message file names the executable: the one mark
// /install writes, and the one the event viewer reads. Any other source of the name (a system
// component's, another program's) belongs to someone else.
bool sourceNamesExecutable(HKEY key, const char* executable)
{
    char file[MAX_PATH * 2 + 1];
    DWORD type = 0;
    DWORD size = sizeof file - 1;
    if (RegQueryValueExA(key, "EventMessageFile", nullptr, &type, reinterpret_cast<BYTE*>(file), &size) !=
            ERROR_SUCCESS ||
        (type != REG_EXPAND_SZ && type != REG_SZ))
        return false;
    file[size] = 0;
    return equalsIgnoringCase(file, executable);
}

enum EventSourceOutcome { EventSourceMade, EventSourceTaken, EventSourceFailed };

// The event viewer reads an event's text from the source's message file: the executable, whose
// message table has the one text "%1" that every event fills whole. A source of the name that
// another made is left as it stands.
EventSourceOutcome registerEventSource(const char* name, const char* executable)
{
    TextBuffer keyName;
    if (!eventSourceKey(name, keyName))
        return EventSourceFailed;
    HKEY created = nullptr;
    DWORD disposition = 0;
    LONG result = RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyName.CStr(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, &created, &disposition);
    RegistryKey key(result == ERROR_SUCCESS ? created : nullptr);
    if (result == ERROR_SUCCESS && disposition == REG_OPENED_EXISTING_KEY &&
        !sourceNamesExecutable(key.get(), executable)) {
        trace("service manager", "event source", "left as it was: another made it");
        return EventSourceTaken;
    }
    DWORD types = EVENTLOG_ERROR_TYPE | EVENTLOG_WARNING_TYPE | EVENTLOG_INFORMATION_TYPE;
    if (result == ERROR_SUCCESS)
        result = RegSetValueExA(key.get(), "EventMessageFile", 0, REG_EXPAND_SZ,
                                reinterpret_cast<const BYTE*>(executable), static_cast<DWORD>(strlen(executable) + 1));
    if (result == ERROR_SUCCESS)
        result = RegSetValueExA(key.get(), "TypesSupported", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&types),
                                sizeof types);
    traceAnswer("event source", result == ERROR_SUCCESS, static_cast<DWORD>(result));
    return result == ERROR_SUCCESS ? EventSourceMade : EventSourceFailed;
}

// Removes the source of 'name' when the executable's /install made it.
void unregisterEventSource(const char* name, const char* executable)
{
    TextBuffer keyName;
    if (!eventSourceKey(name, keyName))
        return;
    HKEY opened = nullptr;
    LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName.CStr(), 0, KEY_QUERY_VALUE, &opened);
    RegistryKey key(result == ERROR_SUCCESS ? opened : nullptr);
    if (result == ERROR_FILE_NOT_FOUND)
        return;
    if (result == ERROR_SUCCESS && !sourceNamesExecutable(key.get(), executable)) {
        trace("service manager", "event source removal", "left as it was: another made it");
        return;
    }
    key.reset();
    if (result == ERROR_SUCCESS)
        result = RegDeleteKeyA(HKEY_LOCAL_MACHINE, keyName.CStr());
    traceAnswer("event source removal", result == ERROR_SUCCESS, static_cast<DWORD>(result));
}

// A critical section and a manual-reset event rather than a slim lock and a condition variable,
// which Windows has only from Vista on: imported, they would keep the launcher from starting on
// the older systems whose refusal of /install it reports.
struct StateLock {
    CRITICAL_SECTION section;
    HANDLE changed;
    StateLock()
    {
        InitializeCriticalSection(&section);
        changed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    }
    ~StateLock()
    {
        if (changed != nullptr)
            CloseHandle(changed);
        DeleteCriticalSection(&section);
    }
};
StateLock theStateLock;

// A stop is pending while the program ends: wait as long as the service shows progress, that
// is, while its check point advances within its wait hint.
bool waitWhileStopping(SC_HANDLE service, SERVICE_STATUS& status)
{
    DWORD checkPoint = status.dwCheckPoint;
    uint64_t progress = steadyClockMilliseconds();
    while (status.dwCurrentState == SERVICE_STOP_PENDING) {
        Sleep(100);
        if (!QueryServiceStatus(service, &status))
            return false;
        uint64_t now = steadyClockMilliseconds();
        if (status.dwCheckPoint != checkPoint) {
            checkPoint = status.dwCheckPoint;
            progress = now;
        } else if (now - progress > static_cast<uint64_t>(status.dwWaitHint) + 1000) {
            break;
        }
    }
    return true;
}

// An 8-bit text as UTF-16, converted as CreateServiceA converts it; 'count' counts the
// terminators too, so a list of names keeps every one of them.
bool widen(const char* text, int32_t count, WideTextBuffer& wide)
{
    assignFromNarrow(wide, text, count);
    return wide.length > 0;
}

wchar_t* wideChars(WideTextBuffer& wide) { return reinterpret_cast<wchar_t*>(wide.chars); }

// The length of a list of zero-terminated names that ends with an empty one, terminators included.
int32_t nameListLength(const char* names)
{
    const char* at = names;
    while (*at != 0)
        at += strlen(at) + 1;
    return static_cast<int32_t>(at - names) + 1;
}

} // namespace

RegistrationResult registerService(const ServiceRegistration& registration, uint32_t& refusedExtras)
{
    refusedExtras = 0;
    OSVERSIONINFOA version;
    ZeroMemory(&version, sizeof version);
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExA(&version) || version.dwPlatformId != VER_PLATFORM_WIN32_NT)
        return RegistrationResult{RegistrationUnsupported, TextBuffer()};
    // No path is what a path too long for the module-name buffer gives: registering it would
    // leave a service that can never start.
    if (registration.executable == nullptr || registration.executable[0] == 0)
        return RegistrationResult{RegistrationFailed, TextBuffer()};
    ServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE));
    if (!traceRefusal(manager.valid(), "OpenSCManager"))
        return RegistrationResult{RegistrationFailed, lastSystemErrorText()};
    // Quoted, so that a path with spaces cannot be read as a shorter program plus arguments.
    TextBuffer binaryPath("\"");
    if (!binaryPath.Append(TextView(registration.executable)) || !binaryPath.Append(TextView("\"")))
        return RegistrationResult{RegistrationFailed, systemErrorText(ERROR_NOT_ENOUGH_MEMORY)};
    // The wide call with the texts converted from the ANSI code page is what CreateServiceA
    // does; made here, because Wine's CreateServiceA keeps only the first dependency.
    TextBuffer startName;
    if (!startNameFor(registration, startName))
        return RegistrationResult{RegistrationFailed, systemErrorText(ERROR_NOT_ENOUGH_MEMORY)};
    WideTextBuffer name, displayName, path, dependencies, account, password;
    bool withPassword = registration.password != nullptr;
    bool converted = widen(registration.name, -1, name) && widen(registration.displayName, -1, displayName) &&
                     widen(binaryPath.CStr(), -1, path) &&
                     widen(registration.dependencies, nameListLength(registration.dependencies), dependencies) &&
                     widen(startName.CStr(), -1, account) &&
                     (!withPassword || widen(registration.password, -1, password));
    ServiceHandle service;
    if (converted)
        service.reset(CreateServiceW(
            manager.get(), wideChars(name), wideChars(displayName), SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
            registration.automatic || registration.delayed ? SERVICE_AUTO_START : SERVICE_DEMAND_START,
            SERVICE_ERROR_IGNORE, wideChars(path), nullptr, nullptr, wideChars(dependencies), wideChars(account),
            withPassword ? wideChars(password) : nullptr));
    // The manager's reason, taken before anything else can change it.
    TextBuffer refusal = service.valid() ? TextBuffer() : lastSystemErrorText();
    wipe(password);
    if (!converted)
        return RegistrationResult{RegistrationFailed, TextBuffer()};
    if (!traceRefusal(service.valid(), "CreateService"))
        return RegistrationResult{RegistrationFailed, std::move(refusal)};
    ServiceConfigChanger changer;
    if (version.dwMajorVersion >= 5) {
        SERVICE_DESCRIPTIONA description;
        description.lpDescription = const_cast<char*>(registration.description);
        changer.apply(service.get(), SERVICE_CONFIG_DESCRIPTION, &description, "description");
    }
    refusedExtras = applyExtras(changer, service.get(), registration);
    if (registerEventSource(registration.name, registration.executable) == EventSourceTaken)
        refusedExtras |= RegistrationExtraEventSource;
    // At shutdown the manager waits this long for the stop: the stop timeout for onStop and as
    // long again for System.exit, with room to spare, as a manual stop has.
    if (version.dwMajorVersion >= 6) {
        SERVICE_PRESHUTDOWN_INFO preshutdown;
        preshutdown.dwPreshutdownTimeout = (2 * registration.stopTimeoutSeconds + 10) * 1000;
        changer.apply(service.get(), SERVICE_CONFIG_PRESHUTDOWN_INFO, &preshutdown, "preshutdown timeout");
    }
    return RegistrationResult{Registered, TextBuffer()};
}

SystemResult unregisterService(const char* name, const char* executable)
{
    ServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE));
    if (!traceRefusal(manager.valid(), "OpenSCManager"))
        return lastSystemFailure();
    ServiceHandle service(OpenServiceA(manager.get(), name, SERVICE_ALL_ACCESS));
    if (!traceRefusal(service.valid(), "OpenService") || !traceRefusal(DeleteService(service.get()), "DeleteService"))
        return lastSystemFailure();
    unregisterEventSource(name, executable);
    return SystemResult();
}

void reportServiceEvent(const char* name, const char* text)
{
    HANDLE source = RegisterEventSourceA(nullptr, name);
    if (source == nullptr)
        return;
    const char* strings[] = {text};
    ReportEventA(source, EVENTLOG_ERROR_TYPE, 0, MessageEventLogText, nullptr, 1, 0, strings, nullptr);
    DeregisterEventSource(source);
}

DispatcherOutcome runServiceControlDispatcher(const char* name, ServiceMainFunction serviceMain,
                                              ServiceControlFunction control)
{
    theServiceMain = serviceMain;
    theControl = control;
    SERVICE_TABLE_ENTRYA table[2];
    table[0].lpServiceName = const_cast<char*>(name);
    table[0].lpServiceProc = serviceMainEntry;
    table[1].lpServiceName = nullptr;
    table[1].lpServiceProc = nullptr;
    theServiceMainEnded.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    // The dispatcher's own word for a process that the service manager did not start.
    if (!StartServiceCtrlDispatcherA(table))
        return GetLastError() == ERROR_FAILED_SERVICE_CONTROLLER_CONNECT ? DispatcherNotStartedByManager
                                                                         : DispatcherFailed;
    if (theServiceMainStarted.load() && theServiceMainEnded.valid())
        WaitForSingleObject(theServiceMainEnded.get(), INFINITE);
    return DispatcherServed;
}

ServiceStatusHandle registerServiceControlHandler(const char* name, ServiceControlFunction control)
{
    theControl = control;
    // The extended handler (Windows 2000 on, so looked up) is the one the preshutdown control is
    // documented for.
    typedef SERVICE_STATUS_HANDLE(WINAPI * RegisterExtended)(LPCSTR, LPHANDLER_FUNCTION_EX, LPVOID);
    RegisterExtended registerExtended =
        loadedSystemFunction<RegisterExtended>("advapi32.dll", "RegisterServiceCtrlHandlerExA");
    if (registerExtended != nullptr)
        return reinterpret_cast<ServiceStatusHandle>(registerExtended(name, extendedControlEntry, nullptr));
    return reinterpret_cast<ServiceStatusHandle>(RegisterServiceCtrlHandlerA(name, controlEntry));
}

void reportServiceStatus(ServiceStatusHandle handle, const ServiceStatus& status)
{
    if (handle == nullptr)
        return;
    SERVICE_STATUS record;
    record.dwServiceType = status.serviceType;
    record.dwCurrentState = status.currentState;
    // The system's shutdown is a stop too, and waits for one under way; a stopped service
    // needs no notice.
    record.dwControlsAccepted = status.controlsAccepted;
    if ((status.controlsAccepted & ServiceAcceptStop) != 0 && status.currentState != ServiceStopped)
        record.dwControlsAccepted |= shutdownNotice();
    record.dwWin32ExitCode = status.win32ExitCode;
    record.dwServiceSpecificExitCode = status.serviceSpecificExitCode;
    record.dwCheckPoint = status.checkPoint;
    record.dwWaitHint = status.waitHint;
    SetServiceStatus(reinterpret_cast<SERVICE_STATUS_HANDLE>(handle), &record);
}

void endProcessNow(int status)
{
    fflush(stdout);
    fflush(stderr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
}

void lockServiceState() { EnterCriticalSection(&theStateLock.section); }

void unlockServiceState() { LeaveCriticalSection(&theStateLock.section); }

void waitForServiceStateChange(int32_t milliseconds)
{
    // Reset while the lock is held, so a notification after it is seen. A second waiter's reset
    // can still swallow one meant for a first that has left the lock but not begun to wait, so
    // no wait lasts longer than a short while: waiters check their condition anew each time,
    // and waking for no reason is allowed.
    const DWORD longestWait = 100;
    DWORD wait = milliseconds < 0 || static_cast<DWORD>(milliseconds) > longestWait ? longestWait
                                                                                    : static_cast<DWORD>(milliseconds);
    ResetEvent(theStateLock.changed);
    LeaveCriticalSection(&theStateLock.section);
    WaitForSingleObject(theStateLock.changed, wait);
    EnterCriticalSection(&theStateLock.section);
}

void notifyServiceStateChange() { SetEvent(theStateLock.changed); }

const char* serviceVmOption() { return nullptr; }

bool accountTakesPassword(const char* account)
{
    if (account == nullptr || account[0] == 0 || equalsIgnoringCase(account, virtualAccountName) ||
        inDomain(account, "NT AUTHORITY\\") || inDomain(account, virtualAccountDomain))
        return false;
    for (const SystemAccount& entry : systemAccounts) {
        if (equalsIgnoringCase(account, entry.name))
            return false;
    }
    return true;
}

ServiceRequestOutcome requestService(const char* name, ServiceRequest request, int count, char** args, uint32_t& state)
{
    ServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager.valid())
        return RequestFailed;
    ServiceHandle service(OpenServiceA(manager.get(), name, accessFor(request)));
    if (!service.valid())
        return GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST ? RequestNotInstalled : RequestFailed;
    SERVICE_STATUS status;
    ZeroMemory(&status, sizeof status);
    switch (request) {
    case RequestStart:
        if (!StartServiceA(service.get(), static_cast<DWORD>(count), const_cast<const char**>(args)))
            return failureOutcome();
        if (!queryAfterStart(service.get(), status))
            return RequestFailed;
        break;
    case RequestPause:
    case RequestContinue:
        if (!ControlService(service.get(), controlFor(request), &status))
            return failureOutcome();
        break;
    case RequestStop:
        if (!ControlService(service.get(), SERVICE_CONTROL_STOP, &status)) {
            // The service reports the stop and then ends its process, which can come before
            // the manager has passed the answer back: a stopped service did what was asked.
            ServiceRequestOutcome failure = failureOutcome();
            if (!QueryServiceStatus(service.get(), &status) || status.dwCurrentState != SERVICE_STOPPED ||
                failure == RequestNotAccepted)
                return failure;
        }
        if (!waitWhileStopping(service.get(), status))
            return RequestFailed;
        break;
    case RequestStatus:
        if (!QueryServiceStatus(service.get(), &status))
            return RequestFailed;
        break;
    }
    state = status.dwCurrentState;
    return RequestDone;
}
