// The text of a service's systemd unit: its command, dependencies, account and sandbox.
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
// characters, a user the system does not know, and the Windows accounts that stand for no user.
bool unitAccountFor(const char* account, UnitAccount& unitAccount);

// The unit file that runs 'registration' as 'account'.
TextBuffer unitText(const ServiceRegistration& registration, UnitAccount& account);
