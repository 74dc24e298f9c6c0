// How the Windows output capture starts its threads: the system's way, or a test's that fails on purpose.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "platform/output_capture.h"
#include "platform/win32/windows_api.h"

// Starts a thread running 'routine' with 'parameter', suspended; null when it cannot.
using SuspendedThreadStarter = HANDLE (*)(LPTHREAD_START_ROUTINE routine, void* parameter);

// startOutputCapture with the capture's threads started by 'startThread'.
bool startOutputCaptureWith(CapturedOutputSink& sink, SuspendedThreadStarter startThread);
