// The service's state machine driven from several threads as the service runs it, against a Java VM double, heard through systemd's notify socket.
// SPDX-License-Identifier: Apache-2.0
#include <jni.h>
#include <stdarg.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <spawn.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/service_control.h"
#include "service/service_state.h"
#include "tests/unit/support/test_support.h"

namespace {

// ---- The Java side: a VM, its environment and a registered handler, all recording ----

// Distinct addresses that stand for the handler object, one registered after it, their class,
// System and their methods.
char handlerObject, replacementObject, handlerClass, systemClass;
// The ids are compared only by address in the functions below, and the chars' values are never
// read.
char canPauseId, onPauseId, onContinueId, onStopId, exitId;

// Shared by the VM functions, which get no context but the environment pointer, and by the test.
// 'lock' guards holdNextCall, calledNow, gateOpen and exitCalled, and 'changed' signals them. The
// counters are atomic because controls update them from their own threads.
struct JavaDouble {
    std::mutex lock;
    std::condition_variable changed;
    // What the handler's canPause answers.
    bool canPause = true;
    // What the handler's onPause answers; false keeps the service running.
    bool grantPause = true;
    // onStop takes a while, so that the program's end comes while it runs.
    bool slowOnStop = false;
    std::atomic<int> onPauseCalls{0};
    std::atomic<int> onContinueCalls{0};
    std::atomic<int> onStopCalls{0};
    std::atomic<int> exitCalls{0};
    // Threads attached through the VM and not yet detached.
    std::atomic<int> attachedThreads{0};
    // Set once serviceVmGoing has returned: from then on any call is a fault.
    std::atomic<bool> vmGone{false};
    std::atomic<int> callsAfterVmGone{0};
    // Stays -1 until vmGoes records it; every case expects 0.
    std::atomic<int> attachedWhenVmWent{-1};
    bool exitCalled = false;
    // Set for a case that replaces the handler while a control is inside it: the first onPause
    // or onStop then waits inside the call, as 'calledNow', until the gate opens.
    bool holdNextCall = false;
    jobject calledNow = nullptr;
    bool gateOpen = false;
    std::atomic<int> handlerDeletions{0};
    std::atomic<int> deletedWhileCalled{0};
    std::atomic<int> replacementCalls{0};
};
JavaDouble java;

// Every function of the double calls this first, so any call made after the VM went is counted,
// whichever function it is.
void entered()
{
    if (java.vmGone.load())
        ++java.callsAfterVmGone;
}

// Declared ahead because its body hands out theEnvironment, which is only built further down.
jint JNICALL attachCurrentThread(JavaVM*, void** env, void*);
jint JNICALL detachCurrentThread(JavaVM*)
{
    entered();
    // Balances the count that attachCurrentThread raises; vmGoes reads the balance.
    --java.attachedThreads;
    return JNI_OK;
}

// The C++ JNIEnv calls reach the va_list forms.
jboolean JNICALL callBooleanMethod(JNIEnv*, jobject object, jmethodID method, va_list)
{
    entered();
    bool replacement = object == reinterpret_cast<jobject>(&replacementObject);
    if (object != reinterpret_cast<jobject>(&handlerObject) && !replacement)
        return JNI_FALSE;
    void* id = method;
    // canPause is answered before the replacement count, so replacementCalls counts only onPause,
    // onContinue and onStop calls.
    if (id == &canPauseId)
        return java.canPause ? JNI_TRUE : JNI_FALSE;
    if (replacement)
        ++java.replacementCalls;
    if (id == &onPauseId || id == &onStopId) {
        std::unique_lock<std::mutex> hold(java.lock);
        // Only the first onPause or onStop is held. It publishes itself in calledNow, wakes
        // replaceHandlerDuringCall and waits up to 10 seconds for the gate. The wait releases the
        // lock, so deleteGlobalRef can check calledNow meanwhile.
        if (java.holdNextCall) {
            java.holdNextCall = false;
            java.calledNow = object;
            java.changed.notify_all();
            java.changed.wait_for(hold, std::chrono::seconds(10), [] { return java.gateOpen; });
            // Cleared under the lock before returning, so a deletion after the call ends is not
            // counted as one during it.
            java.calledNow = nullptr;
        }
    }
    if (id == &onPauseId) {
        ++java.onPauseCalls;
        return java.grantPause ? JNI_TRUE : JNI_FALSE;
    }
    if (id == &onContinueId) {
        ++java.onContinueCalls;
        return JNI_TRUE;
    }
    if (id == &onStopId) {
        ++java.onStopCalls;
        // The sleep is outside the lock, so the program's end can come in while onStop runs.
        if (java.slowOnStop)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return JNI_TRUE;
}

// System.exit: the runtime's exit hook runs inside it, as the real runtime's does, and the
// program ends; the process, unlike the real one's, goes on to tell the test.
void JNICALL callStaticVoidMethod(JNIEnv*, jclass type, jmethodID method, va_list arguments)
{
    entered();
    void* id = method;
    if (type != reinterpret_cast<jclass>(&systemClass) || id != &exitId)
        return;
    // The exit status is the call's only argument.
    jint status = va_arg(arguments, jint);
    ++java.exitCalls;
    // The service's exit hook runs inside System.exit, as a real runtime would run it.
    serviceVmExiting(status);
    // Set only after the hook has returned, so ProgramAwaitsExit lets the VM go only after that.
    std::lock_guard<std::mutex> hold(java.lock);
    java.exitCalled = true;
    java.changed.notify_all();
}

jclass JNICALL getObjectClass(JNIEnv*, jobject object)
{
    entered();
    // Both handler objects share one class, so the replacement's methods are found the same way.
    bool handler =
        object == reinterpret_cast<jobject>(&handlerObject) || object == reinterpret_cast<jobject>(&replacementObject);
    return handler ? reinterpret_cast<jclass>(&handlerClass) : nullptr;
}

jmethodID JNICALL getMethodId(JNIEnv*, jclass type, const char* name, const char*)
{
    entered();
    if (type != reinterpret_cast<jclass>(&handlerClass))
        return nullptr;
    struct Named {
        const char* name;
        char* id;
    };
    // The method's signature is ignored; the name alone picks the id.
    const Named methods[] = {
        {"canPause", &canPauseId}, {"onPause", &onPauseId}, {"onContinue", &onContinueId}, {"onStop", &onStopId}};
    for (const Named& method : methods)
        if (strcmp(method.name, name) == 0)
            return reinterpret_cast<jmethodID>(method.id);
    return nullptr;
}

jmethodID JNICALL getStaticMethodId(JNIEnv*, jclass type, const char* name, const char*)
{
    entered();
    bool exit = type == reinterpret_cast<jclass>(&systemClass) && strcmp(name, "exit") == 0;
    return exit ? reinterpret_cast<jmethodID>(&exitId) : nullptr;
}

jclass JNICALL findClass(JNIEnv*, const char* name)
{
    entered();
    return strcmp(name, "java/lang/System") == 0 ? reinterpret_cast<jclass>(&systemClass) : nullptr;
}

// No real reference is made; the object is its own global reference, so deleteGlobalRef sees the
// registered pointer.
jobject JNICALL newGlobalRef(JNIEnv*, jobject object)
{
    entered();
    return object;
}

void JNICALL deleteRef(JNIEnv*, jobject) { entered(); }

// The double's global references are the objects themselves.
void JNICALL deleteGlobalRef(JNIEnv*, jobject object)
{
    entered();
    // Only the first handler's deletions are counted; the replacement's are not.
    if (object == reinterpret_cast<jobject>(&handlerObject))
        ++java.handlerDeletions;
    std::lock_guard<std::mutex> hold(java.lock);
    // calledNow is read under the lock, so a deletion during a held call is caught.
    if (object == java.calledNow)
        ++java.deletedWhileCalled;
}

// No exception is ever pending in the double.
jthrowable JNICALL exceptionOccurred(JNIEnv*)
{
    entered();
    return nullptr;
}

jboolean JNICALL exceptionCheck(JNIEnv*)
{
    entered();
    return JNI_FALSE;
}

void JNICALL noException(JNIEnv*) { entered(); }

JNINativeInterface_ makeEnvironmentTable()
{
    JNINativeInterface_ table;
    // Every function not set below stays null, so a call the double does not expect goes through a
    // null pointer.
    memset(&table, 0, sizeof table);
    table.CallBooleanMethodV = callBooleanMethod;
    table.CallStaticVoidMethodV = callStaticVoidMethod;
    table.GetObjectClass = getObjectClass;
    table.GetMethodID = getMethodId;
    table.GetStaticMethodID = getStaticMethodId;
    table.FindClass = findClass;
    table.NewGlobalRef = newGlobalRef;
    table.DeleteGlobalRef = deleteGlobalRef;
    table.DeleteLocalRef = deleteRef;
    table.ExceptionOccurred = exceptionOccurred;
    table.ExceptionCheck = exceptionCheck;
    table.ExceptionDescribe = noException;
    table.ExceptionClear = noException;
    return table;
}
// Built once, before any test runs; the environment and VM hold pointers to it.
const JNINativeInterface_ environmentTable = makeEnvironmentTable();
// A JNIEnv or JavaVM is its table of functions and nothing else.
template <typename Interface, typename Table>
Interface withFunctions(const Table* table)
{
    Interface made;
    made.functions = table;
    return made;
}
// One environment serves every thread; both attachCurrentThread and getEnv hand it out.
JNIEnv theEnvironment = withFunctions<JNIEnv>(&environmentTable);

jint JNICALL attachCurrentThread(JavaVM*, void** env, void*)
{
    entered();
    ++java.attachedThreads;
    *env = &theEnvironment;
    return JNI_OK;
}

// Succeeds on any thread without counting it as attached.
jint JNICALL getEnv(JavaVM*, void** env, jint)
{
    entered();
    *env = &theEnvironment;
    return JNI_OK;
}

JNIInvokeInterface_ makeVmTable()
{
    JNIInvokeInterface_ table;
    memset(&table, 0, sizeof table);
    table.AttachCurrentThread = attachCurrentThread;
    table.DetachCurrentThread = detachCurrentThread;
    table.GetEnv = getEnv;
    return table;
}
const JNIInvokeInterface_ vmTable = makeVmTable();
// The VM that the VmCreated step passes to the service.
JavaVM theVm = withFunctions<JavaVM>(&vmTable);

// ---- The manager's side: systemd's notify socket in a scratch folder ----

class NotifyListener {
public:
    NotifyListener()
    {
        // The socket lives in a scratch folder of its own, which the destructor removes.
        folder_ = makeScratchFolder("wyr-service-state");
        path_ = folder_ + "notify";
        socket_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        struct sockaddr_un address;
        memset(&address, 0, sizeof address);
        address.sun_family = AF_UNIX;
        // The memset above zeroed the address, and copying at most one byte less than the field
        // keeps the path terminated.
        strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
        // False if either the socket or the bind failed; the test asserts it before any service
        // call.
        bound_ = socket_ >= 0 && bind(socket_, reinterpret_cast<struct sockaddr*>(&address), sizeof address) == 0;
        // Points the service's notifications at this socket.
        setVariable("NOTIFY_SOCKET", path_.c_str());
    }
    ~NotifyListener()
    {
        if (socket_ >= 0)
            close(socket_);
        removeScratchFolder(folder_);
    }
    NotifyListener(const NotifyListener&) = delete;
    NotifyListener& operator=(const NotifyListener&) = delete;

    bool bound() const { return bound_; }

    // Each report as a word ("running", "paused", "stopping", "stopped", "stopped 3"), up to the
    // first stopped one, or all that came within five seconds.
    std::vector<std::string> reportsUntilStopped()
    {
        std::vector<std::string> reports;
        // Each recv gives up after 5 seconds and returns -1, which ends the loop, so a missing
        // final report cannot hang the test.
        struct timeval patience = {5, 0};
        setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        // Stops at the first word that starts with "stopped", whether or not it carries a status.
        while (reports.empty() || reports.back().compare(0, 7, "stopped") != 0) {
            char message[128];
            // One byte is kept for the terminator written below.
            ssize_t length = recv(socket_, message, sizeof message - 1, 0);
            if (length < 0)
                break;
            message[length] = 0;
            reports.push_back(word(message));
        }
        return reports;
    }

private:
    static std::string word(const char* message)
    {
        if (strcmp(message, "READY=1\nSTATUS=running") == 0)
            return "running";
        if (strcmp(message, "STATUS=paused") == 0)
            return "paused";
        if (strcmp(message, "STOPPING=1\nSTATUS=stopping") == 0)
            return "stopping";
        if (strcmp(message, "STOPPING=1") == 0)
            return "stopped";
        // 17 is the length of "STOPPING=1\nERRNO=", so "STOPPING=1\nERRNO=3" gives "stopped 3".
        if (strncmp(message, "STOPPING=1\nERRNO=", 17) == 0)
            return std::string("stopped ") + (message + 17);
        // An unknown message keeps its raw text, so a failed comparison shows what came.
        return std::string("unknown: ") + message;
    }

    std::string folder_;
    std::string path_;
    int socket_ = -1;
    bool bound_ = false;
};

// ---- The steps of a case, each on a thread of its own ----

enum class Actor { Program, Dispatcher };
enum class Action {
    VmCreated,
    RegisterHandler,
    ReportPaused,
    ReportRunning,
    // The program's last thread ends with 'status'; the VM goes, the service ends.
    ProgramEnds,
    // The two halves of that, with controls between them.
    VmGoes,
    ServiceEnds,
    // The program waits for the System.exit that a stop calls, then the VM goes.
    ProgramAwaitsExit,
    // Once a control is inside the handler's onPause or onStop, the program registers another
    // handler (value 0) or withdraws it (1), then lets the call return.
    ReplaceHandlerDuringCall,
    Control,
};

// One step of a case; for a control, value is the control code, and for the other actions, a
// status or a choice.
struct Step {
    Action action;
    uint32_t value;
    // Runs at once with the next step, on its own thread, rather than before it.
    bool racesNext;
};

Step control(uint32_t which, bool racesNext = false) { return {Action::Control, which, racesNext}; }
// The program's actions default to a value of 0 and to running alone.
Step program(Action action, uint32_t value = 0, bool racesNext = false) { return {action, value, racesNext}; }

struct Case {
    const char* name;
    // Copied into the double's grantPause before any step runs.
    bool grantPause;
    std::vector<Step> steps;
    // What serviceVmCreated is expected to return.
    bool vmCreated;
    // Exactly as the manager hears them; empty where a race decides the order.
    std::vector<std::string> reports;
    int onPauseCalls;
    int onContinueCalls;
    // -1 where a race decides.
    int onStopCalls;
    // The status serviceExitStatus should give when the case ends.
    int exitStatus;
    bool slowOnStop = false;
    bool holdsHandlerCall = false;
    // Deletions of the first handler's global reference.
    int handlerDeletions = 0;
    // Calls into the handler registered after the first.
    int replacementCalls = 0;
};

// Lets gtest print a case by its name.
std::ostream& operator<<(std::ostream& out, const Case& tested) { return out << tested.name; }

// False if no System.exit came within 10 seconds; the test then reports it.
bool awaitExitCall()
{
    std::unique_lock<std::mutex> hold(java.lock);
    return java.changed.wait_for(hold, std::chrono::seconds(10), [] { return java.exitCalled; });
}

// False when no control came into the handler to be held.
bool replaceHandlerDuringCall(bool withdraw)
{
    {
        // Waits until a control is held inside onPause or onStop; without one there is nothing to
        // replace during a call.
        std::unique_lock<std::mutex> hold(java.lock);
        if (!java.changed.wait_for(hold, std::chrono::seconds(10), [] { return java.calledNow != nullptr; }))
            return false;
    }
    // Runs while the old handler's call is still inside Java; the case then checks that the first
    // handler's reference is deleted once and never during that call.
    serviceRegisterHandler(&theEnvironment, withdraw ? nullptr : reinterpret_cast<jobject>(&replacementObject));
    std::lock_guard<std::mutex> hold(java.lock);
    // Opening the gate lets the held call return.
    java.gateOpen = true;
    java.changed.notify_all();
    return true;
}

void vmGoes()
{
    // attachedThreads is read only after serviceVmGoing returns, so 0 means every control thread
    // had detached by then.
    serviceVmGoing();
    java.attachedWhenVmWent.store(java.attachedThreads.load());
    // Set last: any Java call from here on is counted as made after the VM went.
    java.vmGone.store(true);
}

void vmGoesAndServiceEnds(int status)
{
    vmGoes();
    serviceEnded(status);
}

// A count the case knows, or at most one where a race decides (-1).
void expectCalls(int expected, int actual, const char* method)
{
    // With -1, either 0 or 1 calls are accepted, since a race may keep the method from being
    // called.
    if (expected >= 0)
        EXPECT_EQ(expected, actual) << method;
    else
        EXPECT_LE(actual, 1) << method;
}

// The state is the process's, once: ctest runs each case alone, and a run of several cases
// gives each after the first a fresh copy of this program.
bool stateUsed = false;

// The exit status of this program run for the current case alone; -1 when it cannot be run.
int runCaseInFreshProcess()
{
    const ::testing::TestInfo* current = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string filter = std::string("--gtest_filter=") + current->test_suite_name() + "." + current->name();
    char program[] = "service_state_test";
    char* arguments[] = {program, &filter[0], nullptr};
    pid_t child;
    // Runs this same executable again with a filter that names only the current case; the child
    // process starts with stateUsed false. A failed spawn or wait returns -1, which fails the
    // comparison.
    if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, arguments, environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return -1;
    // A child killed by a signal gives 128 plus the signal, which is never 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class ServiceStateTest : public ::testing::TestWithParam<Case> {};

TEST_P(ServiceStateTest, TellsTheManagerAndTheHandlerWhatTheControlsDo)
{
    // The service's state can be used once per process, so every later case runs in a child and
    // this process checks only its status.
    if (stateUsed) {
        EXPECT_EQ(0, runCaseInFreshProcess()) << "the case, in a process of its own";
        return;
    }
    stateUsed = true;
    const Case& tested = GetParam();
    // The listener sets NOTIFY_SOCKET, so it is made before any service call.
    NotifyListener manager;
    ASSERT_TRUE(manager.bound());
    // The double's knobs are set before any step thread starts.
    java.grantPause = tested.grantPause;
    java.slowOnStop = tested.slowOnStop;
    java.holdNextCall = tested.holdsHandlerCall;

    // These start true, so a case without the matching step does not fail on them.
    bool vmCreated = true;
    bool exitCalledInTime = true;
    bool handlerCallHeld = true;
    // Only its address is passed to serviceStarting, and being static keeps that address valid for
    // the whole run.
    static int theServiceHandle;
    serviceStarting(&theServiceHandle, 30);
    auto run = [&](const Step& step) {
        switch (step.action) {
        case Action::VmCreated: vmCreated = serviceVmCreated(&theVm); break;
        case Action::RegisterHandler:
            serviceRegisterHandler(&theEnvironment, reinterpret_cast<jobject>(&handlerObject));
            break;
        case Action::ReportPaused: serviceReportFromProgram(static_cast<jint>(ServicePaused)); break;
        case Action::ReportRunning: serviceReportFromProgram(static_cast<jint>(ServiceRunning)); break;
        case Action::ProgramEnds: vmGoesAndServiceEnds(static_cast<int>(step.value)); break;
        case Action::VmGoes: vmGoes(); break;
        case Action::ServiceEnds: serviceEnded(static_cast<int>(step.value)); break;
        case Action::ProgramAwaitsExit:
            exitCalledInTime = awaitExitCall();
            vmGoesAndServiceEnds(0);
            break;
        case Action::ReplaceHandlerDuringCall: handlerCallHeld = replaceHandlerDuringCall(step.value != 0); break;
        case Action::Control: serviceControl(step.value); break;
        }
    };
    // A step with racesNext is started and left running; the next step without it is started too,
    // then all are joined. So control(ServiceControlStop, true) followed by program(ends, 3) runs
    // the stop and the end at once.
    std::vector<std::thread> racing;
    for (const Step& step : tested.steps) {
        racing.emplace_back(run, step);
        if (step.racesNext)
            continue;
        for (std::thread& thread : racing)
            thread.join();
        racing.clear();
    }
    // Joins a racing step left over at the end of the list.
    for (std::thread& thread : racing)
        thread.join();

    // Read only after every step has returned, so all reports are already queued on the socket.
    std::vector<std::string> reports = manager.reportsUntilStopped();
    EXPECT_EQ(tested.vmCreated, vmCreated);
    EXPECT_TRUE(exitCalledInTime) << "the stop never called System.exit";
    EXPECT_TRUE(handlerCallHeld) << "no control came into the handler";
    if (!tested.reports.empty()) {
        EXPECT_EQ(tested.reports, reports);
    } else {
        ASSERT_FALSE(reports.empty());
        // In a race, the last report is "stopped" with the program's status if the end came first,
        // or plain "stopped" if the stop won.
        std::string last = tested.exitStatus == 0 ? "stopped" : "stopped " + std::to_string(tested.exitStatus);
        EXPECT_TRUE(reports.back() == last || reports.back() == "stopped") << reports.back();
    }
    expectCalls(tested.onPauseCalls, java.onPauseCalls.load(), "onPause");
    expectCalls(tested.onContinueCalls, java.onContinueCalls.load(), "onContinue");
    expectCalls(tested.onStopCalls, java.onStopCalls.load(), "onStop");
    EXPECT_LE(java.exitCalls.load(), 1);
    EXPECT_EQ(tested.handlerDeletions, java.handlerDeletions.load())
        << "deletions of the first handler's global reference";
    EXPECT_EQ(0, java.deletedWhileCalled.load()) << "a handler was deleted while a control was inside it";
    EXPECT_EQ(tested.replacementCalls, java.replacementCalls.load()) << "calls into the handler registered later";
    EXPECT_EQ(0, java.attachedWhenVmWent.load()) << "a control was still inside Java as the VM went";
    EXPECT_EQ(0, java.callsAfterVmGone.load()) << "Java was called after serviceVmGoing";
    // Where the stop won the race, the expected status is 0 rather than the program's own.
    if (!tested.reports.empty())
        EXPECT_EQ(tested.exitStatus, serviceExitStatus());
    else
        EXPECT_EQ(reports.back() == "stopped" ? 0 : tested.exitStatus, serviceExitStatus());
}

// Short names that let each step in the table read like a sentence.
const Action vmCreated = Action::VmCreated;
const Action registers = Action::RegisterHandler;
const Action ends = Action::ProgramEnds;
const Action awaitsExit = Action::ProgramAwaitsExit;
const Action replacesDuringCall = Action::ReplaceHandlerDuringCall;
// The value given to replacesDuringCall: register a new handler or withdraw the current one.
const uint32_t anotherHandler = 0;
const uint32_t withdrawn = 1;

// Fields in order: name, grantPause, steps, vmCreated, reports, onPause, onContinue and onStop
// calls, exit status, then slowOnStop, holdsHandlerCall, handlerDeletions and replacementCalls. In
// RefusedPauseStaysRunning, onPause is called once and refuses, so no report says paused and
// onContinue is never called. ProgramEndsWhileOnStopRuns ends the program with 3 yet expects plain
// "stopped" and status 0.
const Case cases[] = {
    {"InterrogateAndStopBeforeTheVm",
     true,
     {control(ServiceControlInterrogate), control(ServiceControlStop), program(vmCreated), program(ends, 0)},
     false,
     {"running", "running", "stopping", "stopped"},
     0,
     0,
     0,
     0},
    {"StopWhileRunningCallsOnStopThenExit",
     true,
     {program(vmCreated), program(registers), control(ServiceControlStop), program(awaitsExit)},
     true,
     {"running", "running", "stopping", "stopped"},
     0,
     0,
     1,
     0},
    {"StopWithoutHandlerStillExits",
     true,
     {program(vmCreated), control(ServiceControlStop), program(awaitsExit)},
     true,
     {"running", "stopping", "stopped"},
     0,
     0,
     0,
     0},
    {"PauseAndContinueAskTheHandler",
     true,
     {program(vmCreated), program(registers), control(ServiceControlPause), control(ServiceControlInterrogate),
      control(ServiceControlContinue), program(ends, 0)},
     true,
     {"running", "running", "paused", "paused", "running", "stopped"},
     1,
     1,
     0,
     0},
    {"RefusedPauseStaysRunning",
     false,
     {program(vmCreated), program(registers), control(ServiceControlPause), control(ServiceControlContinue),
      program(ends, 2)},
     true,
     {"running", "running", "running", "running", "stopped 2"},
     1,
     0,
     0,
     2},
    {"StopDuringAPause",
     true,
     {program(vmCreated), program(registers), control(ServiceControlPause), control(ServiceControlStop),
      control(ServiceControlContinue), program(awaitsExit)},
     true,
     {"running", "running", "paused", "stopping", "stopped"},
     1,
     0,
     1,
     0},
    {"ProgramsOwnReportsPass",
     true,
     {program(vmCreated), program(registers), program(Action::ReportPaused), control(ServiceControlInterrogate),
      program(Action::ReportRunning), program(ends, 0)},
     true,
     {"running", "running", "paused", "paused", "running", "stopped"},
     0,
     0,
     0,
     0},
    {"ControlsAfterTheVmWentReachNoJava",
     true,
     {program(vmCreated), program(registers), program(Action::VmGoes), control(ServiceControlPause),
      control(ServiceControlInterrogate), control(ServiceControlStop), program(Action::ServiceEnds, 5)},
     true,
     {"running", "running", "running", "stopping", "stopped 5"},
     0,
     0,
     0,
     5},
    {"ProgramEndsWhileOnStopRuns",
     true,
     {program(vmCreated), program(registers), control(ServiceControlStop), program(ends, 3)},
     true,
     {"running", "running", "stopping", "stopped"},
     0,
     0,
     1,
     0,
     true},
    {"StopRacesTheProgramsOwnEnd",
     true,
     {program(vmCreated), program(registers), control(ServiceControlStop, true), program(ends, 3)},
     true,
     {},
     0,
     0,
     -1,
     3},
    {"PauseAndContinueRaceTheProgramsEnd",
     true,
     {program(vmCreated), program(registers), control(ServiceControlPause, true), program(ends, 4)},
     true,
     {},
     -1,
     0,
     0,
     4},
    {"NewHandlerDuringOnPauseTakesTheNextControl",
     true,
     {program(vmCreated), program(registers), control(ServiceControlPause, true),
      program(replacesDuringCall, anotherHandler), control(ServiceControlContinue), program(ends, 0)},
     true,
     {"running", "running", "running", "paused", "running", "stopped"},
     1,
     1,
     0,
     0,
     false,
     true,
     1,
     1},
    {"HandlerWithdrawnDuringOnPause",
     true,
     {program(vmCreated), program(registers), control(ServiceControlPause, true),
      program(replacesDuringCall, withdrawn), control(ServiceControlContinue), program(ends, 0)},
     true,
     {"running", "running", "running", "paused", "running", "stopped"},
     1,
     0,
     0,
     0,
     false,
     true,
     1,
     0},
    {"NewHandlerDuringOnStop",
     true,
     {program(vmCreated), program(registers), control(ServiceControlStop, true),
      program(replacesDuringCall, anotherHandler), program(awaitsExit)},
     true,
     {"running", "running", "stopping", "stopped"},
     0,
     0,
     1,
     0,
     false,
     true,
     1,
     0},
    {"HandlerWithdrawnDuringOnStop",
     true,
     {program(vmCreated), program(registers), control(ServiceControlStop, true), program(replacesDuringCall, withdrawn),
      program(awaitsExit)},
     true,
     {"running", "running", "stopping", "stopped"},
     0,
     0,
     1,
     0,
     false,
     true,
     1,
     0},
};

// Each instance is named after its case, so the suite and test names that runCaseInFreshProcess
// builds its filter from select exactly one case.
INSTANTIATE_TEST_SUITE_P(Cases, ServiceStateTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& instance) {
                             return std::string(instance.param.name);
                         });

} // namespace
