// The JDKs an application folder is linked from: their release files, and running their jdeps and jlink.
// SPDX-License-Identifier: Apache-2.0
#include "wyr-pack/folder/java_tools.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "discovery/runtime_release.h"
#include "discovery/version_check.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/program_run.h"
#include "platform/runtime_files.h"
#include "text/text_buffer.h"
#include "wyr-pack/image/launcher_kind.h"
#include "wyr-pack/io/console_output.h"
#include "wyr-pack/io/file_io.h"

namespace {

namespace fs = std::filesystem;

// The release file's OS_ARCH in the launcher facts' names.
std::string machineOfArch(const std::string& arch)
{
    // Maps the spellings a release file may use for the two x86 kinds onto x86_64 and i686. Any
    // other value passes through unchanged, and an empty one stays empty, so the caller can look
    // elsewhere.
    if (arch == "x86_64" || arch == "amd64")
        return "x86_64";
    if (arch == "x86" || arch == "i386" || arch == "i586" || arch == "i686")
        return "i686";
    return arch;
}

// Copies the text into a TextBuffer because releaseValue works on C strings. A missing key gives
// an empty string, which callers treat as unknown.
std::string releaseText(const std::string& text, const char* key)
{
    TextBuffer value;
    TextBuffer whole(text.c_str(), static_cast<int32_t>(text.size()));
    if (!releaseValue(whole.CStr(), key, value))
        return std::string();
    return std::string(value.chars, static_cast<size_t>(value.length));
}

// A tool of a JDK's bin folder, named as this system names programs.
fs::path toolPath(const std::string& home, const char* tool)
{
    return nativePath(home) / "bin" / nativePath(std::string(tool) + programFileSuffix);
}

// Any error, a missing path included, counts as no file.
bool isFile(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// The folders a local JDK may be in, as the runtime search looks for one: JAVA_HOME, the
// system's JDK folder, then the java on the PATH.
std::vector<std::string> localJdkHomes()
{
    std::vector<std::string> homes;
    TextBuffer value;
    // An unset or empty JAVA_HOME adds nothing.
    if (readEnvironment("JAVA_HOME", value) && value.length > 0)
        homes.push_back(value.CStr());
    std::error_code error;
    std::vector<std::string> system;
    // A missing /usr/lib/jvm sets 'error' and adds nothing. The listing is sorted so the search
    // order does not depend on the system's order.
    for (fs::directory_iterator entry("/usr/lib/jvm", error), end; !error && entry != end; entry.increment(error))
        system.push_back(narrowName(entry->path()));
    std::sort(system.begin(), system.end());
    homes.insert(homes.end(), system.begin(), system.end());
    if (readEnvironment("PATH", value)) {
        std::string path = value.CStr();
        size_t start = 0;
        // Splits PATH at ':' or ';', so a list written for either system works. Using '<=' lets
        // the part after the last separator be looked at too.
        while (start <= path.size()) {
            size_t end = path.find_first_of(":;", start);
            if (end == std::string::npos)
                end = path.size();
            // Each PATH folder's parent gets bin/java appended, and canonical follows links to the
            // real program. For example, /usr/bin leads to /usr/bin/java, which may resolve to
            // /usr/lib/jvm/x/bin/java, and two parents up gives the home /usr/lib/jvm/x.
            fs::path java = toolPath(narrowName(nativePath(path.substr(start, end - start)).parent_path()), "java");
            fs::path resolved = fs::canonical(java, error);
            // Empty PATH parts are skipped. A home may appear more than once, since a candidate is
            // only tried.
            if (!error && start != end)
                homes.push_back(narrowName(resolved.parent_path().parent_path()));
            start = end + 1;
        }
    }
    return homes;
}

// Runs the command and captures its output. It fails when the program cannot start or exits
// non-zero, and in the second case the problem carries the output with its trailing line ends cut,
// so the tool's own message is shown.
bool runTool(const std::vector<std::string>& command, const std::string& name, std::string& output,
             std::string& problem)
{
    TextList arguments;
    for (const std::string& argument : command) {
        if (!arguments.Add(argument.c_str())) {
            problem = "out of memory for the command line of " + name;
            return false;
        }
    }
    TextBuffer text;
    int status = 0;
    if (!runProgramForOutput(arguments, text, status)) {
        problem = "cannot start " + name + " " + inQuotes(arguments.Item(0));
        return false;
    }
    // No output at all (null chars) gives an empty string.
    output.assign(text.chars == nullptr ? "" : text.chars, static_cast<size_t>(text.length));
    if (status != 0) {
        while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
            output.pop_back();
        problem = name + " failed (exit status " + std::to_string(status) + "): " + output;
        return false;
    }
    return true;
}

std::string sameJdkHint(const JdkFacts& target)
{
    return "a JDK " + std::to_string(target.feature) + " that runs here; name its jlink with --jlink, or set JAVA_HOME";
}

// A jlink of another JDK takes the target's modules from its jmods folder.
bool linksFromJmods(const JdkFacts& target, std::string& problem)
{
    // hasJmods is set by readJdkFacts from the presence of jmods/java.base.jmod.
    if (target.hasJmods)
        return true;
    problem =
        "the runtime " + inQuotes(target.home) + " has no jmods folder, which a jlink of another JDK needs to link it";
    return false;
}

} // namespace

bool readProgramHead(const fs::path& path, std::vector<uint8_t>& bytes, std::string& reason)
{
    InputFile file;
    if (!file.open(narrowName(path), reason))
        return false;
    // At most the first 64 KiB (65536 bytes) is read for readLauncherFacts, and a shorter file is
    // read whole.
    bytes.resize(static_cast<size_t>(std::min<uint64_t>(file.size(), 64 << 10)));
    if (file.read(0, bytes.size(), bytes.data()))
        return true;
    reason = file.readProblem();
    return false;
}

// Any kind other than elf is named Windows, including an unknown kind for which a machine was
// still found. The result is false only when both the kind and the machine are unknown.
bool programSystem(const std::vector<uint8_t>& bytes, std::string& system, std::string& machine)
{
    LauncherFacts facts = readLauncherFacts(bytes.data(), bytes.size());
    if (facts.kind == LauncherKind::unknown && facts.machine.empty())
        return false;
    system = facts.kind == LauncherKind::elf ? "Linux" : "Windows";
    machine = facts.machine;
    return true;
}

// Reads the version, system, machine and module list from the JDK's release file. When the system
// or machine is missing, it falls back to the kind of the JDK's jvm library. The feature is the
// major number that parseVersion finds in JAVA_VERSION.
bool readJdkFacts(const std::string& home, JdkFacts& facts, std::string& problem)
{
    // Resets every field first, so a call that fails keeps no facts of a JDK read earlier.
    facts = JdkFacts();
    facts.home = home;
    std::vector<uint8_t> bytes;
    std::string reason;
    fs::path release = nativePath(home) / "release";
    if (!readFileBytes(narrowName(release), bytes, reason)) {
        problem = inQuotes(home) + " is not a Java runtime: it has no release file (" + reason + ")";
        return false;
    }
    std::string text(bytes.begin(), bytes.end());
    facts.version = releaseText(text, "JAVA_VERSION");
    facts.feature = parseVersion(facts.version.c_str()).major;
    facts.system = releaseText(text, "OS_NAME");
    facts.machine = machineOfArch(releaseText(text, "OS_ARCH"));
    facts.modules = releaseText(text, "MODULES");
    // A JAVA_VERSION that is missing or cannot be parsed gives no positive feature.
    if (facts.feature <= 0) {
        problem = "the release file of " + inQuotes(home) + " names no JAVA_VERSION";
        return false;
    }
    if (facts.system.empty() || facts.machine.empty()) {
        std::vector<uint8_t> head;
        fs::path windows = nativePath(home) / "bin" / "server" / "jvm.dll";
        fs::path linux = nativePath(home) / "lib" / "server" / "libjvm.so";
        std::string system, machine;
        std::string unread;
        // The Windows library is tried first, then the Linux one. The first that can be read is
        // the only one judged, and the reason in 'unread' is not reported.
        if ((readProgramHead(windows, head, unread) || readProgramHead(linux, head, unread)) &&
            programSystem(head, system, machine)) {
            // Values from the release file win, and the library fills in only what the release
            // file left empty.
            facts.system = facts.system.empty() ? system : facts.system;
            facts.machine = facts.machine.empty() ? machine : facts.machine;
        }
    }
    if (facts.system.empty() || facts.machine.empty()) {
        problem = "cannot tell the system and processor of the runtime " + inQuotes(home) +
                  ": its release file has no OS_NAME or OS_ARCH, and it has no jvm library";
        return false;
    }
    std::error_code error;
    // jmods is judged by its java.base module alone, and a failed check counts as having none.
    facts.hasJmods = fs::is_regular_file(nativePath(home) / "jmods" / "java.base.jmod", error);
    return true;
}

bool hostSystem(std::string& system, std::string& machine, std::string& problem)
{
    TextBuffer own = executableFilePath();
    std::vector<uint8_t> head;
    // This reason stands only when executableFilePath gives nothing, so readProgramHead never
    // runs.
    std::string reason = "the system does not name it";
    if (own.length == 0 || !readProgramHead(nativePath(own.CStr()), head, reason)) {
        problem = "cannot read wyr-pack's own executable to tell the system it runs on: " + reason;
        return false;
    }
    if (!programSystem(head, system, machine)) {
        problem = "wyr-pack's own executable is of no kind it knows, so it cannot tell the system it runs on";
        return false;
    }
    return true;
}

// Picks a jlink that runs on this machine and has the target's feature version. It tries, in this
// order, the one named by --jlink, the target's own, then the first fitting local JDK. 'tools'
// receives the facts of the JDK the chosen jlink belongs to, and linkRuntime compares its home
// with the target's to decide whether to pass the target's jmods.
bool chooseJlink(const JdkFacts& target, const std::string& given, std::string& jlink, JdkFacts& tools,
                 std::string& problem)
{
    std::string system, machine;
    if (!hostSystem(system, machine, problem))
        return false;
    auto runsHere = [&](const JdkFacts& facts) { return facts.system == system && facts.machine == machine; };
    if (!given.empty()) {
        std::error_code error;
        fs::path named = nativePath(given);
        bool folder = fs::is_directory(named, error);
        // --jlink may name a JDK folder or a jlink program. For a program, the JDK is two folders
        // up, so /opt/jdk/bin/jlink gives /opt/jdk.
        fs::path tool = folder ? toolPath(given, "jlink") : named;
        std::string home = narrowName(folder ? named : named.parent_path().parent_path());
        if (!isFile(tool)) {
            problem = "--jlink " + inQuotes(given) + ": there is no jlink at " + inQuotes(narrowName(tool));
            return false;
        }
        if (!readJdkFacts(home, tools, problem)) {
            problem = "--jlink " + inQuotes(given) + ": " + problem;
            return false;
        }
        if (!runsHere(tools)) {
            problem = "--jlink " + inQuotes(given) + " is a " + tools.system + " " + tools.machine +
                      " JDK, which does not run on this " + system + " " + machine + " machine";
            return false;
        }
        if (tools.feature != target.feature) {
            problem = "--jlink " + inQuotes(given) + " is of Java " + tools.version + ", but the runtime is of Java " +
                      target.version + "; jlink links only a runtime of its own feature version";
            return false;
        }
        jlink = narrowName(tool);
        // The runtime's own jlink, named: it links from its own modules, whatever they are.
        if (fs::equivalent(nativePath(home), nativePath(target.home), error)) {
            tools.home = target.home;
            return true;
        }
        // Otherwise another JDK links the target, which needs the target's jmods.
        return linksFromJmods(target, problem);
    }
    // The target runs here, so its own jlink links from its own modules and no jmods are needed.
    if (runsHere(target)) {
        fs::path tool = toolPath(target.home, "jlink");
        if (!isFile(tool)) {
            problem = "the runtime " + inQuotes(target.home) + " has no jlink (" + inQuotes(narrowName(tool)) +
                      "): give a JDK, not a JRE, to --runtime";
            return false;
        }
        tools = target;
        jlink = narrowName(tool);
        return true;
    }
    // The first fit wins, in localJdkHomes' order. A home whose facts cannot be read is simply
    // skipped.
    for (const std::string& home : localJdkHomes()) {
        JdkFacts candidate;
        std::string ignored;
        fs::path tool = toolPath(home, "jlink");
        if (isFile(tool) && readJdkFacts(home, candidate, ignored) && runsHere(candidate) &&
            candidate.feature == target.feature) {
            tools = candidate;
            jlink = narrowName(tool);
            return linksFromJmods(target, problem);
        }
    }
    problem = "the runtime " + inQuotes(target.home) + " is of Java " + target.version + " for " + target.system + " " +
              target.machine + ", and no jlink of Java " + std::to_string(target.feature) +
              " runs here to link it: install " + sameJdkHint(target);
    return false;
}

// Runs jdeps from jlink's own bin folder on the class-path jars and takes the comma-separated list
// it prints. It then adds java.base and each --add-modules list, and returns the names sorted and
// without repeats through the set. For example, jdeps giving 'java.sql,java.desktop' and
// --add-modules giving 'jdk.crypto.ec' yield java.base, java.desktop, java.sql, jdk.crypto.ec.
bool findModules(const std::string& jlink, const JdkFacts& target, const std::vector<std::string>& jars,
                 const std::vector<std::string>& added, std::vector<std::string>& modules, std::string& problem)
{
    fs::path jlinkPath = nativePath(jlink);
    fs::path jdeps = jlinkPath.parent_path() / nativePath(std::string("jdeps") + programFileSuffix);
    // --multi-release with the target's feature makes jdeps read multi-release jars at the
    // target's version. --ignore-missing-deps keeps the run from failing on classes the jars refer
    // to but do not contain.
    std::vector<std::string> program = {narrowName(jdeps), "--print-module-deps", "--ignore-missing-deps",
                                        "--multi-release", std::to_string(target.feature)};
    program.insert(program.end(), jars.begin(), jars.end());
    std::string output;
    // A modular program may bring no class-path jar: its modules say what they require.
    if (!jars.empty() && !runTool(program, "jdeps", output, problem))
        return false;
    // The list is the last line; warnings may come before it.
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    // Once the trailing line ends are cut, the text after the last remaining line end is the list.
    // With a single line, that is the whole output.
    std::string line =
        output.substr(output.find_last_of("\r\n") == std::string::npos ? 0 : output.find_last_of("\r\n") + 1);
    std::set<std::string> names = {"java.base"};
    auto addList = [&](const std::string& list, const char* from) {
        size_t start = 0;
        // Using '<=' makes a trailing comma or an empty list reach the empty-name check and fail.
        while (start <= list.size()) {
            size_t end = list.find(',', start);
            if (end == std::string::npos)
                end = list.size();
            std::string name = list.substr(start, end - start);
            // Only letters, digits, '.' and '_' are allowed, so a warning line taken as the list,
            // with spaces or a colon in it, is refused rather than passed to jlink.
            if (name.empty() ||
                name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._") !=
                    std::string::npos) {
                problem = std::string(from) + " names no module list: '" + list + "'";
                return false;
            }
            names.insert(name);
            start = end + 1;
        }
        return true;
    };
    // A jar without classes needs no module but java.base, and jdeps may say nothing of it.
    if (!line.empty() && !addList(line, "jdeps's output"))
        return false;
    for (const std::string& list : added) {
        if (!addList(list, "--add-modules"))
            return false;
    }
    modules.assign(names.begin(), names.end());
    return true;
}

// Builds one jlink command: a module path when one is needed, the module list, options that shrink
// the image, compression named for the tools' version, class-data sharing when it is asked for and
// the plugin exists, and the output folder.
bool linkRuntime(const std::string& jlink, const JdkFacts& tools, const JdkFacts& target,
                 const std::vector<std::string>& modules, const std::vector<std::string>& applicationModules,
                 bool classData, const std::string& output, std::string& problem)
{
    std::vector<std::string> arguments = {jlink};
    // A jlink links from its own JDK's modules unless told otherwise: its jmods, or, in builds
    // made so, its run-time image. Once the application's modules are on the module path, the
    // JDK's jmods go there too, where it has them, so that one path names every module.
    std::string modulePath;
    std::error_code error;
    fs::path jmods = nativePath(target.home) / "jmods";
    // The target's jmods go on the module path when the jlink belongs to another JDK, or when
    // application modules are given and the folder exists. For example, the target's own jlink
    // with no application modules gets no --module-path at all.
    if (tools.home != target.home || (!applicationModules.empty() && fs::is_directory(jmods, error)))
        modulePath = narrowName(jmods);
    for (const std::string& entry : applicationModules)
        modulePath += (modulePath.empty() ? "" : std::string(1, classPathSeparator)) + entry;
    if (!modulePath.empty()) {
        arguments.push_back("--module-path");
        arguments.push_back(modulePath);
    }
    std::string list;
    // The modules become a single comma-separated argument, such as 'java.base,java.sql'.
    for (const std::string& module : modules)
        list += (list.empty() ? "" : ",") + module;
    arguments.insert(arguments.end(), {"--add-modules", list, "--strip-debug", "--no-header-files", "--no-man-pages"});
    // The compression's name changed in JDK 21; the numbered levels are gone from later ones.
    arguments.push_back(tools.feature >= 21 ? "--compress=zip-6" : "--compress=2");
    // Not every build of a release has the plugin (Microsoft's Windows JDK 17 lacks it): asked first.
    std::vector<std::string> listing = {jlink, "--list-plugins"};
    std::string plugins;
    // When class data is asked for, jlink's plugin list is read first, and the option is added
    // only if that list names it. A listing that fails simply leaves the option out.
    if (classData && runTool(listing, "jlink", plugins, problem) &&
        plugins.find("--generate-cds-archive") != std::string::npos)
        arguments.push_back("--generate-cds-archive");
    arguments.insert(arguments.end(), {"--output", output});
    std::string ignored;
    // jlink's own output is dropped on success. On failure, runTool puts it into 'problem'.
    return runTool(arguments, "jlink", ignored, problem);
}
