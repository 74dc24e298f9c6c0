// What a run of wyr-pack is asked to do: what to package, with which settings, or which file to inspect.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include "config/settings_keys.h"
#include "wyr-pack/image/stub_strings.h"

struct SettingLine {
    SettingsKey key;
    std::string value;
    // The flag that gave it, for messages.
    std::string flag;
};

struct PackOptions {
    enum class Mode { pack, inspect, help, version, listTargets };
    Mode mode = Mode::pack;
    std::string output;
    std::string launcher;
    // The target whose installed launcher to copy, when --launcher names none.
    std::string target;
    std::string settingsFile;
    std::string inspected;
    // Settings from flags, in the order given.
    std::vector<SettingLine> settings;
    // Service name, display name, description, dependencies; only the given ones are rewritten.
    std::string serviceTexts[serviceTextCount];
    bool serviceTextGiven[serviceTextCount] = {};
    bool noBridge = false;
    // The windowless launcher: wyrw beside the usual one, unless --launcher names a windowless one.
    bool gui = false;
    // The application's icon file, and the version record's numbers and texts as KEY, VALUE.
    std::string iconFile;
    std::vector<std::pair<std::string, std::string>> versionInfo;
    // Leaves the UTF-8 code page out of a Windows launcher's manifest.
    bool ansiCodePage = false;
    // Leaves out the startup_cache line that is written by default.
    bool noStartupCache = false;
    // Packages the jars given alone, none that their Class-Path attributes name.
    bool noClassPath = false;
    std::vector<std::string> jars;
    // An application folder: the JDK linked into its runtime, the jlink that links it, the
    // executable's name, and the modules linked on top of those the jars use (comma lists).
    std::string runtime;
    std::string jlink;
    std::string name;
    std::vector<std::string> addModules;
};
