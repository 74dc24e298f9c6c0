// How the platform spells paths, the path limit it keeps, and the relative-path rule built on both.
// SPDX-License-Identifier: Apache-2.0
#include <string.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "config/launch_config.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "tests/unit/support/test_support.h"

namespace {

// Windows spells paths with drive letters and takes either slash; POSIX has one root and one slash.
const bool windowsPaths = folderSeparator == '\\';

std::string text(const TextBuffer& buffer) { return std::string(buffer.chars, static_cast<size_t>(buffer.length)); }

class PlatformPaths : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = makeScratchFolder("wyr-paths");
        ASSERT_FALSE(root.empty());
        exeFolder = root + "app" + folderSeparator;
        startFolder = root + "work" + folderSeparator;
        std::filesystem::create_directories(exeFolder);
        std::filesystem::create_directories(startFolder);
        savedExe = text(ExeDirectory);
        savedStart = text(StartDirectory);
        setFolder(ExeDirectory, exeFolder);
        setFolder(StartDirectory, startFolder);
    }
    void TearDown() override
    {
        setFolder(ExeDirectory, savedExe);
        setFolder(StartDirectory, savedStart);
        removeScratchFolder(root);
    }
    static void setFolder(TextBuffer& folder, const std::string& path)
    {
        EXPECT_TRUE(folder.SetLength(0));
        EXPECT_TRUE(folder.Append(path.data(), static_cast<int32_t>(path.size())));
    }
    static void createFile(const std::string& path)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << "x";
    }

    std::string root, exeFolder, startFolder, savedExe, savedStart;
};

} // namespace

TEST(PlatformPathSpelling, SeparatorsAndAbsolutePaths)
{
    EXPECT_TRUE(isFolderSeparator('/'));
    EXPECT_TRUE(isFolderSeparator(folderSeparator));
    EXPECT_EQ(isFolderSeparator('\\'), windowsPaths);
    EXPECT_FALSE(isFolderSeparator(':'));
}

// An absolute path stands as written; any other is joined to a folder, here the executable's,
// since nothing of these names exists.
TEST(PlatformPathSpelling, TheLastNameStartsAfterTheLastSeparator)
{
    struct Case {
        const char* path;
        int32_t posix;
        int32_t windows;
    };
    for (const Case& c :
         {Case{"", 0, 0}, Case{"name", 0, 0}, Case{"/name", 1, 1}, Case{"/a/b/name.so", 5, 5}, Case{"folder/", 7, 7},
          Case{"a\\b\\jvm.dll", 0, 4}, Case{"C:\\x/y\\z", 5, 7}, Case{"a/b\\c", 2, 4}}) {
        int32_t expected = windowsPaths ? c.windows : c.posix;
        EXPECT_EQ(lastNameStart(c.path, static_cast<int32_t>(strlen(c.path))), expected) << c.path;
    }
    // Only the given length counts: a separator past it is not seen.
    EXPECT_EQ(lastNameStart("ab/cd", 2), 0);
}

