// The service's state machine: what each control does, when Java may be called, what the manager is told.
// SPDX-License-Identifier: Apache-2.0
//
// States, as the manager sees them, and what moves between them:
//
//   running      --pause, onPause true--------------> paused
//   paused       --continue, onContinue true--------> running
//   running, paused --the program's own 4 or 7------> that state (while its handler can pause)
//   running, paused --stop, (pre)shutdown-----------> stop pending: onStop, then System.exit(0)
//   running, paused --the program's last thread ends-> VM gone (still shown running or paused)
//   VM gone      --stop, (pre)shutdown--------------> stop pending, with no Java call
//   any          --the process ends (exit hook,
//                  or the VM destroyed)-------------> stopped, with the exit status
//
// Every other control in a state is ignored. Controls come one at a time on the dispatcher's
// thread, so each is handled once and in order. Nothing reaches Java once the stop has begun or
// the VM is going: every call into Java is counted under the lock, and the VM goes only when no
// call is left, so a control can never attach to a VM that is being destroyed.
// No JNI call is made with the lock held: the runtime's exit hook takes the lock while every
// Java thread is stopped for good, and must not wait for one of them.
#include "service/service_state.h"

#include "config/setting_values.h"
#include "platform/messages.h"
#include "platform/threads.h"
#include "platform/trace.h"
#include "service/service_events.h"
#include "vm/main_class.h"

namespace {

enum class Phase { Running, Paused, StopPending, VmGone, Stopped };

// A registered handler: the program's object, held by a JNI global reference, and its methods.
struct Handler {
    jobject object;
    jmethodID onPause;
    jmethodID onContinue;
    jmethodID onStop;
};

// One share in a registered handler: the state holds one while the handler is registered, and
// each control that calls into it holds another, so that a new registration cannot delete it
// under a running call. Shares are counted under the state lock, so they are only made and let
// go with the lock held; the global reference is deleted by the destructor of the last share
// let go, which runs outside the lock (no JNI call is made under it) and before its thread
// detaches, through that thread's environment. A share never let go keeps its handler, as the
// state's does when the process ends.
class HandlerShare {
public:
    HandlerShare() = default;
    // Outside the lock: the first share in a handler just made, whose global reference it now owns.
    explicit HandlerShare(const Handler& made) : shared(new Shared{made, 1}) {}
    HandlerShare(const HandlerShare&) = delete;
    HandlerShare& operator=(const HandlerShare&) = delete;
    // Moving swaps, so that no move ever deletes: only a destructor does, outside the lock.
    HandlerShare(HandlerShare&& other) noexcept { swap(other); }
    HandlerShare& operator=(HandlerShare&& other) noexcept
    {
        swap(other);
        return *this;
    }
    ~HandlerShare()
    {
        if (unshared == nullptr)
            return;
        // Without an environment the reference cannot be deleted; it goes with the VM.
        if (deleteThrough != nullptr)
            deleteThrough->DeleteGlobalRef(unshared->handler.object);
        delete unshared;
    }

    // With the lock held: another share in the same handler, or none when there is none.
    HandlerShare another() const
    {
        HandlerShare made;
        if (shared != nullptr) {
            ++shared->shares;
            made.shared = shared;
        }
        return made;
    }

    // With the lock held: gives this share up. When it was the last, the destructor deletes the
    // handler through 'env' (null when the thread has none).
    void letGo(JNIEnv* env)
    {
        if (shared != nullptr && --shared->shares == 0) {
            unshared = shared;
            deleteThrough = env;
        }
        shared = nullptr;
    }

    // Null when there is no handler.
    const Handler* get() const { return shared == nullptr ? nullptr : &shared->handler; }

private:
    struct Shared {
        Handler handler;
        int shares;
    };

    void swap(HandlerShare& other)
    {
        Shared* otherShared = other.shared;
        Shared* otherUnshared = other.unshared;
        JNIEnv* otherDeleteThrough = other.deleteThrough;
        other.shared = shared;
        other.unshared = unshared;
        other.deleteThrough = deleteThrough;
        shared = otherShared;
        unshared = otherUnshared;
        deleteThrough = otherDeleteThrough;
    }

