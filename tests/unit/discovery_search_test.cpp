// The runtime search on Linux (jre_order, jvmdll, homes, PATH, the system default, candidate checks) against fake layouts and the installed JDKs.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "config/launch_config.h"
#include "discovery/runtime_search.h"
#include "formats/elf_header.h"

namespace fs = std::filesystem;

namespace {

// A buffer holding no characters (chars null) reads as the empty string, so no null pointer is
// handed to std::string.
std::string text(const TextBuffer& buffer)
{
    return std::string(buffer.chars == nullptr ? "" : buffer.chars, static_cast<size_t>(buffer.length));
}

// Searches on from just past the inserted text, so a replacement that itself contains 'from' is
// not expanded again and the loop ends. With root "/tmp/x", "{tmp}/a:{tmp}/b" gives
// "/tmp/x/a:/tmp/x/b".
std::string replaceAll(std::string value, const std::string& from, const std::string& to)
{
    for (size_t at = value.find(from); at != std::string::npos; at = value.find(from, at + to.size()))
        value.replace(at, from.size(), to);
    return value;
}

// A null value removes the variable, so a case can tell an undefined variable from an empty one;
// the home and debug cases expect the two to behave alike.
void setOrUnset(const char* name, const char* value)
{
    if (value == nullptr)
        unsetenv(name);
    else
        setenv(name, value, 1);
}

// Lines of 'log' that begin with 'prefix'.
int countLines(const std::string& log, const std::string& prefix)
{
    std::istringstream lines(log);
    int count = 0;
    // rfind from position 0 only looks for 'prefix' at the start of the line, which makes it a
    // starts-with test.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(prefix, 0) == 0)
            ++count;
    return count;
}

// The strategies that explained themselves in 'log', one letter each in the order they ran;
// the lines of one run of a strategy count once.
std::string strategiesRun(const std::string& log)
{
    // Both the registry s line and the system line map to 's', the order letter that runs the
    // system-default search here. A letter is added only when it differs from the last one, so
    // consecutive lines of one strategy count once: configured, configured, environment gives
    // "ce".
    const std::pair<const char*, char> labels[] = {{"wyr: configured ", 'c'},  {"wyr: registry s ", 's'},
                                                   {"wyr: system ", 's'},      {"wyr: registry i ", 'i'},
                                                   {"wyr: environment ", 'e'}, {"wyr: path ", 'p'}};
    std::istringstream lines(log);
    std::string letters;
    for (std::string line; std::getline(lines, line);)
        for (const auto& [prefix, letter] : labels)
            if (line.rfind(prefix, 0) == 0 && (letters.empty() || letters.back() != letter))
                letters += letter;
    return letters;
}

// A temporary folder with the launcher's settings and folder texts pointed into it, and the
// variables the search reads put back afterwards.
class RuntimeSearch : public ::testing::Test {
protected:
    // Each variable in savedNames is recorded with whether it was defined, then unset, so every
    // test starts with no JRE_HOME, JAVA_HOME, debug flag or PATH from the machine. The executable
    // and start folders and the global config pointer are set before any search runs.
    void SetUp() override
    {
        char pattern[] = "/tmp/wyr-discovery.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        for (const char* name : savedNames) {
            const char* value = getenv(name);
            saved.emplace_back(name, value == nullptr ? std::string() : std::string(value), value != nullptr);
            unsetenv(name);
        }
        make("app/");
        make("start/");
        setFolder(ExeDirectory, "app/");
        setFolder(StartDirectory, "start/");
        // The search reads its settings through this global. It points at the fixture's own
        // config, which TearDown clears before the fixture goes away.
        theLaunchConfig = &config;
        // The machine's own default Java and PATH stay out of the search unless a test lays
        // them out below the temporary folder.
        systemRoot = (root / "system").string();
        theSystemJavaRoot = systemRoot.c_str();
    }

    // Undoes SetUp: a variable that was defined gets its old value back and one that was not is
    // unset, so tests that call setenv freely leave nothing behind. The temporary tree is removed
    // last.
    void TearDown() override
    {
        theLaunchConfig = nullptr;
        theSystemJavaRoot = "";
        for (const auto& [name, value, defined] : saved)
            setOrUnset(name.c_str(), defined ? value.c_str() : nullptr);
        fs::remove_all(root);
    }

    // "{tmp}" stands for the temporary folder.
    std::string place(const char* pattern) const { return replaceAll(pattern, "{tmp}", root.string()); }

    // An entry ending in "/" is a folder, anything else a file.
    void make(const std::string& entry)
    {
        fs::path path = root / entry;
        // A trailing '/' makes a folder. Any other entry becomes a file holding plain text, not a
        // library.
        if (entry.back() == '/') {
            fs::create_directories(path);
        } else {
            fs::create_directories(path.parent_path());
            std::ofstream(path) << "not a runtime";
        }
    }

