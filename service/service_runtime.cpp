// The service's life cycle: dispatcher, service main and its wait for the program, the bridge's binding.
// SPDX-License-Identifier: Apache-2.0
#include "service/service_runtime.h"

#include <stdio.h>
#include <string.h>

#include "config/launch_config.h"
#include "config/limits.h"
#include "config/setting_values.h"
#include "platform/messages.h"
#include "service/service_events.h"
#include "service/service_log.h"
#include "service/service_state.h"
#include "vm/failure_notice.h"
#include "vm/jvm_host.h"
#include "vm/launch_sequence.h"
#include "vm/main_class.h"

uint32_t stopTimeoutSetting()
{
    TextBuffer value = theLaunchConfig->settingValue(SettingsKey::stopTimeout);
    if (value.length == 0)
        return defaultStopTimeoutSeconds;
    uint32_t seconds = 0;
    if (parseStopTimeout(value.CStr(), seconds))
        return seconds;
    // A slip in the settings file: said, but no reason to refuse the service, which still stops.
    TextBuffer format = loadMessageText(MessageStopTimeoutNotValid);
    TextBuffer line;
    formatText(line, format.CStr(), value.CStr());
    printf("%s\n", line.CStr());
    fflush(stdout);
    return defaultStopTimeoutSeconds;
}

namespace {

// Returns once no thread of the program but the caller's is alive and not a daemon, as the
// runtime's own end would wait for them; but here controls can still reach the program while
// it waits, where inside DestroyJavaVM no thread may attach any more. Joins one such thread at
// a time. A runtime that cannot be asked leaves the waiting to DestroyJavaVM.
void awaitProgramThreads(JNIEnv* env)
{
    jclass threadClass = env->FindClass("java/lang/Thread");
    jclass groupClass = threadClass == nullptr ? nullptr : env->FindClass("java/lang/ThreadGroup");
    if (groupClass == nullptr) {
        clearPendingException(env, false);
        return;
    }
    LocalRef threadRef(env, threadClass);
    LocalRef groupRef(env, groupClass);
    jmethodID currentThread = env->GetStaticMethodID(threadClass, "currentThread", "()Ljava/lang/Thread;");
    jmethodID threadGroup = env->GetMethodID(threadClass, "getThreadGroup", "()Ljava/lang/ThreadGroup;");
    jmethodID isDaemon = env->GetMethodID(threadClass, "isDaemon", "()Z");
    jmethodID isAlive = env->GetMethodID(threadClass, "isAlive", "()Z");
    jmethodID join = env->GetMethodID(threadClass, "join", "()V");
    jmethodID parent = env->GetMethodID(groupClass, "getParent", "()Ljava/lang/ThreadGroup;");
    jmethodID activeCount = env->GetMethodID(groupClass, "activeCount", "()I");
    jmethodID enumerate = env->GetMethodID(groupClass, "enumerate", "([Ljava/lang/Thread;Z)I");
    if (clearPendingException(env, false) || currentThread == nullptr || threadGroup == nullptr ||
        isDaemon == nullptr || isAlive == nullptr || join == nullptr || parent == nullptr || activeCount == nullptr ||
        enumerate == nullptr)
        return;
    for (;;) {
        if (env->PushLocalFrame(16) != JNI_OK) {
            clearPendingException(env, false);
            return;
        }
        jobject self = env->CallStaticObjectMethod(threadClass, currentThread);
        jobject root = self == nullptr ? nullptr : env->CallObjectMethod(self, threadGroup);
        while (root != nullptr && !env->ExceptionCheck()) {
            jobject up = env->CallObjectMethod(root, parent);
            if (up == nullptr)
                break;
            root = up;
        }
        jobject other = nullptr;
        if (root != nullptr && !env->ExceptionCheck()) {
            // Room for threads started meanwhile; enumerate drops what does not fit.
            jint count = env->CallIntMethod(root, activeCount) * 2 + 8;
            jobjectArray threads = env->NewObjectArray(count, threadClass, nullptr);
            jint found = threads == nullptr ? 0 : env->CallIntMethod(root, enumerate, threads, JNI_TRUE);
            for (jint i = 0; i < found && other == nullptr && !env->ExceptionCheck(); ++i) {
                jobject thread = env->GetObjectArrayElement(threads, i);
                if (thread != nullptr && !env->IsSameObject(thread, self) && env->CallBooleanMethod(thread, isAlive) &&
                    !env->CallBooleanMethod(thread, isDaemon))
                    other = thread;
                else if (thread != nullptr)
                    env->DeleteLocalRef(thread);
            }
        }
        bool failed = env->ExceptionCheck();
        if (other != nullptr && !failed)
            env->CallVoidMethod(other, join);
        // An interrupted join only means: look again.
        clearPendingException(env, false);
        env->PopLocalFrame(nullptr);
        if (other == nullptr || failed)
            return;
    }
}

// The class's own System.load binds the natives where the runtime can load the executable as
// a library, but a Linux executable cannot be loaded so, and a runtime that denies native
// access refuses the load: binding them here as well makes service mode independent of both.
bool bindNatives(JNIEnv* env, jclass manager)
{
    JNINativeMethod methods[] = {
        {const_cast<char*>("nativeSetServiceStatus"), const_cast<char*>("(I)V"),
         reinterpret_cast<void*>(Java_com_plovatek_wyr_ServiceStatusManager_nativeSetServiceStatus)},
        {const_cast<char*>("nativeSetServiceStatusHandler"),
         const_cast<char*>("(Lcom/plovatek/wyr/ServiceStatusHandler;)V"),
         reinterpret_cast<void*>(Java_com_plovatek_wyr_ServiceStatusManager_nativeSetServiceStatusHandler)},
    };
    return env->RegisterNatives(manager, methods, 2) == JNI_OK;
}

} // namespace

