// The failures that carry the system's reason, alike on every platform.
#include "platform/system_error.h"

SystemResult lastSystemFailure() { return SystemResult{false, lastSystemErrorText()}; }

SystemResult failureWithoutReason() { return SystemResult{false, TextBuffer()}; }
