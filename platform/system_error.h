// Why a system call failed, in the system's own words, carried to the message the user reads.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stdint.h>

#include "text/text_buffer.h"

// The system's text for error 'code': on POSIX an errno value and its strerror text; on Windows
// a system error code as "error N: " and its FormatMessage text.
TextBuffer systemErrorText(uint32_t code);

// systemErrorText of the call that failed last on this thread (errno, GetLastError). Taken before
// anything else can change it.
TextBuffer lastSystemErrorText();

// A fallible operation's answer: whether it succeeded and, when not, the system's reason, empty
// when the system gave none (a name the operation refused by itself, say).
struct [[nodiscard]] SystemResult {
    bool succeeded = true;
    TextBuffer reason;
};

// A failure whose reason is the last system error.
SystemResult lastSystemFailure();
// A failure with no reason from the system.
SystemResult failureWithoutReason();