    void setFolder(TextBuffer& folder, const char* relative)
    {
        // Replaces the folder text with the absolute path below root. The relative part ends in
        // '/', so the text does too.
        std::string path = (root / relative).string();
        EXPECT_TRUE(folder.SetLength(0));
        EXPECT_TRUE(folder.Append(path.c_str(), static_cast<int32_t>(path.size())));
    }

    void useSettings(const std::string& settings)
    {
        EXPECT_TRUE(config.SetLength(0));
        EXPECT_TRUE(config.Append(settings.c_str(), static_cast<int32_t>(settings.size())));
        // embeddedStart 0 makes the whole text count as the embedded part, so keys read only from
        // embedded text are read here as well.
        config.embeddedStart = 0;
    }

    // A link at 'entry' to 'target' ("{tmp}" stands for the temporary folder), folders made.
    void link(const std::string& entry, const char* target)
    {
        fs::create_directories((root / entry).parent_path());
        // place() only rewrites "{tmp}", so a relative target stays relative and is resolved from
        // the link's own folder, as the "../../jvm/current" case needs.
        fs::create_symlink(place(target), root / entry);
    }

    // A file the shell would run.
    void makeProgram(const std::string& entry)
    {
        make(entry);
        // Adds owner read, write and run permission, since the PATH strategy passes over a java
        // that cannot be run.
        fs::permissions(root / entry, fs::perms::owner_all, fs::perm_options::add);
    }

    // Traces one findJvmLibrary call; 'trace' receives what it explained.
    std::string findTraced(std::string& trace)
    {
        // WYR_DEBUG makes the search explain each candidate on standard error. Capture starts
        // before the call, so every line lands in 'trace'.
        setenv("WYR_DEBUG", "1", 1);
        testing::internal::CaptureStderr();
        std::string found = text(findJvmLibrary());
        trace = testing::internal::GetCapturedStderr();
        return found;
    }

    fs::path root;
    std::string systemRoot;
    LaunchConfig config;
    // Every variable a test may set is listed here, so SetUp clears and TearDown restores all of
    // them.
    static constexpr const char* savedNames[] = {"JRE_HOME", "JAVA_HOME", "WYR_DEBUG", "WYR_TEST_RUNTIME", "PATH"};
    std::vector<std::tuple<std::string, std::string, bool>> saved;
};

struct OrderCase {
    const char* order; // null: no jre_order line
    bool configuredExists;
    const char* expected; // "configured", "home" or "" for nothing found
    int configuredChecks;
    const char* strategies; // as strategiesRun gives them
};

// Order letters are read in any letter case, and letters the search does not know are skipped:
// "xe" runs only e, and "c-e" runs c then e. An empty order, or one with no known letter, falls
// back to the default. A letter listed twice runs twice, so "cc" checks the configured path twice
// and never reaches e. The first strategy to find a runtime ends the search.
TEST_F(RuntimeSearch, OrderDecidesWhichStrategiesRun)
{
    // This platform has no registry, so s and i never find anything here; its default order is cepsi.
    const OrderCase cases[] = {
        {nullptr, true, "configured", 1, "c"},
        {nullptr, false, "home", 1, "ce"},
        {"", true, "configured", 1, "c"},
        {"E", true, "home", 0, "e"},
        {"sie", true, "home", 0, "sie"},
        {"xyz", true, "configured", 1, "c"},
        {"xyz", false, "home", 1, "ce"},
        {"xe", true, "home", 0, "e"},
        {"cc", false, "", 2, "c"},
        {"ec", true, "home", 0, "e"},
        {"Ce", true, "configured", 1, "c"},
        {"si", true, "", 0, "si"},
        {"is", true, "", 0, "is"},
        {"c-e", false, "home", 1, "ce"},
    };
    // JAVA_HOME always leads to a runtime, while the configured library exists only when
    // configuredExists is set, so the path found shows which strategy reached a runtime first.
    make("home/lib/server/libjvm.so");
    setenv("JAVA_HOME", place("{tmp}/home").c_str(), 1);
    setenv("WYR_DEBUG", "1", 1);
    const std::string configured = place("{tmp}/configured/libjvm.so");
    const std::string home = place("{tmp}/home/lib/server/libjvm.so");
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.order == nullptr ? "(no jre_order)" : c.order);
        // The configured library is removed and made again for each case, so configuredExists
        // alone decides whether it is there.
        fs::remove_all(root / "configured");
        if (c.configuredExists)
            make("configured/libjvm.so");
        std::string settings = "jvmdll " + configured + "\r\n";
        // jre_order goes before jvmdll. A null order writes no jre_order line at all, unlike the
        // empty order, which writes an empty one.
        if (c.order != nullptr)
            settings = "jre_order " + std::string(c.order) + "\r\n" + settings;
        useSettings(settings);

        testing::internal::CaptureStderr();
        TextBuffer found = findJvmLibrary();
        std::string trace = testing::internal::GetCapturedStderr();

        std::string expected = std::string(c.expected) == "configured" ? configured
                               : std::string(c.expected) == "home"     ? home
                                                                       : "";
        EXPECT_EQ(text(found), expected);
        // Configured lines are counted separately, since strategiesRun folds repeated runs of one
        // strategy into one letter.
        EXPECT_EQ(countLines(trace, "wyr: configured "), c.configuredChecks) << trace;
        EXPECT_EQ(strategiesRun(trace), c.strategies) << trace;
    }
}

