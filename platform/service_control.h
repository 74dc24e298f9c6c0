// The service manager as the launcher sees it: registrations, a service's own connection, requests to a service.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stdint.h>

#include "platform/system_error.h"

// A service's reported status, field for field the record the Windows service manager keeps.
struct ServiceStatus {
    uint32_t serviceType;
    uint32_t currentState;
    uint32_t controlsAccepted;
    uint32_t win32ExitCode;
    uint32_t serviceSpecificExitCode;
    uint32_t checkPoint;
    uint32_t waitHint;
};

// The values are the Windows service manager's, on every platform.
enum : uint32_t { ServiceOwnProcess = 0x10 };
enum : uint32_t {
    ServiceStopped = 1,
    ServiceStartPending = 2,
    ServiceStopPending = 3,
    ServiceRunning = 4,
    ServiceContinuePending = 5,
    ServicePausePending = 6,
    ServicePaused = 7,
};
enum : uint32_t { ServiceAcceptStop = 1, ServiceAcceptPauseContinue = 2 };
enum : uint32_t {
    ServiceControlStop = 1,
    ServiceControlPause = 2,
    ServiceControlContinue = 3,
    ServiceControlInterrogate = 4,
    ServiceControlShutdown = 5,
    // Sent at system shutdown, before the shutdown control, to the services that accept it.
    ServiceControlPreshutdown = 15,
};
// The exit code that says the service's own code in serviceSpecificExitCode tells why it stopped.
const uint32_t ServiceSpecificError = 1066;

// ---- Registration ----

struct ServiceRegistration {
    const char* executable;
    const char* name;
    const char* displayName;
    const char* description;
    // Zero-terminated names followed by an empty one.
    const char* dependencies;
    bool automatic;
    // Automatic start once the system's other automatic services have started.
    bool delayed;
    // Restarts after 10, 30 and 60 seconds when the service fails, counted anew after a day.
    bool restartOnFailure;
    // Linux: the unit's sandbox settings, which keep the service's writes to its working folder and cache.
    bool hardened;
    // The folder the program runs in when the settings name one, else empty: the sandbox keeps it
    // writable, and no other folder but the service's cache.
    const char* workingFolder;
    // How long the service's onStop may take; System.exit gets as long again before the
    // process ends itself, and a manager that kills slow stops should wait for all of that.
    uint32_t stopTimeoutSeconds;
    // The account the service runs as, as the package or /install names it; empty for the
    // system's own. What each name means is the platform's.
    const char* account;
    // The password of a user account (see accountTakesPassword), else null. Handed to the
    // service manager and nowhere else.
    const char* password;
};

// The account names every platform takes: the system's own account (the default), and an
// account made for the service alone.
const char* const systemAccountName = "LocalSystem";
const char* const virtualAccountName = "virtual";

// True when 'account' is a user account of its own, which the service manager can only run
// the service as with its password.
bool accountTakesPassword(const char* account);

// RegistrationUnsafeFolder: the service manager's folder may be changed by another account (Linux).
// RegistrationValueRefused: a value of the registration cannot be written where the service
// manager keeps it so that it reads back that value (Linux: the unit file).
enum RegistrationOutcome {
    Registered,
    RegistrationUnsupported,
    RegistrationFailed,
    RegistrationUnsafeFolder,
    RegistrationValueRefused,
};

// A registration's outcome and, when it failed, the system's reason (empty when it gave none);
// for RegistrationValueRefused the setting, the value and why it was refused.
struct [[nodiscard]] RegistrationResult {
    RegistrationOutcome outcome;
    TextBuffer reason;
};

// What a registration asks beyond the service itself; the service manager may refuse these
// and the registration still stands.
enum : uint32_t {
    RegistrationExtraRestart = 1,
    RegistrationExtraNonCrashFailures = 2,
    RegistrationExtraDelayedStart = 4,
    // Windows: an event source of the service's name that another made, left as it was.
    RegistrationExtraEventSource = 8,
};

// Registers the executable, by its quoted path and without arguments, as a service that
// runs in its own process, and on Windows as the source of the service's events with its own
// message table, unless another made a source of that name. An existing registration of the
// name is left as it is: failure.
// 'refusedExtras' receives the RegistrationExtra... bits the manager would not set.
RegistrationResult registerService(const ServiceRegistration& registration, uint32_t& refusedExtras);
// Removes the registration of 'name', and its event source when 'executable' made it; fails when
// there is no registration or it cannot be removed.
SystemResult unregisterService(const char* name, const char* executable);

// ---- The system's log ----

// Writes one error event of the service 'name' with 'text' as its message into the log where
// the system's administrators look for a service's failures (Windows: the Application event
// log, with the source that the registration made); nothing where the service's output is that
// log already (systemd's journal).
void reportServiceEvent(const char* name, const char* text);

// ---- The service's own connection, in the process the service manager started ----

typedef void (*ServiceMainFunction)(int count, char** args);
typedef void (*ServiceControlFunction)(uint32_t control);
typedef void* ServiceStatusHandle;

// How the dispatcher ended: it served the service, it found no service manager that started
// this process, or it could not be had for another reason.
enum DispatcherOutcome { DispatcherServed, DispatcherNotStartedByManager, DispatcherFailed };

// Hands the calling thread to the service manager: 'serviceMain' runs on a thread of its own
// and every control reaches 'control' on the calling thread. Returns once the service has
// stopped and its service main has returned, or at once when the service manager did not
// start this process.
DispatcherOutcome runServiceControlDispatcher(const char* name, ServiceMainFunction serviceMain,
                                              ServiceControlFunction control);
// Called first in the service main; null when the connection cannot be had.
ServiceStatusHandle registerServiceControlHandler(const char* name, ServiceControlFunction control);
void reportServiceStatus(ServiceStatusHandle handle, const ServiceStatus& status);

// Ends the process at once with 'status', without running anything more of it: the last resort
// of a stop that the program does not let finish.
void endProcessNow(int status);

// The one lock of the service's state, and the one condition its threads wait on for a change.
void lockServiceState();
void unlockServiceState();
// Called with the lock held: releases it, waits until notified or until 'milliseconds' have
// passed (without end when negative), and takes the lock again. Waiters check their condition
// anew after each wait.
void waitForServiceStateChange(int32_t milliseconds);
void notifyServiceStateChange();

// A VM option service mode needs so that the Java runtime leaves the service's signals to the
// launcher, or null where there is none.
const char* serviceVmOption();

// ---- Requests to an installed service, from a console ----

enum ServiceRequest { RequestStart, RequestPause, RequestContinue, RequestStop, RequestStatus };
enum ServiceRequestOutcome { RequestDone, RequestNotInstalled, RequestNotAccepted, RequestFailed };

// Sends the request ('count' start parameters with RequestStart) and, when it was carried
// out, leaves the service's state (a Service... state value) in 'state'.
ServiceRequestOutcome requestService(const char* name, ServiceRequest request, int count, char** args, uint32_t& state);