    Shared* shared = nullptr;
    // Set once the last share is let go: the destructor deletes it.
    Shared* unshared = nullptr;
    JNIEnv* deleteThrough = nullptr;
};

// How long the manager is told to wait between check points while the stop runs.
const uint32_t stopWaitHintMilliseconds = 3000;
// The process's status when it has to end itself because the program would not.
const int forcedEndStatus = 1;

struct ServiceState {
    Phase phase = Phase::Running;
    ServiceStatus status = {ServiceOwnProcess, ServiceRunning, ServiceAcceptStop, 0, 0, 0, 0};
    ServiceStatusHandle handle = nullptr;
    // Set while controls may call into Java.
    JavaVM* vm = nullptr;
    // Threads that are calling into Java, or are about to.
    int javaCalls = 0;
    HandlerShare handler;
    bool canPause = false;
    uint32_t stopTimeoutMilliseconds = defaultStopTimeoutSeconds * 1000u;
    uint64_t stopBegunAt = 0;
    bool onStopDone = false;
    // When System.exit was called for the stop; 0 before.
    uint64_t exitCalledAt = 0;
    int exitStatus = 0;
};

ServiceState theState;

class StateLock {
public:
    StateLock() { lockServiceState(); }
    ~StateLock() { unlockServiceState(); }
    StateLock(const StateLock&) = delete;
    StateLock& operator=(const StateLock&) = delete;
};

// ---- With the lock held ----

void report() { reportServiceStatus(theState.handle, theState.status); }

bool runningOrPaused() { return theState.phase == Phase::Running || theState.phase == Phase::Paused; }

void enter(Phase phase)
{
    theState.phase = phase;
    switch (phase) {
    case Phase::Running: theState.status.currentState = ServiceRunning; break;
    case Phase::Paused: theState.status.currentState = ServicePaused; break;
    case Phase::StopPending: theState.status.currentState = ServiceStopPending; break;
    case Phase::Stopped:
        theState.status.currentState = ServiceStopped;
        theState.status.checkPoint = 0;
        theState.status.waitHint = 0;
        break;
    case Phase::VmGone: break;
    }
    notifyServiceStateChange();
}

void stopWith(int exitStatus)
{
    theState.exitStatus = exitStatus;
    // A non-zero status travels as the service's own code, so recovery actions see it.
    theState.status.win32ExitCode = exitStatus == 0 ? 0 : ServiceSpecificError;
    theState.status.serviceSpecificExitCode = static_cast<uint32_t>(exitStatus);
    enter(Phase::Stopped);
    report();
}

void endJavaCall()
{
    --theState.javaCalls;
    notifyServiceStateChange();
}

// ---- Outside the lock ----

JNIEnv* attach(JavaVM* vm)
{
    JNIEnv* env = nullptr;
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK)
        return nullptr;
    return env;
}

// Ends the program after a stop: System.exit(0) ends the process inside the call.
void exitProgram(JNIEnv* env)
{
    callSystemExit(env, 0);
    clearPendingException(env, false);
}

// The stop's own thread: onStop, then System.exit(0) unless the timeout has called it already.
void stopThread()
{
    JavaVM* vm;
    JNIEnv* env;
    bool callExit;
    {
        HandlerShare handler;
        {
            StateLock lock;
            vm = theState.vm;
            handler = theState.handler.another();
        }
        env = attach(vm);
        const Handler* called = handler.get();
        if (env != nullptr && called != nullptr && called->onStop != nullptr) {
            env->CallBooleanMethod(called->object, called->onStop);
            clearPendingException(env, true);
        }
        StateLock lock;
        theState.onStopDone = true;
        callExit = theState.exitCalledAt == 0 && env != nullptr;
        if (callExit)
            theState.exitCalledAt = steadyClockMilliseconds();
        handler.letGo(env);
        notifyServiceStateChange();
    }
    if (callExit)
        exitProgram(env);
    if (env != nullptr)
        vm->DetachCurrentThread();
    StateLock lock;
    endJavaCall();
}

// Started when onStop has not returned in time.
void timedOutExitThread()
{
    JavaVM* vm;
    {
        StateLock lock;
        vm = theState.vm;
    }
    JNIEnv* env = attach(vm);
    if (env != nullptr) {
        exitProgram(env);
        vm->DetachCurrentThread();
    }
    StateLock lock;
    endJavaCall();
}

