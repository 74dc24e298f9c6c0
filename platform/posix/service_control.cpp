// The service manager on Linux: systemd unit files, notify datagrams, and signals as controls.
// SPDX-License-Identifier: Apache-2.0
#include "platform/service_control.h"

#include <errno.h>
#include <stddef.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <utility>

#include "platform/posix/descriptor.h"
#include "platform/posix/folder_chain.h"
#include "platform/posix/new_file.h"
#include "platform/posix/resolved_path.h"
#include "platform/posix/systemd_unit.h"
#include "text/text_buffer.h"

namespace {

const char* const wantsFolderName = "multi-user.target.wants";

const char* unitFolder()
{
    const char* chosen = getenv("WYR_SYSTEMD_DIR");
    return chosen != nullptr && chosen[0] != 0 ? chosen : "/etc/systemd/system";
}

// The service's own name, which becomes "<name>.service": systemd's characters only (so nothing
// can leave the unit folder), no hidden file, no template that needs an instance to run, and
// short enough for systemd's limit of 255 characters a unit name. /install takes fewer still
// (usableServiceName); this guards the unit folder for every request.
bool usableUnitName(const char* name)
{
    if (name == nullptr || name[0] == 0 || name[0] == '.' || name[0] == '@')
        return false;
    size_t length = strlen(name);
    if (length > 255 - strlen(".service") || name[length - 1] == '@')
        return false;
    return onlyUnitNameCharacters(name, "");
}

// The unit path and the wants link path are appended to an empty 'path'; false when it cannot
// be stored.
bool unitPath(const char* name, TextBuffer& path) { return AppendTexts(path, unitFolder(), "/", name, ".service"); }

bool wantsLinkPath(const char* name, TextBuffer& path)
{
    return AppendTexts(path, unitFolder(), "/", wantsFolderName, "/", name, ".service");
}

// The unit folder, opened from the root with every folder on the way checked. Whoever else may
// write it could replace the unit, or put a link where the wants folder goes.
RegistrationResult openUnitFolder(Descriptor& folder)
{
    ResolvedPath resolved = resolvePath(unitFolder());
    if (!resolved.valid())
        return RegistrationResult{RegistrationFailed, lastSystemErrorText()};
    const char* problem = openFolderChain(resolved.get(), folder);
    struct stat status;
    if (problem != nullptr || fstat(folder.get(), &status) != 0 || entryStatusProblem(status, false) != nullptr)
        return RegistrationResult{RegistrationUnsafeFolder, TextBuffer()};
    return RegistrationResult{Registered, TextBuffer()};
}

// The wants link, made in the wants folder below 'units' (made when missing) without following
// a link in its place.
bool linkWantedUnit(int units, const char* name)
{
    if (mkdirat(units, wantsFolderName, 0755) != 0 && errno != EEXIST)
        return false;
    Descriptor wants(openFolderAt(units, wantsFolderName));
    if (!wants.valid())
        return false;
    // Relative to the link's own folder, so that it finds the unit wherever the unit folder was
    // named from and wherever it is moved.
    TextBuffer target;
    TextBuffer link;
    if (!AppendTexts(target, "../", name, ".service") || !AppendTexts(link, name, ".service")) {
        errno = ENOMEM;
        return false;
    }
    return symlinkat(target.CStr(), wants.get(), link.CStr()) == 0;
}

// ---- Notify datagrams ----

void sendNotification(const char* message)
{
    const char* socketName = getenv("NOTIFY_SOCKET");
    if (socketName == nullptr || (socketName[0] != '/' && socketName[0] != '@'))
        return;
    struct sockaddr_un address;
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    size_t nameLength = strlen(socketName);
    if (nameLength >= sizeof address.sun_path)
        return;
    memcpy(address.sun_path, socketName, nameLength);
    // A leading '@' names a socket in the abstract namespace.
    if (address.sun_path[0] == '@')
        address.sun_path[0] = 0;
    Descriptor socketHandle(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!socketHandle.valid())
        return;
    // Reports go out with the service's state locked: a listener that stops reading must not
    // hold the service, and its end, for longer than a moment. The datagram is lost then.
    struct timeval patience = {1, 0};
    setsockopt(socketHandle.get(), SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    socklen_t addressLength = static_cast<socklen_t>(offsetof(struct sockaddr_un, sun_path) + nameLength);
    sendto(socketHandle.get(), message, strlen(message), MSG_NOSIGNAL, reinterpret_cast<struct sockaddr*>(&address),
           addressLength);
}

// ---- The dispatcher: signals in, controls out ----

struct DispatcherState {
    const char* name;
    ServiceMainFunction serviceMain;
    pthread_t controlThread;
    volatile sig_atomic_t serviceEnded;
};
DispatcherState theDispatcher;
// The controls the service last said it accepts: pause and continue reach it only while it
// accepts them, as the Windows service manager has it.
std::atomic<uint32_t> theAcceptedControls(ServiceAcceptStop);

// The signal the service thread sends the control thread when the service main has returned.
int serviceEndedSignal() { return SIGRTMIN; }

void controlSignals(sigset_t& signals)
{
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTSTP);
    sigaddset(&signals, SIGCONT);
    sigaddset(&signals, serviceEndedSignal());
}

void* serviceThread(void*)
{
    char* args[] = {const_cast<char*>(theDispatcher.name), nullptr};
    theDispatcher.serviceMain(1, args);
    theDispatcher.serviceEnded = 1;
    pthread_kill(theDispatcher.controlThread, serviceEndedSignal());
    return nullptr;
}

uint32_t controlForSignal(int signalNumber)
{
    switch (signalNumber) {
    case SIGTERM:
    case SIGINT: return ServiceControlStop;
    case SIGTSTP: return ServiceControlPause;
    case SIGCONT: return ServiceControlContinue;
    default: return 0;
    }
}

pthread_mutex_t theStateLock = PTHREAD_MUTEX_INITIALIZER;
// Timed waits end by the monotonic clock, as their deadlines are reckoned: by the wall clock a
// clock set back during the stop's wait (a time sync at boot) would hold the stop timeout back.
pthread_cond_t theStateChanged;
pthread_once_t theStateChangedMade = PTHREAD_ONCE_INIT;

void makeStateChanged()
{
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&theStateChanged, &attributes);
    pthread_condattr_destroy(&attributes);
}

