// The text of a service's systemd unit: its command, dependencies, account and sandbox.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "platform/service_control.h"
#include "text/text_buffer.h"

// The registration's account as systemd takes it: root (the system's own account, also under
// its Windows name), the service's own user made for each run, or a named user and group.
struct UnitAccount {
    bool dynamic = false;
    TextBuffer user;
    TextBuffer group;
};

// "virtual", or "user" or "user:group"; a user's own group, when none is named, is the one the
// system gives the user. False for what systemd could not run the service as: names of other
// characters, a user the system does not know, and the Windows accounts that stand for no user;
// false too when the names cannot be stored.
[[nodiscard]] bool unitAccountFor(const char* account, UnitAccount& unitAccount);

// Appends the unit file that runs 'registration' as 'account' to 'unit'; false when the text
// cannot be stored.
[[nodiscard]] bool unitText(const ServiceRegistration& registration, UnitAccount& account, TextBuffer& unit);
