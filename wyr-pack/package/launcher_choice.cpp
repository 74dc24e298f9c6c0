// The launcher a package starts from: named by --launcher or found for the target, and the windowless one for --gui.
// SPDX-License-Identifier: Apache-2.0
#include "wyr-pack/package/launcher_choice.h"

#include <stdint.h>

#include <filesystem>
#include <vector>

#include "wyr-pack/image/launcher_kind.h"
#include "wyr-pack/io/console_output.h"
#include "wyr-pack/io/file_io.h"
#include "wyr-pack/package/launcher_targets.h"

bool chooseLauncher(const PackOptions& options, std::string& launcher, std::string& problem)
{
    launcher = options.launcher;
    if (launcher.empty()) {
        const LauncherTarget* target =
            options.target.empty() ? &ownLauncherTarget() : findLauncherTarget(options.target);
        if (!findTargetLauncher(*target, launcher, problem))
            return false;
    }
    if (!options.gui)
        return true;
    std::vector<uint8_t> bytes;
    if (!readFileBytes(launcher, bytes, problem)) {
        problem = "cannot read the launcher " + inQuotes(launcher) + ": " + problem;
        return false;
    }
    LauncherFacts facts = readLauncherFacts(bytes.data(), bytes.size());
    if (facts.kind == LauncherKind::windowless)
        return true;
    if (facts.kind != LauncherKind::console) {
        problem = "--gui makes a windowless Windows program, but " + inQuotes(launcher) + " is a " +
                  describeLauncher(facts) + "; name a Windows launcher with --launcher";
        return false;
    }
    std::filesystem::path usual = nativePath(launcher);
    std::filesystem::path windowless = usual.parent_path() / "wyrw";
    windowless += usual.extension();
    std::error_code error;
    if (!std::filesystem::exists(windowless, error)) {
        problem = "--gui takes the windowless launcher beside " + inQuotes(launcher) + ", but there is no " +
                  inQuotes(narrowName(windowless)) + "; name one with --launcher";
        return false;
    }
    launcher = narrowName(windowless);
    return true;
}