pthread_cond_t& stateChanged()
{
    pthread_once(&theStateChangedMade, makeStateChanged);
    return theStateChanged;
}

} // namespace

RegistrationResult registerService(const ServiceRegistration& registration, uint32_t& refusedExtras)
{
    refusedExtras = 0;
    UnitAccount account;
    RefusedUnitValue refused;
    if (!unitValuesUsable(registration, refused)) {
        TextBuffer shown;
        if (!appendRefusedValue(shown, refused))
            shown.Truncate(0);
        return RegistrationResult{RegistrationValueRefused, std::move(shown)};
    }
    // Refused by the launcher itself: the system has no reason to give.
    if (!usableUnitName(registration.name) || !unitAccountFor(registration.account, account))
        return RegistrationResult{RegistrationFailed, TextBuffer()};
    Descriptor units;
    RegistrationResult folder = openUnitFolder(units);
    if (folder.outcome != Registered)
        return folder;
    TextBuffer path;
    TextBuffer unit;
    if (!unitPath(registration.name, path) || !unitText(registration, account, unit))
        return RegistrationResult{RegistrationFailed, systemErrorText(ENOMEM)};
    // An existing unit is someone's registration and stays untouched.
    if (!createFileHolding(path.CStr(), unit, 0644))
        return RegistrationResult{RegistrationFailed, lastSystemErrorText()};
    if ((registration.automatic || registration.delayed) && !linkWantedUnit(units.get(), registration.name)) {
        RegistrationResult failed{RegistrationFailed, lastSystemErrorText()};
        unlink(path.CStr());
        return failed;
    }
    // systemd starts every enabled unit as soon as it can: a delayed start is an automatic one.
    // Said only of a registration that stands.
    if (registration.delayed)
        refusedExtras = RegistrationExtraDelayedStart;
    return RegistrationResult{Registered, TextBuffer()};
}

SystemResult unregisterService(const char* name, const char*)
{
    if (!usableUnitName(name))
        return failureWithoutReason();
    TextBuffer path;
    TextBuffer link;
    if (!unitPath(name, path) || !wantsLinkPath(name, link)) {
        errno = ENOMEM;
        return lastSystemFailure();
    }
    struct stat status;
    if (lstat(path.CStr(), &status) != 0)
        return lastSystemFailure();
    // The link is there only for a unit that starts by itself.
    unlink(link.CStr());
    if (unlink(path.CStr()) != 0)
        return lastSystemFailure();
    return SystemResult();
}