struct ConfiguredCase {
    const char* jvmdll;
    std::vector<std::string> layout;
    const char* expected;
};

TEST_F(RuntimeSearch, ConfiguredPathIsExpandedResolvedAndMustExist)
{
    // A relative jvmdll is tried below the executable's folder first and the start folder second.
    // %WYR_TEST_RUNTIME% is replaced by the variable's value before the path is checked. An empty
    // jvmdll finds nothing even though app/ exists.
    const ConfiguredCase cases[] = {
        {"{tmp}/rt/libjvm.so", {"rt/libjvm.so"}, "{tmp}/rt/libjvm.so"},
        {"{tmp}/rt/missing.so", {"rt/libjvm.so"}, ""},
        // A folder is no library: passed over, and never handed to the loader.
        {"{tmp}/rt", {"rt/"}, ""},
        {"jre/lib/libjvm.so", {"app/jre/lib/libjvm.so", "start/jre/lib/libjvm.so"}, "{tmp}/app/jre/lib/libjvm.so"},
        {"jre/lib/libjvm.so", {"start/jre/lib/libjvm.so"}, "{tmp}/start/jre/lib/libjvm.so"},
        {"jre/lib/libjvm.so", {}, ""},
        {"%WYR_TEST_RUNTIME%/libjvm.so", {"rt/libjvm.so"}, "{tmp}/rt/libjvm.so"},
        {"%wyr_test_runtime%/missing.so", {"rt/libjvm.so"}, ""},
        {"", {"app/"}, ""},
    };
    setenv("WYR_TEST_RUNTIME", place("{tmp}/rt").c_str(), 1);
    for (const ConfiguredCase& c : cases) {
        SCOPED_TRACE(c.jvmdll);
        // The folders are removed and made again empty for each case, so only this case's layout
        // is in them; the folder texts set in SetUp still name them.
        fs::remove_all(root / "rt");
        fs::remove_all(root / "app");
        fs::remove_all(root / "start");
        make("app/");
        make("start/");
        for (const std::string& entry : c.layout)
            make(entry);
        // Only c runs, so nothing found here can come from another strategy.
        useSettings("jre_order c\r\njvmdll " + place(c.jvmdll) + "\r\n");
        EXPECT_EQ(text(findJvmLibrary()), place(c.expected));
    }
}

