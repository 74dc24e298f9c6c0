// The service's own life: the control dispatcher, the service main and its control handler.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <jni.h>

#include "platform/service_control.h"

// Hands the process to the service manager; returns at once when it did not start the process,
// which 'outcome' then tells. The result is the process's exit status: the launch outcome when
// the service's launch failed, so that a service manager that reads exit statuses sees the
// failure; else 0.
int runServiceDispatcher(DispatcherOutcome& outcome);

// The service main: reports running, runs the launch sequence, waits for the program's end,
// reports stopped.
void serviceMain(int count, char** args);
// Hands a control from the service manager to the service's state machine.
void serviceControlHandler(uint32_t control);
// The launch sequence's hook: binds the bridge and tells the Java program it runs as a service.
bool markRunAsService();
// The stop_timeout setting as parseStopTimeout reads it; anything else means the default, and a
// message that says so.
uint32_t stopTimeoutSetting();

// The bridge's natives, bound by the launcher itself where the runtime cannot load the executable.
extern "C" {
JNIEXPORT void JNICALL Java_com_plovatek_wyr_ServiceStatusManager_nativeSetServiceStatus(JNIEnv* env, jclass cls,
                                                                                         jint status);
JNIEXPORT void JNICALL Java_com_plovatek_wyr_ServiceStatusManager_nativeSetServiceStatusHandler(JNIEnv* env, jclass cls,
                                                                                                jobject handler);
}
