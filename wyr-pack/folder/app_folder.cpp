// The application folder: the packaged executable beside a runtime that jlink trims to what the jars use.
// SPDX-License-Identifier: Apache-2.0
#include "wyr-pack/folder/app_folder.h"

#include <algorithm>
#include <random>
#include <set>

#include "wyr-pack/folder/folder_archive.h"
#include "wyr-pack/folder/java_tools.h"
#include "wyr-pack/folder/jmod_names.h"
#include "wyr-pack/io/console_output.h"
#include "wyr-pack/io/file_io.h"
#include "wyr-pack/io/interruption.h"
#include "wyr-pack/package/launcher_choice.h"
#include "wyr-pack/package/packager.h"

const char* const bundledRuntimeFolder = "runtime";

namespace {

namespace fs = std::filesystem;

// A folder made beside its target under a name of its own, removed with all it holds unless it
// was moved to the target's name.
class TemporaryFolder {
public:
    TemporaryFolder() = default;
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder()
    {
        std::error_code error;
        if (!path.empty())
            fs::remove_all(path, error);
    }

    bool create(const fs::path& target, std::string& problem)
    {
        fs::path parent = target.parent_path().empty() ? fs::path(".") : target.parent_path();
        std::random_device random;
        for (int attempt = 0; attempt < 16; ++attempt) {
            char suffix[16];
            snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
            fs::path candidate = parent / nativePath(std::string(".wyr-pack-") + suffix + ".tmp");
            std::error_code error;
            // create_directory is false for a name that exists already, which stays someone else's.
            if (fs::create_directory(candidate, error)) {
                path = candidate;
                return true;
            }
            if (error) {
                problem = error.message();
                return false;
            }
        }
        problem = "no free temporary name in " + inQuotes(narrowName(parent));
        return false;
    }

    const fs::path& get() const { return path; }

    bool moveTo(const fs::path& target, std::string& problem)
    {
        std::error_code error;
        fs::rename(path, target, error);
        if (error) {
            problem = error.message();
            return false;
        }
        path.clear();
        return true;
    }

private:
    fs::path path;
};

// The output's last part, without trailing separators.
std::string lastPart(const std::string& output)
{
    fs::path path = nativePath(output);
    while (!path.empty() && path.filename().empty() && path.has_relative_path())
        path = path.parent_path();
    return narrowName(path.filename());
}

bool checkFolderFlags(const PackOptions& options, std::string& problem)
{
    for (const SettingLine& line : options.settings) {
        if (line.key == SettingsKey::jvmDll || line.key == SettingsKey::jreOrder) {
            problem = line.flag + " does not go with --runtime: the application folder's executable takes only" +
                      " the runtime beside it (an administrator's settings file may still name another)";
            return false;
        }
    }
    return true;
}

// A modular program's modules, linked into the runtime: the main module's name, and the
// --module-path entries as files here, which the folder then needs no module path for.
void takeApplicationModules(const PackOptions& options, std::vector<std::string>& added,
                            std::vector<std::string>& applicationModules, std::vector<SettingLine>& kept)
{
    for (const SettingLine& line : options.settings) {
        if (line.key == SettingsKey::mainModule)
            added.push_back(line.value.substr(0, line.value.find('/')));
        if (line.key != SettingsKey::modulePath) {
            kept.push_back(line);
            continue;
        }
        size_t start = 0;
        while (start <= line.value.size()) {
            size_t end = std::min(line.value.find(';', start), line.value.size());
            if (end > start)
                applicationModules.push_back(line.value.substr(start, end - start));
            start = end + 1;
        }
    }
}

uint64_t folderSize(const fs::path& folder)
{
    uint64_t total = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        std::error_code ignored;
        // A link, such as the legal files some JDKs share between modules, takes no room of its own.
        if (fs::is_regular_file(entry->symlink_status(ignored)))
            total += entry->file_size(ignored);
    }
    return total;
}

} // namespace

