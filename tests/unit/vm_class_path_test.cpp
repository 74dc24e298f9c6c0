// The class path: the executable, classpath entries split, expanded and resolved, CLASSPATH, CLASS_PATH; the module path.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/launch_config.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "vm/class_path.h"

namespace fs = std::filesystem;

namespace {

std::string text(const TextBuffer& buffer)
{
    // Copies exactly length bytes, so the result is not cut at a NUL; a buffer with null chars is
    // expected to have length zero and gives "".
    return std::string(buffer.chars == nullptr ? "" : buffer.chars, static_cast<size_t>(buffer.length));
}

// buildClassPath, for settings and an environment whose every part can be stored.
std::string completeClassPath()
{
    // complete starts false, so the EXPECT shows that buildClassPath itself set it to true.
    bool complete = false;
    TextBuffer classPath = buildClassPath(complete);
    EXPECT_TRUE(complete);
    return text(classPath);
}

void setFolderText(TextBuffer& target, const std::string& folder)
{
    // Clears the buffer, then appends the folder; both calls report success and each is checked.
    EXPECT_TRUE(target.SetLength(0));
    EXPECT_TRUE(target.Append(folder.c_str(), static_cast<int32_t>(folder.size())));
}

class ClassPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/wyr-classpath.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        fs::create_directories(root + "/app/lib");
        fs::create_directories(root + "/start/lib");
        // ExeDirectory and StartDirectory are global buffers, pointed here at the scratch app and
        // start folders, each with a trailing slash.
        setFolderText(ExeDirectory, root + "/app/");
        setFolderText(StartDirectory, root + "/start/");
        // Values from the outer environment would otherwise add entries to every class path.
        unsetenv("CLASSPATH");
        unsetenv("CLASS_PATH");
        theLaunchConfig = &config;
        // self, the executable's own path, heads each expected class path.
        self = text(executableFilePath());
    }

    void TearDown() override
    {
        // The global pointer is cleared before the fixture's config is destroyed.
        theLaunchConfig = nullptr;
        unsetenv("CLASSPATH");
        unsetenv("CLASS_PATH");
        unsetenv("WYR_TEST_LIBDIR");
        fs::remove_all(root);
    }

    void touch(const std::string& relative) { std::ofstream(root + "/" + relative) << "x"; }

    // The settings file's lines, then the embedded lines.
    void settings(const std::string& fileLines, const std::string& embeddedLines)
    {
        // File lines and embedded lines are joined with CRLF; embeddedStart skips the two
        // separator bytes, so the file text "classpath x" (11 chars) puts the embedded lines at
        // 13, and no file lines put them at 0.
        std::string all = fileLines.empty() ? embeddedLines : fileLines + "\r\n" + embeddedLines;
        EXPECT_TRUE(config.SetLength(0));
        EXPECT_TRUE(config.Append(all.c_str(), static_cast<int32_t>(all.size())));
        config.embeddedStart = fileLines.empty() ? 0 : static_cast<int32_t>(fileLines.size() + 2);
    }

    std::string joined(std::initializer_list<std::string> parts)
    {
        // self followed by each part, with classPathSeparator before each, so an empty list gives
        // self alone.
        std::string result = self;
        for (const std::string& part : parts)
            result += classPathSeparator + part;
        return result;
    }

    LaunchConfig config;
    std::string root;
    std::string self;
};

} // namespace

TEST_F(ClassPath, ExecutableAloneWithoutSettingsOrEnvironment)
{
    settings("", "mainclass a.B\r\n");
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(completeClassPath(), self);
}

TEST_F(ClassPath, EntriesAreSplitResolvedAndOrdered)
{
    touch("app/lib/a.jar");
    touch("start/lib/s.jar");
    setenv("WYR_TEST_LIBDIR", "/opt/libs", 1);
    settings("classpath lib/a.jar;;/abs/b.jar;",
             "classpath lib/s.jar;lib/none.jar\r\nclasspath ;%WYR_TEST_LIBDIR%/x.jar;  \r\n");
    std::string app = root + "/app/";
    // Empty pieces from ";;" and the trailing ";" drop out; lib/a.jar resolves under the app
    // folder, lib/s.jar, found only under the start folder, resolves there, lib/none.jar, found
    // nowhere, falls back to the app folder, the variable expands to /opt/libs, and the blank "  "
    // piece stays as an entry under the app folder.
    EXPECT_EQ(completeClassPath(), joined({app + "lib/a.jar", "/abs/b.jar", root + "/start/lib/s.jar",
                                           app + "lib/none.jar", "/opt/libs/x.jar", app + "  "}));
}

