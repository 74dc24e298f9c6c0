// Registering the executable as a service and removing the registration.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "platform/service_control.h"
#include "text/text_buffer.h"

// The running executable's module file name.
TextBuffer executablePath();

// What /install or /uninstall came to: 0 on success, else the id of the message that describes
// the failure, the system's reason for it (empty when the system gave none), and the message's
// second argument where it takes one (the refused value of message 317).
struct [[nodiscard]] ServiceCommandResult {
    int message;
    TextBuffer reason;
    TextBuffer detail;
};

// Fails with message 272, 274, 300, 305, 316 (a name not every service manager takes), 317 (a
// value the unit cannot hold) or 320. The env lines are applied first, as a run applies them, so
// that workdir sees their variables. 'delayed'
// asks for an automatic start after the system's other automatic services; the restart setting
// decides on restarts after failures. 'account' (null: the service_account setting, else the
// system's own) is the account the service runs as; a user account's password comes from
// WYR_SERVICE_PASSWORD or is asked for on the console. 'refusedExtras' receives what the manager
// would not set.
ServiceCommandResult installService(const char* executable, const char* name, const char* displayName,
                                    const char* description, const char* dependencies, bool automatic, bool delayed,
                                    const char* account, uint32_t& refusedExtras);
// Takes WYR_SERVICE_PASSWORD out of the environment, so that neither the program nor any process
// started from this one inherits it; /install reads it first.
void withholdServicePassword();
// The warning to give after an installation when an account other than the system's and the one
// the service runs as ('account' as installService takes it) may change the executable, its folder
// or its settings file, which the service would run; 0 when none may.
int openFilesMessage(const char* executable, const char* account);
// The message for one of 'refusedExtras', which it takes out; 0 once none is left.
int nextRefusedExtraMessage(uint32_t& refusedExtras);
// Fails with message 276.
ServiceCommandResult uninstallService(const char* executable, const char* name);

// Sends 'request' to the installed service ('count' start parameters with a start) and returns
// the message that tells the outcome; 'failed' is set when the request was not carried out.
int requestInstalledService(const char* name, ServiceRequest request, int count, char** args, bool& failed);
