// %NAME% expansion, relative path resolution against both folders, and the list callback.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <locale.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "config/launch_config.h"

namespace {

// Copies by length, so texts with an embedded NUL compare whole.
std::string text(const TextBuffer& buffer) { return std::string(buffer.chars, static_cast<size_t>(buffer.length)); }

// EXPECT rather than ASSERT, so a failed resize is reported and the test goes on.
void assign(TextBuffer& target, const std::string& value)
{
    EXPECT_TRUE(target.SetLength(0));
    EXPECT_TRUE(target.Append(value.data(), static_cast<int32_t>(value.size())));
}

class Environment : public testing::Test {
protected:
    void SetUp() override
    {
        // Both letter cases are removed because names match in any case. A variable "x" from the
        // outer environment would otherwise change "%NOPE%x%A%", whose middle "%x%" is also tried
        // as a name.
        for (const char* name : {"NOPE", "nope", "x", "X", "WYRT_UNSET", "wyrt_unset"})
            unsetenv(name);
        setenv("A", "1", 1);
        setenv("WYRT_HOME", "C:\\jdk", 1);
        setenv("WYRT_EMPTY", "", 1);
        // A value that is itself a reference stays literal: expansion makes one pass and does not
        // rescan what it inserts.
        setenv("WYRT_PERCENT", "%A%", 1);
        setenv("WYRT_EQUALS", "=x", 1);
    }
};

// Two folders standing in for the executable's folder and the start folder.
class Folders : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX in place, so 'pattern' then holds the created folder.
        char pattern[] = "/tmp/wyr-config-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        // The trailing slash matters: the expected paths join folder and name with no separator
        // added.
        exeFolder = root + "/app/";
        startFolder = root + "/work/";
        mkdir(exeFolder.c_str(), 0700);
        mkdir(startFolder.c_str(), 0700);
        // The folder globals are saved here and put back in TearDown, so later tests see their
        // earlier values.
        savedExe = text(ExeDirectory);
        savedStart = text(StartDirectory);
        assign(ExeDirectory, exeFolder);
        assign(StartDirectory, startFolder);
    }
    void TearDown() override
    {
        assign(ExeDirectory, savedExe);
        assign(StartDirectory, savedStart);
        std::string command = "rm -rf '" + root + "'";
        EXPECT_EQ(system(command.c_str()), 0);
    }
    void createFile(const std::string& path)
    {
        std::string folder = path.substr(0, path.rfind('/'));
        std::string command = "mkdir -p '" + folder + "'";
        ASSERT_EQ(system(command.c_str()), 0);
        std::ofstream(path) << "x";
    }

    std::string root, exeFolder, startFolder, savedExe, savedStart;
};

} // namespace

TEST_F(Environment, ExpandVariables)
{
    struct Case {
        std::string source;
        std::string expanded;
    };
    // "%NOPE%x%A%": NOPE is unset, so the scan resumes at its closing '%'. "%x%" is then tried and
    // fails, then "%A%" gives 1, for "%NOPE%x1". "%%A%": the empty name fails, then "%A%" gives
    // "%1".
    const Case cases[] = {
        {"%WYRT_HOME%\\bin", "C:\\jdk\\bin"},
        {"%wyrt_home%\\bin", "C:\\jdk\\bin"},
        {"%NOPE%x%A%", "%NOPE%x1"},
        {"100%", "100%"},
        {"%PATH", "%PATH"},
        {"50%%", "50%%"},
        {"%%", "%%"},
        {"%%A%", "%1"},
        {"%A%%A%", "11"},
        {"[%A%]-[%WYRT_UNSET%]-[%A%]", "[1]-[%WYRT_UNSET%]-[1]"},
        {"%WYRT_PERCENT%", "%A%"},
        // A name with '=' is no variable, though "WYRT_EQUALS==x" begins with it.
        {"%WYRT_EQUALS=%", "%WYRT_EQUALS=%"},
        {"%WYRT_EQUALS%", "=x"},
        {"a%WYRT_EMPTY%b", "ab"},
        {"%WYRT_EMPTY%", ""},
        {"", ""},
        {"no references", "no references"},
        {std::string("%A\0%x", 5), std::string("%A\0%x", 5)},
        {std::string("\0%A%", 4), std::string("\0"
                                              "1",
                                              2)},
    };
    for (const Case& c : cases) {
        TextBuffer source(c.source.data(), static_cast<int32_t>(c.source.size()));
        TextBuffer expanded = expandVariables(source);
        EXPECT_EQ(text(expanded), c.expanded) << testing::PrintToString(c.source);
        // Expansion returns a new buffer and leaves its argument as it was.
        EXPECT_EQ(text(source), c.source) << "the input stays unchanged";
    }
}

