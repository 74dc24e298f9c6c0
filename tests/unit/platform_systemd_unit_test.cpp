// The values of a systemd unit: which ones systemd would read back as given, and how they are written.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>

#include "platform/posix/systemd_unit.h"

namespace {

const char* const refused = nullptr;

struct Case {
    UnitValueKind kind;
    const char* value;
    // The text written, or refused.
    const char* written;
};

} // namespace

// What systemd unquotes and expands in each kind of setting is escaped; what it would read as
// another value, or as more lines of the unit, is refused.
TEST(SystemdUnit, ValuesAreWrittenAsSystemdReadsThemOrRefused)
{
    const UnitValueKind text = UnitValueKind::text;
    const UnitValueKind path = UnitValueKind::path;
    const UnitValueKind command = UnitValueKind::command;
    const Case cases[] = {
        {text, "My service", "My service"},
        {text, "100% done", "100%% done"},
        {text, "%n%%", "%%n%%%%"},
        {text, "quotes \" ' and $HOME \\x41", "quotes \" ' and $HOME \\x41"},
        {text, "ends in \\", "ends in \\ "},
        {text, "", ""},
        {text, "\xe4\xb8\xad\xe6\x96\x87", "\xe4\xb8\xad\xe6\x96\x87"},
        {text, " leading", refused},
        {text, "trailing ", refused},
        {text, "two\nlines", refused},
        {text, "cr\r", refused},
        {text, "tab\t", refused},
        {text, "escape \x1b[31m", refused},
        {text, "delete \x7f", refused},
        {text, "caf\xe9", refused},
        {text, "overlong \xc0\xaf", refused},
        {text, "surrogate \xed\xa0\x80", refused},
        {text, "cut \xe4\xb8", refused},
        {path, "/srv/app", "\"/srv/app\""},
        {path, "/srv/my app", "\"/srv/my app\""},
        {path, "/srv/a\"b", "\"/srv/a\\\"b\""},
        {path, "/srv/trailing\\", "\"/srv/trailing\\\\\""},
        {path, "/srv/\\x41", "\"/srv/\\\\x41\""},
        {path, "/srv/100% $HOME 'q'", "\"/srv/100%% $HOME 'q'\""},
        {path, "/srv/..data/x..", "\"/srv/..data/x..\""},
        {path, "/srv/x\" \"/\nExecStartPre=+/bin/sh", refused},
        {path, "relative", refused},
        {path, "-/srv/app", refused},
        {path, "/srv/../etc", refused},
        {path, "/srv/..", refused},
        {path, "/srv//../etc", refused},
        {path, "/srv/\t", refused},
        {command, "/opt/my app/run", "\"/opt/my app/run\""},
        {command, "/opt/100%/run", "\"/opt/100%%/run\""},
        {command, "/opt/it's/run", refused},
        {command, "/opt/a\"b/run", refused},
        {command, "/opt/a\\b/run", refused},
        {command, "run", refused},
    };
    for (const Case& c : cases) {
        const char* problem = unitValueProblem(c.kind, c.value);
        if (c.written == refused) {
            EXPECT_NE(problem, nullptr) << c.value;
            continue;
        }
        EXPECT_EQ(problem, nullptr) << c.value;
        TextBuffer unit("Key=");
        ASSERT_TRUE(appendUnitValue(unit, c.kind, c.value));
        EXPECT_EQ(std::string(unit.CStr()), std::string("Key=") + c.written) << c.value;
    }
}

// The first value the unit cannot hold is named with its setting, and shown so that its line ends
// and escapes do nothing to a terminal.
TEST(SystemdUnit, ARefusedValueIsNamedAndShownEscaped)
{
    char executable[] = "/opt/app/run";
    char dependencies[] = "good.service\0bad name\0";
    struct RefusalCase {
        const char* displayName;
        const char* workingFolder;
        bool hardened;
        const char* dependencies;
        const char* shown;
    };
    const RefusalCase cases[] = {
        {"App", "/srv/a\nUser=root", true, "",
         "ReadWritePaths= '/srv/a\\nUser=root': it holds a line end or another control character"},
        {"App", "/srv/\x1b[2J\xe9", true, "",
         "ReadWritePaths= '/srv/\\x1b[2J\\xe9': it holds a line end or another control character"},
        {"App\r", "/srv/a", true, "", "Description= 'App\\r': it holds a line end or another control character"},
        {"App", "/srv/a", true, dependencies, "After= 'bad name': systemd takes no unit of that name"},
        {"App", "/srv/\xe9t\xe9", true, "", "ReadWritePaths= '/srv/\\xe9t\\xe9': it is not UTF-8"},
    };
    for (const RefusalCase& c : cases) {
        ServiceRegistration registration{};
        registration.executable = executable;
        registration.name = "app";
        registration.displayName = c.displayName;
        registration.dependencies = c.dependencies;
        registration.hardened = c.hardened;
        registration.workingFolder = c.workingFolder;
        RefusedUnitValue refusal;
        ASSERT_FALSE(unitValuesUsable(registration, refusal)) << c.shown;
        TextBuffer shown;
        ASSERT_TRUE(appendRefusedValue(shown, refusal));
        EXPECT_EQ(std::string(shown.CStr()), c.shown);
    }
    // Without the sandbox the working folder is not written into the unit, and needs no check.
    ServiceRegistration plain{};
    plain.executable = executable;
    plain.name = "app";
    plain.displayName = "App";
    plain.dependencies = "";
    plain.workingFolder = "../anywhere\n";
    RefusedUnitValue refusal;
    EXPECT_TRUE(unitValuesUsable(plain, refusal));
}