// The runtime beside the executable is refused when another account may write a folder on its way
// down from there; the search then ends, so that no other runtime hides it. An absolute jvmdll into
// the same folder is the settings' own choice and is not held to it.
TEST_F(RuntimeSearch, ARelativeRuntimeOthersMayChangeEndsTheSearch)
{
    struct Case {
        const char* jvmdll;
        const char* openFolder; // made writable by all, "" for none
        const char* expected;
        const char* refusedEntry;
    };
    const Case cases[] = {
        {"rt/lib/libjvm.so", "", "{tmp}/app/rt/lib/libjvm.so", ""},
        {"rt/lib/libjvm.so", "app/rt", "", "{tmp}/app/rt"},
        {"rt/lib/libjvm.so", "app", "", "{tmp}/app"},
        {"rt/lib/libjvm.so", "app/rt/lib/libjvm.so", "", "{tmp}/app/rt/lib/libjvm.so"},
        // Above the executable's folder nothing counts.
        {"rt/lib/libjvm.so", ".", "{tmp}/app/rt/lib/libjvm.so", ""},
        {"{tmp}/app/rt/lib/libjvm.so", "app/rt", "{tmp}/app/rt/lib/libjvm.so", ""},
    };
    // JAVA_HOME also leads to a runtime, so an empty result in a refused case shows that the
    // search stopped instead of moving on to e.
    make("app/rt/lib/libjvm.so");
    make("home/lib/server/libjvm.so");
    setenv("JAVA_HOME", place("{tmp}/home").c_str(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.jvmdll) + " with " + c.openFolder + " open");
        // Every folder on the way, and the library itself, get the usual modes back first, so the
        // 0777 of an earlier case does not carry over.
        for (const char* entry : {".", "app", "app/rt", "app/rt/lib"})
            fs::permissions(root / entry, fs::perms(0755));
        fs::permissions(root / "app/rt/lib/libjvm.so", fs::perms(0644));
        // Only this entry becomes writable by all. "." is the temporary folder itself, above app/.
        if (*c.openFolder != 0)
            fs::permissions(root / c.openFolder, fs::perms(0777));
        useSettings("jre_order ce\r\njvmdll " + place(c.jvmdll) + "\r\n");
        // Filled by the call when the relative runtime is refused. entry is the path others may
        // change, library is the runtime below it, and detail is the mode seen.
        RuntimeRefusal refusal;
        std::string trace;
        setenv("WYR_DEBUG", "1", 1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(text(findJvmLibrary(&refusal)), place(c.expected));
        trace = testing::internal::GetCapturedStderr();
        EXPECT_EQ(text(refusal.entry), place(c.refusedEntry));
        EXPECT_EQ(text(refusal.library), *c.refusedEntry != 0 ? place("{tmp}/app/rt/lib/libjvm.so") : "");
        if (*c.refusedEntry != 0) {
            EXPECT_EQ(text(refusal.detail), "mode 0777");
            // The refusal ends the search inside the configured strategy, so no environment line
            // follows.
            EXPECT_EQ(strategiesRun(trace), "c") << trace;
            EXPECT_NE(trace.find("refused: another account may change " + place(c.refusedEntry) + " (mode 0777)"),
                      std::string::npos)
                << trace;
        }
        // Read after the call without passing a refusal, it must report the same entry, and an
        // empty one when nothing was refused.
        EXPECT_EQ(text(configuredRuntimeRefusal().entry), place(c.refusedEntry));
    }
    // The loop left the temporary folder at 0755; this puts it back to owner-only.
    fs::permissions(root, fs::perms(0700));
}

struct HomeCase {
    const char* what;
    const char* jreHome; // null: not defined
    const char* javaHome;
    std::vector<std::string> layout;
    const char* expected;
};

TEST_F(RuntimeSearch, HomesAreProbedInOrderOneLevelDeep)
{
    // Within one home, libjvm.so is looked for in the home itself, then in its direct subfolders,
    // then in those of lib/, never two levels down, and a file named like a folder is passed over.
    // A Java 8 kit's jre/lib/amd64/server is found too, and a home naming bin leads through
    // "bin/..". JRE_HOME comes before JAVA_HOME, and an empty, missing or runtime-less JRE_HOME
    // gives way to it.
    const HomeCase cases[] = {
        {"JDK 9 and later", nullptr, "{tmp}/jdk", {"jdk/lib/server/libjvm.so"}, "{tmp}/jdk/lib/server/libjvm.so"},
        {"Java 8 development kit",
         nullptr,
         "{tmp}/jdk8",
         {"jdk8/jre/lib/amd64/server/libjvm.so"},
         "{tmp}/jdk8/jre/lib/amd64/server/libjvm.so"},
        {"home naming bin",
         nullptr,
         "{tmp}/jdk/bin",
         {"jdk/bin/", "jdk/lib/server/libjvm.so"},
         "{tmp}/jdk/bin/../lib/server/libjvm.so"},
        {"library in the home itself", "{tmp}/rt", nullptr, {"rt/libjvm.so", "rt/lib/libjvm.so"}, "{tmp}/rt/libjvm.so"},
        {"subfolders of the home before lib/",
         "{tmp}/rt",
         nullptr,
         {"rt/vm/libjvm.so", "rt/lib/server/libjvm.so"},
         "{tmp}/rt/vm/libjvm.so"},
        {"never two levels deep", "{tmp}/rt", nullptr, {"rt/lib/a/b/libjvm.so"}, ""},
        {"file named like a folder",
         "{tmp}/rt",
         nullptr,
         {"rt/lib/server", "rt/lib/client/libjvm.so"},
         "{tmp}/rt/lib/client/libjvm.so"},
        {"home ending in a slash", "{tmp}/rt/", nullptr, {"rt/lib/server/libjvm.so"}, "{tmp}/rt/lib/server/libjvm.so"},
        {"JRE_HOME before JAVA_HOME",
         "{tmp}/jre",
         "{tmp}/jdk",
         {"jre/lib/server/libjvm.so", "jdk/libjvm.so"},
         "{tmp}/jre/lib/server/libjvm.so"},
        {"empty JRE_HOME", "", "{tmp}/jdk", {"jdk/lib/server/libjvm.so"}, "{tmp}/jdk/lib/server/libjvm.so"},
        {"JRE_HOME without a runtime",
         "{tmp}/empty",
         "{tmp}/jdk",
         {"empty/lib/", "jdk/lib/server/libjvm.so"},
         "{tmp}/jdk/lib/server/libjvm.so"},
        {"JRE_HOME missing", "{tmp}/gone", "{tmp}/jdk", {"jdk/lib/server/libjvm.so"}, "{tmp}/jdk/lib/server/libjvm.so"},
        {"nothing set", nullptr, nullptr, {"jdk/lib/server/libjvm.so"}, ""},
        {"values are not expanded", "%WYR_TEST_RUNTIME%", nullptr, {"jdk/lib/server/libjvm.so"}, ""},
    };
    // Matters only to the last case: if values were expanded, %WYR_TEST_RUNTIME% would lead to the
    // jdk runtime laid out there.
    setenv("WYR_TEST_RUNTIME", place("{tmp}/jdk").c_str(), 1);
    for (const HomeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Folders from earlier cases are removed, so a runtime left behind cannot answer for this
        // case.
        for (const char* folder : {"jdk", "jdk8", "jre", "rt", "empty"})
            fs::remove_all(root / folder);
        for (const std::string& entry : c.layout)
            make(entry);
        // place() returns a temporary whose c_str() stays valid until the end of the full
        // expression, long enough for setenv to copy it.
        setOrUnset("JRE_HOME", c.jreHome == nullptr ? nullptr : place(c.jreHome).c_str());
        setOrUnset("JAVA_HOME", c.javaHome == nullptr ? nullptr : place(c.javaHome).c_str());
        // The home probe is checked on its own, then through the full search limited to e, which
        // must give the same path.
        EXPECT_EQ(text(probeJavaHomes()), place(c.expected));
        useSettings("jre_order e\r\n");
        EXPECT_EQ(text(findJvmLibrary()), place(c.expected));
    }
}

