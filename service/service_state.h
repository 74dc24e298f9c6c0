// The service's state machine: what each control does, when Java may be called, what the manager is told.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <jni.h>

#include "platform/service_control.h"

// ---- The service main, in this order ----

// Reports the service running; a stop then has 'stopTimeoutSeconds' for onStop, and as long
// again for System.exit, before the process ends itself.
void serviceStarting(ServiceStatusHandle handle, uint32_t stopTimeoutSeconds);
// The VM runs the program from now on, and controls may reach it. False when a stop came
// first: the caller then ends the program through System.exit(0) before main begins.
bool serviceVmCreated(JavaVM* vm);
// The program's last thread has ended: waits until no control is inside Java, and from then
// on none reaches it, so that the VM can go away.
void serviceVmGoing();
// The VM is gone: reports stopped with 'exitStatus', which is also the process's.
void serviceEnded(int exitStatus);
// The exit status of the process as the service ended.
int serviceExitStatus();
// The runtime's exit hook: the process ends inside System.exit with 'status', so stopped is told now.
void JNICALL serviceVmExiting(jint status);

// ---- The service manager ----

// One control, on the dispatcher's thread; returns without waiting for the stop.
void serviceControl(uint32_t control);

// ---- The bridge's natives, on the program's threads ----

// Registers the handler object (null withdraws it); asks its canPause through 'env'.
void serviceRegisterHandler(JNIEnv* env, jobject handler);
// The program's own report of running (4) or paused (7).
void serviceReportFromProgram(jint status);