TEST_F(ClassPath, AVariableHoldingSemicolonsSplitsAsTheWrittenOnesDo)
{
    touch("app/lib/a.jar");
    touch("start/lib/s.jar");
    std::string app = root + "/app/";
    struct Case {
        const char* variable;
        const char* line;
        std::vector<std::string> expected;
    };
    // The variable's value splits at its semicolons just as written ones do: ";" alone adds
    // nothing, and "pre%…%post" around "/p/q.jar;" gives the two entries pre/p/q.jar and post,
    // each under the app folder.
    const Case cases[] = {
        {"lib/a.jar;/abs/b.jar", "classpath %WYR_TEST_LIBDIR%", {app + "lib/a.jar", "/abs/b.jar"}},
        {";lib/s.jar;;", "classpath /x.jar;%WYR_TEST_LIBDIR%;/y.jar", {"/x.jar", root + "/start/lib/s.jar", "/y.jar"}},
        {"lib",
         "classpath %WYR_TEST_LIBDIR%/a.jar;%WYR_TEST_LIBDIR%/none.jar",
         {app + "lib/a.jar", app + "lib/none.jar"}},
        {";", "classpath %WYR_TEST_LIBDIR%", {}},
        {"/p/q.jar;", "classpath pre%WYR_TEST_LIBDIR%post", {app + "pre/p/q.jar", app + "post"}},
    };
    for (const Case& c : cases) {
        setenv("WYR_TEST_LIBDIR", c.variable, 1);
        settings("", std::string(c.line) + "\r\n");
        std::string expected = self;
        // Builds the expected text the way joined does, but from the row's vector.
        for (const std::string& part : c.expected)
            expected += classPathSeparator + part;
        EXPECT_EQ(completeClassPath(), expected) << c.variable << " in " << c.line;
    }
}

TEST_F(ClassPath, EnvironmentValuesFollowUnchanged)
{
    struct Case {
        const char* classPath;
        const char* classPath2;
        std::string expected;
    };
    settings("", "classpath /a.jar\r\n");
    // CLASSPATH and then CLASS_PATH follow the settings entries, each kept whole and unexpanded,
    // so "x.jar;%HOME%" stays one entry; empty or unset values add nothing.
    const Case cases[] = {
        // An empty entry would be the current folder to Java.
        {"", nullptr, joined({"/a.jar"})},
        {"", "", joined({"/a.jar"})},
        {nullptr, "", joined({"/a.jar"})},
        {"x.jar;%HOME%", nullptr, joined({"/a.jar", "x.jar;%HOME%"})},
        {nullptr, "/c.jar", joined({"/a.jar", "/c.jar"})},
        {"/e1", "/e2", joined({"/a.jar", "/e1", "/e2"})},
    };
    for (const Case& c : cases) {
        // Each round sets or unsets both variables, so no value carries over from the row before.
        if (c.classPath != nullptr)
            setenv("CLASSPATH", c.classPath, 1);
        else
            unsetenv("CLASSPATH");
        if (c.classPath2 != nullptr)
            setenv("CLASS_PATH", c.classPath2, 1);
        else
            unsetenv("CLASS_PATH");
        EXPECT_EQ(completeClassPath(), c.expected);
    }
}

TEST(ClassPathEntries, EmptyPiecesAddNothing)
{
    for (const char* value : {"", ";", ";;;"}) {
        ClassPathEntries entries;
        EXPECT_TRUE(entries.text.Append("kept", 4));
        // collectClassPathEntries appends to text already held; a value of only empty pieces
        // leaves it unchanged and complete still true.
        collectClassPathEntries(&entries, value);
        EXPECT_EQ(text(entries.text), "kept") << value;
        EXPECT_TRUE(entries.complete) << value;
    }
}

TEST(ClassPathEntries, APieceThatCannotBeStoredIsReported)
{
    ClassPathEntries entries;
    EXPECT_TRUE(entries.text.Append("kept", 4));
    // Pretend the entries are as long as a text can grow: no further piece fits.
    int32_t realLength = entries.text.length;
    // The real length is restored right after the call, before the buffer is read or freed.
    entries.text.length = 0x7FFFFFF0 - 1;
    collectClassPathEntries(&entries, "/a.jar;/b.jar");
    entries.text.length = realLength;
    EXPECT_FALSE(entries.complete);
    // Neither piece is stored, not even part of one, and complete reports the loss.
    EXPECT_EQ(text(entries.text), "kept");
}

TEST_F(ClassPath, ModulePathHoldsOnlyItsOwnEntries)
{
    touch("start/mods");
    setenv("CLASSPATH", "/env.jar", 1);
    std::string app = root + "/app/";
    struct Case {
        const char* fileLines;
        const char* embeddedLines;
        std::string expected;
    };
    // Only module_path lines count, so classpath lines and CLASSPATH add nothing: "mods", which
    // exists only under the start folder, resolves there, "lib" falls back to the app folder, and
    // ";" alone gives an empty path.
    const Case cases[] = {
        {"", "mainclass a.B\r\nclasspath lib/a.jar\r\n", ""},
        {"", "module_path ;\r\n", ""},
        {"module_path mods", "module_path lib;/abs/m.jar\r\nclasspath x.jar\r\n",
         root + "/start/mods" + classPathSeparator + app + "lib" + classPathSeparator + "/abs/m.jar"},
    };
    for (const Case& c : cases) {
        settings(c.fileLines, c.embeddedLines);
        // complete starts false, so each row checks that buildModulePath set it to true.
        bool complete = false;
        EXPECT_EQ(text(buildModulePath(complete)), c.expected) << c.embeddedLines;
        EXPECT_TRUE(complete);
    }
}
