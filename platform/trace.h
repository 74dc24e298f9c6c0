// The WYR_DEBUG trace: one line on standard error for each decision a user may need explained.
// SPDX-License-Identifier: Apache-2.0
#pragma once

// True when WYR_DEBUG is set to a non-empty value.
bool traceWanted();

// With the trace wanted, writes "wyr: TOPIC SUBJECT: VERDICT" and a line feed on standard error,
// where it does not mix with the launcher's own messages on standard output. Topics name the
// part that decided: "settings", "library", "cache", "service manager", a runtime search strategy.
void trace(const char* topic, const char* subject, const char* verdict);
// The same with 'reason' after the verdict: "ignored: " and "another account owns it".
void trace(const char* topic, const char* subject, const char* verdict, const char* reason);