TEST_F(RuntimeSearch, FirstListedSubfolderWins)
{
    // Four subfolders each hold a library, so the answer depends on the order in which the folder
    // is listed.
    for (const char* name : {"delta", "alpha", "charlie", "bravo"})
        make(std::string("rt/lib/") + name + "/libjvm.so");
    make("rt/lib/aaa/");
    std::string expected;
    // The expected path is the first listed entry holding libjvm.so, because directory_iterator's
    // order is unspecified and follows the filesystem. The empty aaa/ is passed over wherever it
    // falls.
    for (const fs::directory_entry& entry : fs::directory_iterator(root / "rt/lib")) {
        if (fs::exists(entry.path() / "libjvm.so")) {
            expected = (entry.path() / "libjvm.so").string();
            break;
        }
    }
    setenv("JAVA_HOME", place("{tmp}/rt").c_str(), 1);
    EXPECT_EQ(text(probeJavaHomes()), expected);
}

TEST_F(RuntimeSearch, FindsTheInstalledJdks)
{
    const char* const homes[] = {"/usr/lib/jvm/java-17-openjdk-amd64", "/usr/lib/jvm/temurin-25-jdk-amd64"};
    int tried = 0;
    for (const char* home : homes) {
        // Only JDKs present on this machine are tried, and each must hold lib/server/libjvm.so.
        if (!fs::exists(std::string(home) + "/lib/server/libjvm.so"))
            continue;
        SCOPED_TRACE(home);
        ++tried;
        setenv("JAVA_HOME", home, 1);
        // Empty settings leave the default order. With no jvmdll, c finds nothing and e reaches
        // JAVA_HOME.
        useSettings("");
        EXPECT_EQ(text(findJvmLibrary()), std::string(home) + "/lib/server/libjvm.so");
        // A JRE_HOME ending in '/' must give the same path with no doubled separator, and it wins
        // while JAVA_HOME names nothing.
        setenv("JRE_HOME", (std::string(home) + "/").c_str(), 1);
        setenv("JAVA_HOME", "/nonexistent", 1);
        EXPECT_EQ(text(findJvmLibrary()), std::string(home) + "/lib/server/libjvm.so");
        unsetenv("JRE_HOME");
    }
    // Reported as skipped when neither JDK exists, so the run shows that nothing was tried.
    if (tried == 0)
        GTEST_SKIP() << "no JDK installed under /usr/lib/jvm";
}

struct TraceCase {
    const char* debug; // null: not defined
    bool explains;
};

