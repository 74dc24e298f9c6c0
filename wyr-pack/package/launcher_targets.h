// The targets wyr-pack packages for, and the folder each one's launchers are found in.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stddef.h>

#include <filesystem>
#include <string>
#include <vector>

#include "launcher_target_table.h"

struct LauncherTarget {
    // The name --target takes.
    const char* name;
    const char* console;
    // The windowless launcher beside the console one, or null where the system has none.
    const char* windowless;
    // The folder of the target's build in a build tree (the CMake presets' names).
    const char* buildFolder;
};

extern const LauncherTarget launcherTargets[];
extern const size_t launcherTargetCount;

// Null for a name that is none of the targets.
const LauncherTarget* findLauncherTarget(const std::string& name);
// The system this wyr-pack runs on: the default target.
const LauncherTarget& ownLauncherTarget();

// The folders that may hold the target's launchers, in the order they are tried: lib/wyr/NAME of
// an installed layout (wyr-pack in bin/ beside lib/), then in a build tree wyr-pack's own folder
// for its own system and the sibling build folder.
std::vector<std::filesystem::path> launcherFolderCandidates(const LauncherTarget& target);

// The target's console launcher from the first folder that holds it; false, with the folders
// looked in, when none does.
bool findTargetLauncher(const LauncherTarget& target, std::string& launcher, std::string& problem);

// wyr-pack --list-targets: each target, the default marked, with its launchers' folder or the
// folders looked in. Exit status 0.
int runListTargets();
