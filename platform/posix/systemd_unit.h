// The text of a service's systemd unit: its command, dependencies, account and sandbox.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "platform/service_control.h"
#include "text/text_buffer.h"

// True when every character of 'name' is one systemd takes in a unit name ('@' separates a
// template from its instance) or one of 'alsoTaken'.
bool onlyUnitNameCharacters(const char* name, const char* alsoTaken);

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

// How systemd reads a setting's value: as free text to the line's end (Description=), as a word of
// paths that it unquotes (ReadWritePaths=), or as the command's first word, which it unquotes and
// unescapes (ExecStart=). systemd expands '%' specifiers in all three.
enum class UnitValueKind { text, path, command };

// Why 'value' cannot be written as a setting of 'kind' so that systemd reads back that very value:
// a line end or another control character, bytes that are not UTF-8 (systemd drops the line),
// spaces that systemd trims off free text, a path that is not absolute or climbs up with "..", a
// quote or backslash in a command. Null when it can.
const char* unitValueProblem(UnitValueKind kind, const char* value);

// Appends 'value', which has no unitValueProblem, written for 'kind': '%' doubled, a path in
// double quotes with '"' and '\' escaped, a text's final backslash kept from joining the next line.
// False when the text cannot be stored.
[[nodiscard]] bool appendUnitValue(TextBuffer& unit, UnitValueKind kind, const char* value);

// A value of the registration that the unit cannot hold: the setting it is for ("ReadWritePaths="),
// the value and unitValueProblem's reason.
struct RefusedUnitValue {
    const char* setting = nullptr;
    const char* value = nullptr;
    const char* problem = nullptr;
};

// Appends "SETTING 'VALUE': PROBLEM", the value's controls, and the bytes of one that is not
// UTF-8, shown as escapes so that nothing of it acts on a terminal. False when it cannot be stored.
[[nodiscard]] bool appendRefusedValue(TextBuffer& text, const RefusedUnitValue& refused);

// Checks every value the unit would hold; false, with the first that it cannot hold, when one
// of them is refused.
bool unitValuesUsable(const ServiceRegistration& registration, RefusedUnitValue& refused);

// Appends the unit file that runs 'registration' as 'account' to 'unit'; call it only when
// unitValuesUsable. False when the text cannot be stored.
[[nodiscard]] bool unitText(const ServiceRegistration& registration, UnitAccount& account, TextBuffer& unit);