TEST_F(RuntimeSearch, ExplainsCandidatesOnlyWhenAsked)
{
    // An undefined or empty WYR_DEBUG keeps the search silent; any other value, "1" or "yes"
    // alike, turns the explanations on.
    const TraceCase cases[] = {{nullptr, false}, {"", false}, {"1", true}, {"yes", true}};
    make("jdk/lib/server/libjvm.so");
    setenv("JAVA_HOME", place("{tmp}/jdk").c_str(), 1);
    const std::string found = place("{tmp}/jdk/lib/server/libjvm.so");
    // The configured library is missing, so c explains "not found" before e accepts the JAVA_HOME
    // runtime.
    useSettings(place("jre_order ce\r\njvmdll {tmp}/missing.so\r\n"));
    for (const TraceCase& c : cases) {
        SCOPED_TRACE(c.debug == nullptr ? "(undefined)" : c.debug);
        setOrUnset("WYR_DEBUG", c.debug);
        // Standard output is captured too, to show that the explanations go to standard error
        // only.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(text(findJvmLibrary()), found);
        std::string trace = testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        if (!c.explains) {
            EXPECT_EQ(trace, "");
            continue;
        }
        EXPECT_NE(trace.find("wyr: configured " + place("{tmp}/missing.so") + ": not found\n"), std::string::npos)
            << trace;
        // e names an unset JRE_HOME, and tries libjvm.so directly in JAVA_HOME before the
        // lib/server one it accepts.
        EXPECT_NE(trace.find("wyr: environment JRE_HOME: not set\n"), std::string::npos) << trace;
        EXPECT_NE(trace.find("wyr: environment " + place("{tmp}/jdk/libjvm.so") + ": not found\n"), std::string::npos)
            << trace;
        // The accepted candidate ends the search, so it is the last line.
        std::string last = "wyr: environment " + found + ": accepted\n";
        // Guards substr, which would throw if the trace were shorter than the expected line.
        ASSERT_GE(trace.size(), last.size());
        EXPECT_EQ(trace.substr(trace.size() - last.size()), last);
    }
}

struct PathCase {
    const char* what;
    const char* path; // the PATH value, "{tmp}" for the temporary folder
    std::vector<std::string> programs; // files the shell would run
    std::vector<std::pair<std::string, const char*>> links; // entry -> target
    std::vector<std::string> layout;
    const char* expected;
};

TEST_F(RuntimeSearch, JavaOnThePathLeadsToItsRuntime)
{
    // java on PATH is followed through absolute and relative links, including a link to a folder,
    // to its real bin folder, whose parent is then probed as a home. Missing and empty PATH
    // entries are passed over, as are a file that cannot be run and a folder named java. A java
    // with no runtime beside it gives way to the next one on PATH.
    const PathCase cases[] = {
        {"alternatives-style links",
         "{tmp}/usr/bin",
         {"jvm/jdk17/bin/java"},
         {{"usr/bin/java", "{tmp}/etc/alternatives/java"}, {"etc/alternatives/java", "{tmp}/jvm/jdk17/bin/java"}},
         {"jvm/jdk17/lib/server/libjvm.so"},
         "{tmp}/jvm/jdk17/lib/server/libjvm.so"},
        {"relative link to a linked folder",
         "{tmp}/usr/bin",
         {"jvm/jdk17/bin/java"},
         {{"usr/bin/java", "../../jvm/current/bin/java"}, {"jvm/current", "{tmp}/jvm/jdk17"}},
         {"jvm/jdk17/lib/server/libjvm.so"},
         "{tmp}/jvm/jdk17/lib/server/libjvm.so"},
        {"first entry that runs wins",
         "{tmp}/missing:{tmp}/plain/bin::{tmp}/jdk/bin:{tmp}/other/bin",
         {"jdk/bin/java", "other/bin/java"},
         {},
         {"plain/bin/java", "jdk/lib/server/libjvm.so", "other/lib/server/libjvm.so"},
         "{tmp}/jdk/lib/server/libjvm.so"},
        {"a folder named java is not run",
         "{tmp}/odd/bin:{tmp}/jdk/bin",
         {"jdk/bin/java"},
         {},
         {"odd/bin/java/", "odd/lib/server/libjvm.so", "jdk/lib/server/libjvm.so"},
         "{tmp}/jdk/lib/server/libjvm.so"},
        {"Java 8 runtime inside a development kit",
         "{tmp}/jdk8/jre/bin",
         {"jdk8/jre/bin/java"},
         {},
         {"jdk8/jre/lib/amd64/server/libjvm.so"},
         "{tmp}/jdk8/jre/lib/amd64/server/libjvm.so"},
        {"java without a runtime beside it", "{tmp}/tools/bin", {"tools/bin/java"}, {}, {}, ""},
        {"the next java when the first has no runtime",
         "{tmp}/tools/bin:{tmp}/jdk/bin",
         {"tools/bin/java", "jdk/bin/java"},
         {},
         {"jdk/lib/server/libjvm.so"},
         "{tmp}/jdk/lib/server/libjvm.so"},
        {"no java at all", "{tmp}/empty", {}, {}, {"empty/"}, ""},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Every folder any case uses is removed first, so each case sees only its own layout,
        // programs and links.
        for (const char* folder : {"usr", "etc", "jvm", "plain", "jdk", "jdk8", "other", "odd", "tools", "empty"})
            fs::remove_all(root / folder);
        for (const std::string& entry : c.layout)
            make(entry);
        for (const std::string& entry : c.programs)
            makeProgram(entry);
        for (const auto& [entry, target] : c.links)
            link(entry, target);
        // PATH points only into the temporary folder; TearDown restores the machine's value.
        setenv("PATH", place(c.path).c_str(), 1);
        useSettings("jre_order p\r\n");
        std::string trace;
        std::string found = findTraced(trace);
        std::string expected = place(c.expected);
        // The search resolves links, so the expected path is compared in canonical form. canonical
        // needs the path to exist, which holds for every case that expects a result.
        EXPECT_EQ(found, expected.empty() ? "" : fs::canonical(expected).string()) << trace;
        // Only p runs, and the trace must show no other strategy.
        EXPECT_EQ(strategiesRun(trace), "p") << trace;
    }
    // With no order given, p comes after the homes and before the system's default.
    makeProgram("jdk/bin/java");
    make("jdk/lib/server/libjvm.so");
    useSettings("");
    setenv("PATH", place("{tmp}/jdk/bin").c_str(), 1);
    std::string trace;
    EXPECT_EQ(findTraced(trace), fs::canonical(root / "jdk/lib/server/libjvm.so").string());
    EXPECT_EQ(strategiesRun(trace), "cep") << trace;
}