// Under a Turkish locale the C library folds I to a dotless i; names must still match in any case.
TEST_F(Environment, NamesFoldOnlyAsciiLettersWhateverTheLocale)
{
    // The compiled locale goes into a private folder, which LOCPATH then points the C library at.
    char folder[] = "/tmp/wyr-locale-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string compile =
        std::string("localedef -i tr_TR -f ISO-8859-9 ") + folder + "/tr_TR.ISO-8859-9 >/dev/null 2>&1";
    if (system(compile.c_str()) != 0) {
        EXPECT_EQ(system((std::string("rm -rf ") + folder).c_str()), 0);
        // The folder is removed first, because GTEST_SKIP leaves the test body at once.
        GTEST_SKIP() << "localedef cannot build tr_TR.ISO-8859-9 (the locales package is missing)";
    }
    setenv("LOCPATH", folder, 1);
    ASSERT_NE(setlocale(LC_ALL, "tr_TR.ISO-8859-9"), nullptr);
    setenv("WYRT_DIR", "C:\\app", 1);
    setenv("wyrt_mixed_i", "small", 1);
    struct Case {
        const char* source;
        const char* expanded;
    };
    const Case cases[] = {
        {"%wyrt_dir%", "C:\\app"},
        {"%Wyrt_Dir%", "C:\\app"},
        {"%WYRT_MIXED_I%", "small"},
        // Letters beyond ASCII never fold: the dotless and dotted capitals are other names.
        {"%WYRT_D\xDDR%", "%WYRT_D\xDDR%"},
        {"%wyrt_d\xFDr%", "%wyrt_d\xFDr%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(expandVariables(TextBuffer(c.source))), c.expanded) << c.source;
    // Locale and variables are reset so later tests run under the C locale again.
    setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    unsetenv("WYRT_DIR");
    unsetenv("wyrt_mixed_i");
    EXPECT_EQ(system((std::string("rm -rf ") + folder).c_str()), 0);
}

TEST_F(Environment, CollectTextListExpandsEachValueIntoOneEntry)
{
    // Each call adds exactly one item: an empty expansion or an empty value still counts, and an
    // unknown reference stays literal.
    TextList list;
    for (const char* value : {"-Dhome=%WYRT_HOME%", "%WYRT_EMPTY%", "", "-D%NOPE%"})
        collectTextList(&list, value);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_STREQ(list.Item(0), "-Dhome=C:\\jdk");
    EXPECT_STREQ(list.Item(1), "");
    EXPECT_STREQ(list.Item(2), "");
    EXPECT_STREQ(list.Item(3), "-D%NOPE%");
}

// Only a leading slash makes a path absolute here: a backslash and a colon are ordinary name
// characters in a Linux file name, so Windows-absolute spellings are relative names to look up.
TEST_F(Folders, ResolvePathJoinsWindowsAbsoluteSpellings)
{
    // The file exists only in the start folder. The other two names exist in neither folder, and
    // the test expects them joined to the executable's folder.
    createFile(startFolder + "d:lib.jar");
    struct Case {
        const char* path;
        bool expectStart;
    };
    const Case cases[] = {
        {"d:lib.jar", true},
        {"C:\\jre\\bin\\client\\jvm.dll", false},
        {"\\\\server\\share\\lib.jar", false},
    };
    for (const Case& c : cases) {
        TextBuffer resolved = resolvePath(TextBuffer(c.path));
        // The expected path is plain concatenation, so backslashes and colons pass through
        // unchanged.
        EXPECT_EQ(text(resolved), (c.expectStart ? startFolder : exeFolder) + c.path) << c.path;
    }
}