int runFolder(const PackOptions& options, const FolderExtras& extras)
{
    std::string problem;
    if (!checkFolderFlags(options, problem))
        return failure(problem);
    FolderArchiveKind archive = folderArchiveKind(options.output);
    std::string top = archive == FolderArchiveKind::none ? lastPart(options.output) : folderArchiveStem(options.output);
    std::string name = options.name.empty() ? top : options.name;
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos)
        return failure("no application name in " + inQuotes(options.output) + ": give --name NAME");
    fs::path destination = nativePath(options.output);
    std::error_code error;
    // A folder is never merged into one that exists; an archive file is replaced as a whole.
    if (archive == FolderArchiveKind::none && fs::symlink_status(destination, error).type() != fs::file_type::not_found)
        return failure(inQuotes(options.output) + " exists already; remove it, or give another -o");
    if (archive != FolderArchiveKind::none && !mayReplace(options.output, problem))
        return failure(inQuotes(options.output) + " " + problem);

    std::string launcher;
    if (!chooseLauncher(options, launcher, problem))
        return failure(problem);
    std::vector<uint8_t> head;
    std::string launcherSystem, launcherMachine;
    if (!readProgramHead(nativePath(launcher), head, problem))
        return failure("cannot read the launcher " + inQuotes(launcher) + ": " + problem);
    if (!programSystem(head, launcherSystem, launcherMachine))
        return failure(inQuotes(launcher) + " is not a wyr launcher");

    JdkFacts runtime, tools;
    if (!readJdkFacts(options.runtime, runtime, problem))
        return failure("--runtime: " + problem);
    if (runtime.system != launcherSystem || runtime.machine != launcherMachine)
        return failure("the runtime " + inQuotes(options.runtime) + " is for " + runtime.system + " " +
                       runtime.machine + ", but the launcher " + inQuotes(launcher) + " is for " + launcherSystem +
                       " " + launcherMachine + "; give a runtime and a launcher of one system and processor");
    std::string jlink, hostName, hostMachine;
    if (!chooseJlink(runtime, options.jlink, jlink, tools, problem) || !hostSystem(hostName, hostMachine, problem))
        return failure(problem);
    std::vector<std::string> modules, added = options.addModules, applicationModules;
    std::vector<SettingLine> settings;
    added.insert(added.end(), extras.modules.begin(), extras.modules.end());
    takeApplicationModules(options, added, applicationModules, settings);
    if (!findModules(jlink, runtime, options.jars, added, modules, problem))
        return failure(problem);
    // jlink writes some jmod entries out as files under their own names, whichever JDK the jmods
    // came from: a hostile one must not make the trusted jlink write elsewhere.
    std::vector<std::string> modulePath = {narrowName(nativePath(options.runtime) / "jmods")};
    modulePath.insert(modulePath.end(), applicationModules.begin(), applicationModules.end());
    if (!checkJmodNames(modulePath, problem))
        return failure(problem);

    TemporaryFolder building;
    if (!building.create(destination, problem))
        return failure("cannot make a folder beside " + inQuotes(options.output) + ": " + problem);
    bool runsHere = runtime.system == hostName && runtime.machine == hostMachine;
    if (interruption() != 0 || !linkRuntime(jlink, tools, runtime, modules, applicationModules, runsHere,
                                            narrowName(building.get() / bundledRuntimeFolder), problem))
        return interruption() != 0 ? 1 : failure(problem);

    bool windows = launcherSystem == "Windows";
    PackOptions packing = options;
    packing.launcher = launcher;
    packing.gui = false;
    packing.settings = settings;
    packing.output = narrowName(building.get() / nativePath(name + (windows ? ".exe" : "")));
    // Relative, so beside the executable wherever the folder goes.
    std::string library =
        std::string(bundledRuntimeFolder) + (windows ? "\\bin\\server\\jvm.dll" : "/lib/server/libjvm.so");
    packing.settings.push_back({SettingsKey::jvmDll, library, "--runtime"});
    packing.settings.push_back({SettingsKey::jreOrder, "c", "--runtime"});
    int status = runPack(packing);
    if (status != 0)
        return status;
    for (const auto& file : extras.files) {
        fs::path copy = building.get() / nativePath(file.first);
        fs::create_directories(copy.parent_path(), error);
        if (error || !fs::copy_file(nativePath(file.second), copy, error))
            return failure("cannot copy " + inQuotes(file.second) + " into the folder: " + error.message());
    }
    if (interruption() != 0)
        return 1;
    if (archive != FolderArchiveKind::none) {
        OutputFile file;
        fs::perms readable =
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
        if (!file.create(options.output, problem) || !writeFolderArchive(building.get(), top, archive, file, problem) ||
            interruption() != 0 || !file.commit(readable, problem))
            return interruption() != 0 ? 1 : failure("cannot write " + inQuotes(options.output) + ": " + problem);
        return 0;
    }
    if (!building.moveTo(destination, problem))
        return failure("cannot write " + inQuotes(options.output) + ": " + problem);
    return 0;
}

std::string folderExecutable(const std::string& folder, std::string& problem)
{
    fs::path root = nativePath(folder);
    std::string name = lastPart(folder);
    std::error_code error;
    for (const char* extension : {"", ".exe"}) {
        fs::path candidate = root / nativePath(name + extension);
        if (fs::is_regular_file(candidate, error))
            return narrowName(candidate);
    }
    // A folder renamed after it was written: the one launcher in it.
    std::vector<std::string> launchers;
    for (fs::directory_iterator entry(root, error), end; !error && entry != end; entry.increment(error)) {
        std::vector<uint8_t> head;
        std::string system, machine, unread;
        std::error_code kind;
        // A file that cannot be read is no launcher to choose.
        if (entry->is_regular_file(kind) && readProgramHead(entry->path(), head, unread) &&
            programSystem(head, system, machine))
            launchers.push_back(narrowName(entry->path()));
    }
    if (launchers.size() == 1)
        return launchers[0];
    problem = launchers.empty() ? "holds no executable" : "holds more than one executable; name the one to inspect";
    return std::string();
}

void printBundledRuntime(const std::string& executable)
{
    fs::path runtime = nativePath(executable).parent_path() / bundledRuntimeFolder;
    std::error_code error;
    if (!fs::is_directory(runtime, error)) {
        printOutput("bundled runtime: none\n");
        return;
    }
    JdkFacts facts;
    std::string problem;
    if (!readJdkFacts(narrowName(runtime), facts, problem)) {
        printOutput("bundled runtime: %s/ (%s)\n", bundledRuntimeFolder, printable(problem).c_str());
        return;
    }
    uint64_t size = folderSize(runtime);
    printOutput("bundled runtime: %s/\n", bundledRuntimeFolder);
    printOutput("  version: %s\n", printable(facts.version).c_str());
    printOutput("  system: %s %s\n", printable(facts.system).c_str(), printable(facts.machine).c_str());
    printOutput("  modules: %s\n", printable(facts.modules).c_str());
    printOutput("  size: %llu bytes (%.1f MiB)\n", static_cast<unsigned long long>(size),
                static_cast<double>(size) / (1024.0 * 1024.0));
}