struct SystemCase {
    const char* what;
    std::vector<std::pair<std::string, const char*>> links;
    std::vector<std::string> layout;
    const char* expected;
};

TEST_F(RuntimeSearch, SystemDefaultIsDefaultJavaThenTheJavaAlternative)
{
    // The default-java link below the system root is probed as a home first. When it is missing or
    // holds no runtime, the etc/alternatives/java link is followed to its java and the runtime
    // beside it. A dangling default-java with no alternative finds nothing.
    const SystemCase cases[] = {
        {"default-java first",
         {{"system/usr/lib/jvm/default-java", "java-17"},
          {"system/etc/alternatives/java", "{tmp}/system/usr/lib/jvm/java-21/bin/java"}},
         {"system/usr/lib/jvm/java-17/lib/server/libjvm.so", "system/usr/lib/jvm/java-21/bin/java",
          "system/usr/lib/jvm/java-21/lib/server/libjvm.so"},
         "{tmp}/system/usr/lib/jvm/java-17/lib/server/libjvm.so"},
        {"the alternative when default-java is gone",
         {{"system/etc/alternatives/java", "{tmp}/system/usr/lib/jvm/java-21/bin/java"}},
         {"system/usr/lib/jvm/java-21/bin/java", "system/usr/lib/jvm/java-21/lib/server/libjvm.so"},
         "{tmp}/system/usr/lib/jvm/java-21/lib/server/libjvm.so"},
        {"the alternative when default-java holds no runtime",
         {{"system/usr/lib/jvm/default-java", "java-17"},
          {"system/etc/alternatives/java", "{tmp}/system/usr/lib/jvm/java-21/bin/java"}},
         {"system/usr/lib/jvm/java-17/", "system/usr/lib/jvm/java-21/bin/java",
          "system/usr/lib/jvm/java-21/lib/server/libjvm.so"},
         "{tmp}/system/usr/lib/jvm/java-21/lib/server/libjvm.so"},
        {"a dangling default-java", {{"system/usr/lib/jvm/default-java", "java-9"}}, {"system/usr/lib/jvm/"}, ""},
        {"nothing installed", {}, {"system/"}, ""},
    };
    for (const SystemCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the fake system tree below root is laid out, since theSystemJavaRoot points the
        // search there rather than at the machine's own.
        fs::remove_all(root / "system");
        for (const std::string& entry : c.layout)
            make(entry);
        for (const auto& [entry, target] : c.links)
            link(entry, target);
        useSettings("jre_order s\r\n");
        std::string trace;
        std::string found = findTraced(trace);
        std::string expected = place(c.expected);
        EXPECT_EQ(found, expected.empty() ? "" : fs::canonical(expected).string()) << trace;
    }
}

// Writes 'count' bytes of an ELF header of 'elfClass' and 'machine', little-endian.
void writeElfHeader(const fs::path& path, unsigned char elfClass, uint16_t machine)
{
    fs::create_directories(path.parent_path());
    std::string header(64, '\0');
    header.replace(0, sizeof elfMagic, reinterpret_cast<const char*>(elfMagic), sizeof elfMagic);
    header[ElfClassField] = static_cast<char>(elfClass);
    header[ElfByteOrderField] = static_cast<char>(elfLittleEndian);
    header[6] = 1;
    header[16] = 3; // a shared object
    header[ElfMachineField] = static_cast<char>(machine & 0xff);
    header[ElfMachineField + 1] = static_cast<char>(machine >> 8);
    std::ofstream(path, std::ios::binary) << header;
}

