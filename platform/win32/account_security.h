// The owner and access list of a file or folder, read against the running account.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "platform/win32/windows_api.h"
#include "text/text_buffer.h"

// Rights through which an account could put a file into a folder, or change or replace a file.
extern const DWORD writeRights;
// Rights through which an account could rename, remove or replace a folder's entries or take the
// folder over; adding new entries alone is not among them.
extern const DWORD replaceRights;

// Why the entry at 'path' may not be trusted: its owner is neither the running account nor, with
// 'systemMayOwn', one of the system's own (SYSTEM, Administrators, TrustedInstaller), or its access
// list grants one of 'rights' to any other account. Null when it may.
// With 'who' given, the account that owns the entry or may write it lands there by name ("owner
// NAME", "writable by NAME").
const char* securityProblem(const char* path, bool systemMayOwn, DWORD rights, TextBuffer* who = nullptr);