int runServiceDispatcher(DispatcherOutcome& outcome)
{
    // The dispatcher table keeps the name for the whole service life: a fixed field here.
    char name[serviceNameRoom + 1];
    TextBuffer text = serviceName();
    const int32_t room = static_cast<int32_t>(serviceNameRoom);
    int32_t length = text.length < room ? text.length : room;
    memcpy(name, text.CStr(), static_cast<size_t>(length));
    name[length] = 0;
    outcome = runServiceControlDispatcher(name, serviceMain, serviceControlHandler);
    return serviceExitStatus();
}

void serviceMain(int count, char** args)
{
    startServiceLog();
    {
        TextBuffer name = serviceName();
        serviceStarting(registerServiceControlHandler(name.CStr(), serviceControlHandler), stopTimeoutSetting());
    }
    const char* option = serviceVmOption();
    if (option != nullptr)
        theJvmHost->addOption(option);
    theJvmHost->addExitHook(serviceVmExiting);
    // The first argument is the service's name; the start parameters follow it.
    LaunchError outcome =
        runLaunchSequence(count > 0 ? count - 1 : 0, count > 0 ? args + 1 : args, markRunAsService, nullptr);
    if (outcome == LaunchOk && theJvmHost->vm != nullptr)
        awaitProgramThreads(theJvmHost->env);
    serviceVmGoing();
    theJvmHost->release();
    // A failed launch, or an exception that escaped main, fails the service as it fails /test,
    // and leaves an event where administrators look.
    int status = launchExitStatus(outcome);
    if (outcome != LaunchOk)
        reportServiceFailure(MessageServiceLaunchFailedEvent, status, lastFailureNotice());
    else if (status != 0)
        reportServiceFailure(MessageServiceMainThrewEvent, status, "");
    serviceEnded(status);
}

void serviceControlHandler(uint32_t control) { serviceControl(control); }

bool markRunAsService()
{
    JNIEnv* env = theJvmHost->env;
    if (!serviceVmCreated(theJvmHost->vm)) {
        // A stop came before the program could start: it ends before main begins.
        callSystemExit(env, 0);
        return clearPendingException(env, false);
    }
    jclass manager = env->FindClass("com/plovatek/wyr/ServiceStatusManager");
    if (manager != nullptr) {
        // Without bound natives the program would fail on its first call; it then learns
        // nothing of the service, as when the bridge is missing.
        if (bindNatives(env, manager)) {
            jfieldID field = env->GetStaticFieldID(manager, "isRunAsService", "Z");
            if (field != nullptr)
                env->SetStaticBooleanField(manager, field, JNI_TRUE);
        }
        env->DeleteLocalRef(manager);
    }
    return clearPendingException(env, false);
}
