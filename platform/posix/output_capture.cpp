// On Linux systemd keeps a service's output: nothing is captured.
#include "platform/output_capture.h"

bool startOutputCapture(CapturedOutputSink&) { return false; }

void finishOutputCapture() {}