struct CheckCase {
    const char* what;
    const char* minjre; // null: no line
    const char* firstRelease; // JAVA_VERSION of the first candidate, null: no release file
    unsigned char firstClass; // 0: a FIFO
    uint16_t firstMachine;
    const char* secondRelease;
    const char* expected; // "first", "second" or ""
    const char* firstVerdict;
};

TEST_F(RuntimeSearch, CandidatesThatCannotWorkArePassedOver)
{
    // A candidate's class must match this process, so 'own' follows the pointer size.
    const unsigned char own = sizeof(void*) == 8 ? elfClass64 : elfClass32;
    const uint16_t ownMachine = elfMachineAmd64; // these builds run on x86_64
    // A 32-bit library or another processor gets "wrong architecture", and a FIFO gets "not a
    // file". minjre 8 and 1.8 both take 1.8.0, so the old 1.x numbering counts as x. A candidate
    // with no release file is accepted, having nothing to judge by. When no candidate passes, the
    // first one that is a file is taken anyway.
    const CheckCase cases[] = {
        {"both fit", nullptr, nullptr, own, ownMachine, nullptr, "first", "accepted"},
        {"32-bit library", nullptr, nullptr, elfClass32, elfMachineI386, nullptr, "second", "wrong architecture"},
        {"other processor", nullptr, nullptr, own, elfMachineAarch64, nullptr, "second", "wrong architecture"},
        {"FIFO", nullptr, nullptr, 0, 0, nullptr, "second", "not a file"},
        {"minjre 8 takes 1.8.0", "8", "1.8.0", own, ownMachine, "21.0.2", "first", "accepted"},
        {"minjre 1.8 takes 1.8.0", "1.8", "1.8.0", own, ownMachine, "21.0.2", "first", "accepted"},
        {"minjre 11 passes over 1.8.0_392", "11", "1.8.0_392", own, ownMachine, "21.0.2", "second",
         "too old: 1.8.0_392 < 11"},
        {"minjre 21 passes over 17", "21", "17.0.9", own, ownMachine, "21.0.2", "second", "too old: 17.0.9 < 21"},
        {"no release file: nothing to judge by", "21", nullptr, own, ownMachine, "21.0.2", "first", "accepted"},
        {"none passes: the first file is taken", "25", "17.0.9", own, ownMachine, "21.0.2", "first",
         "too old: 17.0.9 < 25"},
        {"none passes, the first no file: the second is taken", "25", "17.0.9", 0, 0, "21.0.2", "second", "not a file"},
    };
    const std::string first = place("{tmp}/first/lib/server/libjvm.so");
    const std::string second = place("{tmp}/second/lib/server/libjvm.so");
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root / "first");
        fs::remove_all(root / "second");
        if (c.firstClass == 0) {
            // A FIFO stands at the library path: an entry that exists but is no regular file.
            fs::create_directories(root / "first/lib/server");
            ASSERT_EQ(mkfifo(first.c_str(), 0600), 0);
        } else {
            writeElfHeader(first, c.firstClass, c.firstMachine);
        }
        // The second candidate always fits this process, so it is the one taken when the first is
        // passed over.
        writeElfHeader(second, own, ownMachine);
        // JAVA_RUNTIME_VERSION comes before JAVA_VERSION with 99.0. If it were read instead, every
        // minjre here would pass and the too-old cases would fail.
        if (c.firstRelease != nullptr)
            std::ofstream(root / "first/release")
                << "IMPLEMENTOR=\"Test\"\nJAVA_RUNTIME_VERSION=\"99.0\"\nJAVA_VERSION=\"" << c.firstRelease << "\"\n";
        if (c.secondRelease != nullptr)
            std::ofstream(root / "second/release")
                << "JAVA_VERSION=\"" << c.secondRelease << "\"\r\nOS_NAME=\"Linux\"\r\n";
        std::string settings = "jre_order ce\r\njvmdll " + first + "\r\n";
        if (c.minjre != nullptr)
            settings += "minjre " + std::string(c.minjre) + "\r\n";
        useSettings(settings);
        // JAVA_HOME leads e to the second candidate once c has judged the first.
        setenv("JAVA_HOME", place("{tmp}/second").c_str(), 1);
        std::string trace;
        std::string found = findTraced(trace);
        std::string expected = std::string(c.expected) == "first"    ? first
                               : std::string(c.expected) == "second" ? second
                                                                     : "";
        EXPECT_EQ(found, expected) << trace;
        // The configured line for the first candidate must end in the expected verdict, such as
        // "too old: 17.0.9 < 21", which gives the version as written and minjre as given.
        EXPECT_NE(trace.find("wyr: configured " + first + ": " + c.firstVerdict + "\n"), std::string::npos) << trace;
    }
}

} // namespace