// With the lock held: waits until 'done' or 'deadline', telling the manager once a second
// that the stop goes on.
template <typename Done>
void waitWhileStopping(uint64_t deadline, Done done)
{
    uint64_t nextCheckPoint = steadyClockMilliseconds() + 1000;
    for (;;) {
        if (done())
            return;
        uint64_t now = steadyClockMilliseconds();
        if (now >= deadline)
            return;
        if (now >= nextCheckPoint) {
            if (theState.phase == Phase::StopPending) {
                ++theState.status.checkPoint;
                report();
            }
            nextCheckPoint = now + 1000;
        }
        uint64_t until = deadline < nextCheckPoint ? deadline : nextCheckPoint;
        waitForServiceStateChange(static_cast<int32_t>(until - now));
    }
}

// Watches a stop: after the timeout System.exit(0) in place of the stuck onStop; after as long
// again, when the process still runs, it ends itself as a failure.
void stopWatchThread()
{
    StateLock lock;
    uint64_t timeout = theState.stopTimeoutMilliseconds;
    waitWhileStopping(theState.stopBegunAt + timeout, [] { return theState.onStopDone; });
    if (theState.exitCalledAt == 0 && theState.vm != nullptr && theState.phase == Phase::StopPending) {
        theState.exitCalledAt = steadyClockMilliseconds();
        ++theState.javaCalls;
        if (!startDetachedThread(timedOutExitThread))
            endJavaCall();
    }
    uint64_t exitFrom = theState.exitCalledAt != 0 ? theState.exitCalledAt : theState.stopBegunAt + timeout;
    waitWhileStopping(exitFrom + timeout, [] { return theState.phase == Phase::Stopped; });
    if (theState.phase == Phase::Stopped)
        return;
    stopWith(forcedEndStatus);
    reportServiceFailure(MessageServiceStopForcedEvent, forcedEndStatus, "");
    endProcessNow(forcedEndStatus);
}

// With the lock held.
void beginStop()
{
    if (!runningOrPaused() && theState.phase != Phase::VmGone)
        return;
    theState.stopBegunAt = steadyClockMilliseconds();
    enter(Phase::StopPending);
    theState.status.checkPoint = 1;
    theState.status.waitHint = stopWaitHintMilliseconds;
    report();
    // Without a VM (not yet there, or going) no Java is called: the service main ends the
    // program as soon as the VM exists, or the VM's end is the program's.
    theState.onStopDone = theState.vm == nullptr;
    if (theState.vm != nullptr) {
        ++theState.javaCalls;
        if (!startDetachedThread(stopThread)) {
            theState.onStopDone = true;
            endJavaCall();
        }
    }
    // Without its watch the stop still runs; only a program that never ends is then not ended
    // for it, which the trace tells.
    if (!startDetachedThread(stopWatchThread))
        trace("service", "stop", "no thread to watch the stop timeout");
}

// Pause (true) or continue (false): the handler's answer decides, when there is one to ask.
void askHandler(bool pause)
{
    Phase from = pause ? Phase::Running : Phase::Paused;
    Phase to = pause ? Phase::Paused : Phase::Running;
    JavaVM* vm;
    JNIEnv* env;
    {
        HandlerShare handler;
        jmethodID method;
        {
            StateLock lock;
            if (!runningOrPaused())
                return;
            if (theState.phase != from) {
                report();
                return;
            }
            const Handler* registered = theState.handler.get();
            method = registered == nullptr ? nullptr : (pause ? registered->onPause : registered->onContinue);
            vm = theState.vm;
            if (method == nullptr || vm == nullptr) {
                // Nobody to ask: the request stands.
                enter(to);
                report();
                return;
            }
            handler = theState.handler.another();
            ++theState.javaCalls;
        }
        env = attach(vm);
        // Without an environment there is nobody to ask either.
        bool granted = true;
        if (env != nullptr) {
            granted = env->CallBooleanMethod(handler.get()->object, method) != JNI_FALSE;
            if (clearPendingException(env, true))
                granted = false;
        }
        StateLock lock;
        handler.letGo(env);
        // A stop that began meanwhile stands: the answer changes nothing then.
        if (theState.phase == from) {
            if (granted)
                enter(to);
            report();
        }
    }
    if (env != nullptr)
        vm->DetachCurrentThread();
    StateLock lock;
    endJavaCall();
}

} // namespace

