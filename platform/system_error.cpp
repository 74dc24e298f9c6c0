// The failures that carry the system's reason, alike on every platform.
// SPDX-License-Identifier: Apache-2.0
#include "platform/system_error.h"

SystemResult lastSystemFailure() { return SystemResult{false, lastSystemErrorText()}; }

SystemResult failureWithoutReason() { return SystemResult{false, TextBuffer()}; }