TEST_F(PlatformPaths, AbsolutePathsStandAsWritten)
{
    struct Case {
        const char* path;
        bool absoluteOnWindows;
        bool absoluteOnPosix;
    };
    const Case cases[] = {
        {"/opt/lib.jar", true, true},
        {"//server/share/lib.jar", true, true},
        {"/", true, true},
        {"\\\\server\\share\\lib.jar", true, false},
        {"\\lib.jar", true, false},
        {"C:\\jre\\bin\\client\\jvm.dll", true, false},
        {"c:/jre/lib.jar", true, false},
        // Relative to the drive's current folder, which the launcher does not know either.
        {"d:lib.jar", true, false},
        {"lib/a.jar", false, false},
        {"lib\\a.jar", false, false},
        {"..\\work\\a.jar", false, false},
        {":lib.jar", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        bool absolute = windowsPaths ? c.absoluteOnWindows : c.absoluteOnPosix;
        EXPECT_EQ(isAbsolutePath(c.path), absolute) << c.path;
        EXPECT_EQ(text(resolvePath(TextBuffer(c.path))), absolute ? c.path : exeFolder + c.path) << c.path;
    }
}

TEST_F(PlatformPaths, RelativePathsPreferTheExecutablesFolder)
{
    struct Case {
        const char* path;
        bool besideExecutable;
        bool besideStart;
        bool expectStart;
    };
    const Case cases[] = {
        {"lib/a.jar", true, true, false},           {"lib/a.jar", true, false, false}, {"lib/a.jar", false, true, true},
        {"lib/a.jar", false, false, false},         {"lib", false, true, true},        {"lib/*.jar", false, true, true},
        {"lib/?.jar", false, true, true},           {"lib/*.txt", false, true, false}, {"lib/", false, true, false},
        {"../work/lib/a.jar", false, false, false}, {"", false, false, false},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(exeFolder + "lib");
        std::filesystem::remove_all(startFolder + "lib");
        if (c.besideExecutable)
            createFile(exeFolder + "lib" + folderSeparator + "a.jar");
        if (c.besideStart)
            createFile(startFolder + "lib" + folderSeparator + "a.jar");
        EXPECT_EQ(text(resolvePath(TextBuffer(c.path))), (c.expectStart ? startFolder : exeFolder) + c.path)
            << c.path << " beside executable " << c.besideExecutable << ", beside start " << c.besideStart;
    }
}

// Windows replaces the executable's extension; a Linux executable has none to replace. The name
// stays within the path limit, terminator included.
TEST(PlatformPathSpelling, SettingsFileNameKeepsThePathLimit)
{
    const std::string folder = windowsPaths ? "C:\\app\\" : "/opt/app/";
    const std::string program = windowsPaths ? "tool.exe" : "tool";
    TextBuffer name("stale");
    ASSERT_TRUE(settingsFileName(TextBuffer((folder + program).c_str()), ".cfg", name));
    EXPECT_EQ(text(name), folder + "tool.cfg");
    ASSERT_TRUE(settingsFileName(TextBuffer((folder + program).c_str()), ".config", name));
    EXPECT_EQ(text(name), folder + "tool.config");

    // A settings name of pathBufferSize - 1 characters fits; one more does not.
    const int32_t growth = windowsPaths ? 0 : 4;
    for (int32_t nameLength : {pathBufferSize - 1, pathBufferSize}) {
        std::string longFolder =
            folder + std::string(static_cast<size_t>(nameLength - growth) - folder.size() - program.size() - 1, 'd') +
            folderSeparator;
        TextBuffer exePath((longFolder + program).c_str());
        ASSERT_EQ(exePath.length + growth, nameLength);
        EXPECT_EQ(settingsFileName(exePath, ".cfg", name), nameLength < pathBufferSize) << nameLength;
    }

    // Too short to hold an extension, or no path at all: no settings file.
    EXPECT_FALSE(settingsFileName(TextBuffer(""), ".cfg", name));
}

TEST(PlatformProcess, OwnFileAndFolder)
{
    TextBuffer exePath = executableFilePath();
    ASSERT_GT(exePath.length, 0);
    EXPECT_LT(exePath.length, pathBufferSize);
    EXPECT_TRUE(isAbsolutePath(exePath.CStr())) << exePath.CStr();
    std::string fileName = std::filesystem::path(text(exePath)).filename().string();
    EXPECT_EQ(fileName.rfind("platform_paths_test", 0), 0u) << fileName;
    EXPECT_TRUE(std::filesystem::is_regular_file(text(exePath))) << exePath.CStr();

    TextBuffer current = currentDirectory();
    EXPECT_EQ(text(current), std::filesystem::current_path().string());
}

// Windows names variables in any case; POSIX honours that where the exact name is absent.
TEST(PlatformProcess, EnvironmentLookUp)
{
    setVariable("WYR_UNIT_Mixed_Case", "value=with=signs");
    TextBuffer value;
    for (const char* name : {"WYR_UNIT_Mixed_Case", "wyr_unit_mixed_case", "WYR_UNIT_MIXED_CASE"}) {
        EXPECT_TRUE(readEnvironment(name, value)) << name;
        EXPECT_EQ(text(value), "value=with=signs") << name;
    }
    // No name with '=' after its first character is defined, though it may start another entry.
    for (const char* name : {"", "WYR_UNIT_Mixed_Case=value", "WYR_UNIT_Mixed_Case=", "WYR_UNIT_MIXED"}) {
        EXPECT_TRUE(value.SetLength(0));
        EXPECT_TRUE(value.Append("stale", 5));
        EXPECT_FALSE(readEnvironment(name, value)) << name;
        EXPECT_EQ(value.length, 0) << name;
    }
    removeEnvironment("WYR_UNIT_Mixed_Case");
    EXPECT_FALSE(readEnvironment("WYR_UNIT_Mixed_Case", value));
    EXPECT_FALSE(readEnvironment("wyr_unit_mixed_case", value));
}