void serviceStarting(ServiceStatusHandle handle, uint32_t stopTimeoutSeconds)
{
    StateLock lock;
    theState.handle = handle;
    theState.stopTimeoutMilliseconds = stopTimeoutSeconds * 1000u;
    if (theState.phase == Phase::Running)
        report();
}

bool serviceVmCreated(JavaVM* vm)
{
    StateLock lock;
    if (theState.phase != Phase::Running && theState.phase != Phase::Paused) {
        theState.exitCalledAt = steadyClockMilliseconds();
        return false;
    }
    theState.vm = vm;
    return true;
}

void serviceVmGoing()
{
    StateLock lock;
    while (theState.javaCalls > 0)
        waitForServiceStateChange(-1);
    theState.vm = nullptr;
    if (runningOrPaused())
        enter(Phase::VmGone);
}

void serviceEnded(int exitStatus)
{
    StateLock lock;
    if (theState.phase != Phase::Stopped)
        stopWith(exitStatus);
}

int serviceExitStatus()
{
    StateLock lock;
    return theState.exitStatus;
}

void JNICALL serviceVmExiting(jint status)
{
    StateLock lock;
    if (theState.phase != Phase::Stopped)
        stopWith(status);
}

void serviceControl(uint32_t control)
{
    switch (control) {
    case ServiceControlStop:
    case ServiceControlShutdown:
    case ServiceControlPreshutdown: {
        StateLock lock;
        beginStop();
        return;
    }
    case ServiceControlPause: askHandler(true); return;
    case ServiceControlContinue: askHandler(false); return;
    default: {
        StateLock lock;
        report();
        return;
    }
    }
}

void serviceRegisterHandler(JNIEnv* env, jobject handler)
{
    HandlerShare registered;
    bool asked = false;
    bool canPause = false;
    if (handler != nullptr) {
        jclass handlerClass = env->GetObjectClass(handler);
        if (handlerClass != nullptr) {
            asked = true;
            jmethodID canPauseMethod = env->GetMethodID(handlerClass, "canPause", "()Z");
            canPause = canPauseMethod != nullptr && env->CallBooleanMethod(handler, canPauseMethod) == JNI_TRUE;
            // When canPause threw, the registration stays undone and the exception reaches the caller.
            if (env->ExceptionCheck()) {
                canPause = false;
            } else {
                Handler made;
                made.onPause = env->GetMethodID(handlerClass, "onPause", "()Z");
                made.onContinue = env->GetMethodID(handlerClass, "onContinue", "()Z");
                made.onStop = env->GetMethodID(handlerClass, "onStop", "()Z");
                made.object = env->NewGlobalRef(handler);
                if (made.object != nullptr)
                    registered = HandlerShare(made);
            }
            env->DeleteLocalRef(handlerClass);
        }
    }
    // Declared before the lock, so that its destructor deletes it after the lock is let go.
    HandlerShare previous;
    {
        StateLock lock;
        previous = static_cast<HandlerShare&&>(theState.handler);
        theState.handler = static_cast<HandlerShare&&>(registered);
        // A control still calling it holds a share of its own, and deletes it when done.
        previous.letGo(env);
        // Withdrawing keeps the last answer, so the program's own reports still pass.
        if (asked)
            theState.canPause = canPause;
        if (theState.handler.get() != nullptr && theState.canPause)
            theState.status.controlsAccepted |= ServiceAcceptPauseContinue;
        else
            theState.status.controlsAccepted &= ~static_cast<uint32_t>(ServiceAcceptPauseContinue);
        if (runningOrPaused())
            report();
    }
}

void serviceReportFromProgram(jint status)
{
    StateLock lock;
    if (!theState.canPause || !runningOrPaused())
        return;
    if (status == static_cast<jint>(ServicePaused))
        enter(Phase::Paused);
    else if (status == static_cast<jint>(ServiceRunning))
        enter(Phase::Running);
    else
        return;
    report();
}
