// wyr-pack's own flags in one table: their names, their values, how often each may be given, what it sets, and the help text made from them.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stddef.h>

#include <string>

#include "config/settings_keys.h"

// What follows a flag: nothing, a file or folder name that may not be empty (a second one is
// refused before the empty one), a text that may not be empty, or a KEY=VALUE entry with a rule
// of its own.
enum class FlagValue { none, fileName, text, entry };

// A flag given again: refused, or taken once more (a switch then stays on).
enum class FlagUses { once, repeatable };

enum class FlagAction {
    help,
    version,
    listTargets,
    output,
    target,
    launcher,
    gui,
    settingsFile,
    noBridge,
    ansiCodePage,
    noStartupCache,
    noClassPath,
    inspect,
    runtime,
    jlink,
    addModules,
    name,
    icon,
    versionInfo,
};

// Where --help lists a flag: in the usage lines alone, or under a group's heading.
enum class FlagGroup { usageOnly, general, folder, resources };

struct PackFlag {
    const char* name;
    // The short form, such as -o, or nullptr.
    const char* alias;
    // What --help calls the value, such as OUT; nullptr for a switch.
    const char* valueName;
    FlagValue value;
    FlagUses uses;
    FlagAction action;
    FlagGroup group;
    // The help text, its lines separated by '\n'.
    const char* help;
};

const PackFlag* findPackFlag(const std::string& flag);

// A setting flag is its key's name behind "--", each '_' a '-': --jre-order writes jre_order.
// Every key has one but startup_cache, which is written by default and left out by
// --no-startup-cache.
const SettingsKeyFacts* findSettingFlag(const std::string& flag);
std::string settingFlag(const SettingsKeyFacts& facts);

// The --help text.
std::string packUsage();