DispatcherOutcome runServiceControlDispatcher(const char* name, ServiceMainFunction serviceMain,
                                              ServiceControlFunction control)
{
    const char* socketName = getenv("NOTIFY_SOCKET");
    if (socketName == nullptr || socketName[0] == 0)
        return DispatcherNotStartedByManager;
    // Blocked before any other thread exists, so that every thread, the Java runtime's too,
    // inherits the mask and the signals can only be taken here.
    sigset_t signals;
    sigset_t previous;
    controlSignals(signals);
    if (pthread_sigmask(SIG_BLOCK, &signals, &previous) != 0)
        return DispatcherFailed;
    theDispatcher.name = name;
    theDispatcher.serviceMain = serviceMain;
    theDispatcher.controlThread = pthread_self();
    theDispatcher.serviceEnded = 0;
    pthread_t service;
    if (pthread_create(&service, nullptr, serviceThread, nullptr) != 0) {
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        return DispatcherFailed;
    }
    while (!theDispatcher.serviceEnded) {
        int received = 0;
        if (sigwait(&signals, &received) != 0)
            continue;
        uint32_t code = controlForSignal(received);
        bool pauseOrContinue = code == ServiceControlPause || code == ServiceControlContinue;
        if (code != 0 && (!pauseOrContinue || (theAcceptedControls.load() & ServiceAcceptPauseContinue) != 0))
            control(code);
    }
    pthread_join(service, nullptr);
    // The signals stay blocked: the process only ends from here, and a stop that comes now,
    // as the service has just stopped by itself, must not kill it with the signal's status.
    return DispatcherServed;
}

ServiceStatusHandle registerServiceControlHandler(const char*, ServiceControlFunction)
{
    // The dispatcher already routes the signals; the handle only has to be distinct from null.
    return &theDispatcher;
}

// Every report becomes a datagram, also one that only changes the accepted controls (a handler's
// registration): it repeats the state, which systemd takes as no change.
void reportServiceStatus(ServiceStatusHandle handle, const ServiceStatus& status)
{
    if (handle == nullptr)
        return;
    theAcceptedControls.store(status.controlsAccepted);
    char message[96];
    switch (status.currentState) {
    case ServiceRunning: snprintf(message, sizeof message, "READY=1\nSTATUS=running"); break;
    case ServicePaused: snprintf(message, sizeof message, "STATUS=paused"); break;
    case ServiceStopPending:
        // systemd has no check points: the stop is told once, when it begins.
        if (status.checkPoint > 1)
            return;
        snprintf(message, sizeof message, "STOPPING=1\nSTATUS=stopping");
        break;
    case ServiceStopped:
        if (status.win32ExitCode == ServiceSpecificError)
            snprintf(message, sizeof message, "STOPPING=1\nERRNO=%u", status.serviceSpecificExitCode);
        else if (status.win32ExitCode != 0)
            snprintf(message, sizeof message, "STOPPING=1\nERRNO=%u", status.win32ExitCode);
        else
            snprintf(message, sizeof message, "STOPPING=1");
        break;
    default: return;
    }
    sendNotification(message);
}

void endProcessNow(int status)
{
    fflush(stdout);
    fflush(stderr);
    _exit(status);
}

void lockServiceState() { pthread_mutex_lock(&theStateLock); }

void unlockServiceState() { pthread_mutex_unlock(&theStateLock); }

void waitForServiceStateChange(int32_t milliseconds)
{
    if (milliseconds < 0) {
        pthread_cond_wait(&stateChanged(), &theStateLock);
        return;
    }
    struct timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += milliseconds / 1000;
    deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    pthread_cond_timedwait(&stateChanged(), &theStateLock, &deadline);
}

void notifyServiceStateChange() { pthread_cond_broadcast(&stateChanged()); }

void reportServiceEvent(const char*, const char*)
{
    // The launcher's messages reach the journal as the service's output.
}

bool accountTakesPassword(const char*)
{
    // systemd starts a service as its user without one.
    return false;
}

const char* serviceVmOption()
{
    // Without it HotSpot unblocks SIGTERM and SIGINT in its own threads and takes them itself.
    return "-Xrs";
}

ServiceRequestOutcome requestService(const char* name, ServiceRequest, int, char**, uint32_t&)
{
    // Only systemctl talks to systemd, and the launcher does not call it: an installed unit
    // is all that can be told.
    if (!usableUnitName(name))
        return RequestNotInstalled;
    TextBuffer path;
    if (!unitPath(name, path))
        return RequestFailed;
    struct stat status;
    return lstat(path.CStr(), &status) == 0 ? RequestFailed : RequestNotInstalled;
}
