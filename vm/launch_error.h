// The outcome of a launch, which the VM host, the main class runner and the launch sequence each report.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "resources/message_ids.h"

// The outcome of a launch; each failure's value is the id of the message that describes it.
enum LaunchError {
    LaunchOk = 0,
    RuntimeNotFound = MessageRuntimeNotFound,
    RuntimeNotValid = MessageRuntimeNotValid,
    VmInitializeFailed = MessageVmInitializeFailed,
    VmStartFailed = MessageVmStartFailed,
    VmVersionUnavailable = MessageVmVersionUnavailable,
    VmVersionTooLow = MessageVmVersionTooLow,
    MainClassNotFound = MessageMainClassNotFound,
    MainMethodMissing = MessageMainMethodMissing,
    WorkdirMissing = MessageWorkdirMissing,
    RuntimeOpenToOthers = MessageRuntimeOpenToOthers,
};
