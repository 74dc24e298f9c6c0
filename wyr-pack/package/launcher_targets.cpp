// The targets wyr-pack packages for, and the folder each one's launchers are found in.
// SPDX-License-Identifier: Apache-2.0
#include "wyr-pack/package/launcher_targets.h"

#include "platform/process.h"
#include "text/text_buffer.h"
#include "wyr-pack/io/console_output.h"
#include "wyr-pack/io/file_io.h"

// The table is built from the rows macro, so its row order is the order --list-targets prints, and
// the first row is the fallback that ownLauncherTarget returns.
const LauncherTarget launcherTargets[] = {WYR_LAUNCHER_TARGET_ROWS};
// The count comes from the array's size, so adding a row needs no other change.
const size_t launcherTargetCount = sizeof launcherTargets / sizeof launcherTargets[0];

const LauncherTarget* findLauncherTarget(const std::string& name)
{
    // A linear, case-sensitive search. The first row with the name wins, so a repeated name would
    // find only its first row.
    for (size_t index = 0; index < launcherTargetCount; ++index) {
        if (name == launcherTargets[index].name)
            return &launcherTargets[index];
    }
    return nullptr;
}

const LauncherTarget& ownLauncherTarget()
{
    // The build names the system it compiles for; every build is one of the targets.
    const LauncherTarget* own = findLauncherTarget(WYR_OWN_TARGET);
    // The result always refers into the static table, which is why callers can compare targets by
    // address.
    return own != nullptr ? *own : launcherTargets[0];
}

std::vector<std::filesystem::path> launcherFolderCandidates(const LauncherTarget& target)
{
    // The folder of wyr-pack's own executable anchors every candidate. For example,
    // /opt/w/bin/wyr-pack gives the folder /opt/w/bin and the first candidate /opt/w/lib/wyr/NAME.
    TextBuffer own = executableFilePath();
    std::filesystem::path tool = nativePath(std::string(own.chars, static_cast<size_t>(own.length)));
    std::filesystem::path folder = tool.parent_path();
    std::vector<std::filesystem::path> candidates;
    candidates.push_back((folder.parent_path() / "lib" / "wyr" / target.name).lexically_normal());
    // This is an address comparison, which only works for a reference into launcherTargets; a copy
    // of the row would never match.
    if (&target == &ownLauncherTarget())
        candidates.push_back(folder);
    std::filesystem::path sibling = (folder.parent_path() / target.buildFolder).lexically_normal();
    // When buildFolder names wyr-pack's own folder, the sibling is that same folder, and it is
    // left out so it is not tried or listed twice.
    if (sibling != folder)
        candidates.push_back(sibling);
    return candidates;
}

namespace {

bool holdsLauncher(const std::filesystem::path& folder, const LauncherTarget& target)
{
    std::error_code error;
    // Only the console launcher decides whether a folder counts. The error_code overload turns a
    // folder that cannot be inspected into false instead of an exception.
    return std::filesystem::is_regular_file(folder / target.console, error);
}

std::string listFolders(const std::vector<std::filesystem::path>& folders)
{
    std::string list;
    for (const std::filesystem::path& folder : folders)
        list += (list.empty() ? "'" : ", '") + narrowName(folder) + "'";
    return list;
}

} // namespace

bool findTargetLauncher(const LauncherTarget& target, std::string& launcher, std::string& problem)
{
    std::vector<std::filesystem::path> candidates = launcherFolderCandidates(target);
    // Candidates are tried in order, and the first folder holding the console launcher wins even
    // if a later one holds it too.
    for (const std::filesystem::path& folder : candidates) {
        if (holdsLauncher(folder, target)) {
            launcher = narrowName(folder / target.console);
            return true;
        }
    }
    problem = std::string("no launcher for ") + target.name + ": there is no " + target.console + " in " +
              listFolders(candidates) + "; name one with --launcher";
    return false;
}

int runListTargets()
{
    const LauncherTarget& own = ownLauncherTarget();
    // Every target gets a line, found or missing, and the status is 0 either way.
    for (size_t index = 0; index < launcherTargetCount; ++index) {
        const LauncherTarget& target = launcherTargets[index];
        std::string line = std::string(target.name) + (&target == &own ? " (default)" : "");
        std::string launcher, problem;
        if (findTargetLauncher(target, launcher, problem)) {
            std::filesystem::path folder = nativePath(launcher).parent_path();
            line += ": " + narrowName(folder) + " " + target.console;
            std::error_code error;
            // The windowless launcher is named only when it sits in the same folder as the console
            // one that was found.
            if (target.windowless != nullptr && std::filesystem::is_regular_file(folder / target.windowless, error))
                line += std::string(" ") + target.windowless;
        } else {
            // The problem text from findTargetLauncher is dropped, and the candidate folders are
            // computed again for a shorter line.
            line +=
                ": missing, no " + std::string(target.console) + " in " + listFolders(launcherFolderCandidates(target));
        }
        printOutput("%s\n", line.c_str());
    }
    return 0;
}
