// Applies the env lines to the process environment and enters the workdir folder.
// SPDX-License-Identifier: Apache-2.0
#include "config/process_settings.h"

#include <string.h>

#include "config/launch_config.h"
#include "platform/process.h"
#include "platform/trace.h"

namespace {

void applyEnvironmentLine(void*, const char* line)
{
    // Values are often secrets and the trace goes wherever standard error does: it names the
    // variables only, and shows nothing of a line it cannot split into a name and a value.
    const char* equals = strchr(line, '=');
    if (equals == nullptr || equals == line) {
        trace("settings", "env", "a line passed over: not NAME=value");
        return;
    }
    TextBuffer name(line, static_cast<int32_t>(equals - line));
    // Expanded here, not before the loop, so that a line sees the variables of the lines before it.
    TextBuffer value = expandVariables(TextBuffer(equals + 1));
    TextBuffer subject = Concat("env ", name);
    if (!setEnvironment(name.CStr(), value.CStr())) {
        trace("settings", subject.CStr(), "refused by the system");
        return;
    }
    trace("settings", subject.CStr(), "set");
}

} // namespace

void applyEnvironmentSettings() { theLaunchConfig->settingValues(SettingsKey::env, applyEnvironmentLine, nullptr); }

bool enterWorkingFolder(TextBuffer& folder)
{
    folder.Truncate(0);
    if (!folder.Append(folderSetting(SettingsKey::workdir)))
        return false;
    if (folder.length == 0)
        return true;
    TextBuffer subject = Concat("workdir ", folder);
    bool entered = changeCurrentDirectory(folder.CStr());
    trace("settings", subject.CStr(), entered ? "entered" : "cannot be entered");
    return entered;
}
