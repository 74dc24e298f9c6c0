// On Linux systemd keeps a service's output: nothing is captured.
// SPDX-License-Identifier: Apache-2.0
#include "platform/output_capture.h"

bool startOutputCapture(CapturedOutputSink&) { return false; }

void finishOutputCapture() {}
