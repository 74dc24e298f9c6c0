// What the runtime search asks of the file system: regular files, the PATH search in PATH order,
// and whether a library's header fits this process.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <stdint.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/elf_header.h"
#include "formats/pe_image.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/runtime_files.h"
#include "tests/unit/support/test_support.h"

namespace {

const bool windowsPaths = folderSeparator == '\\';

class RuntimeFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = makeScratchFolder("wyr-runtime-files");
        ASSERT_FALSE(root.empty());
        hadPath = readEnvironment("PATH", savedPath);
    }
    void TearDown() override
    {
        if (hadPath)
            setVariable("PATH", savedPath.CStr());
        removeScratchFolder(root);
    }
    // An executable file of that name in the folder, made when missing.
    std::string program(const std::string& folder)
    {
        std::filesystem::create_directories(root + folder);
        std::string path = root + folder + folderSeparator + javaProgramName;
        std::ofstream(path) << "x";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }
    std::string bytesOf(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    std::string write(const char* name, const std::string& bytes)
    {
        std::ofstream(root + name, std::ios::binary) << bytes;
        return root + name;
    }

    std::string root;
    TextBuffer savedPath;
    bool hadPath = false;
};

} // namespace

TEST_F(RuntimeFiles, RegularFilesOnly)
{
    std::string file = program("bin");
    EXPECT_TRUE(isRegularFile(file.c_str()));
    for (const std::string& path : {root + "bin", root + "missing", std::string(), root + "bin" + folderSeparator})
        EXPECT_FALSE(isRegularFile(path.c_str())) << path;
}

TEST_F(RuntimeFiles, SearchPathFindsEachProgramInOrder)
{
    std::string first = program("first");
    std::string second = program("second");
    std::filesystem::create_directories(root + "empty");
    // A folder by the program's name is no program.
    std::filesystem::create_directories(root + "folder" + folderSeparator + javaProgramName);
    const std::string separator(1, classPathSeparator);
    std::string list = root + "first" + separator + root + "empty" + separator + root + "folder" + separator + root +
                       "missing" + separator + root + "second" + folderSeparator;
    setVariable("PATH", list.c_str());
    TextList found;
    findOnSearchPath(javaProgramName, found);
    ASSERT_EQ(found.Count(), 2) << list;
    EXPECT_EQ(found.Item(0), first);
    EXPECT_EQ(found.Item(1), second);
}

// Installers quote a Windows folder whose name holds the list's separator.
TEST_F(RuntimeFiles, SearchPathTakesQuotedWindowsFolders)
{
    if (!windowsPaths)
        GTEST_SKIP() << "POSIX search paths have no quoting";
    std::string quoted = program("semi;colon");
    std::string plain = program("plain");
    struct Case {
        std::string list;
        int count;
    };
    const Case cases[] = {
        {"\"" + root + "semi;colon\";" + root + "plain", 2},
        // A quote that nothing closes is dropped rather than joining the folders after it into one.
        {"\"" + root + "plain;" + root + "semi", 1},
        {root + "pl\"\"ain", 1},
    };
    for (const Case& c : cases) {
        setVariable("PATH", c.list.c_str());
        TextList found;
        findOnSearchPath(javaProgramName, found);
        ASSERT_EQ(found.Count(), c.count) << c.list;
        EXPECT_EQ(found.Item(found.Count() - 1), plain) << c.list;
        if (c.count == 2) {
            EXPECT_EQ(found.Item(0), quoted) << c.list;
        }
    }
}

// This process's own executable is the format the loader wants; the same with another machine
// named in its header is not; anything else is for the loader to judge.
TEST_F(RuntimeFiles, LibraryFitReadsTheHeadersMachine)
{
    TextBuffer self = executableFilePath();
    ASSERT_GT(self.length, 0);
    EXPECT_EQ(libraryFit(self.CStr()), LibraryFit::fits);

    std::string image = bytesOf(self.CStr());
    ASSERT_GT(image.size(), 0x100u);
    // The machine field: in a PE file four bytes into the header the DOS stub points at, in an ELF
    // file at offset 18.
    size_t machine = ElfMachineField;
    PeImage headers;
    if (headers.read(reinterpret_cast<const unsigned char*>(image.data()), image.size()))
        machine = headers.signatureOffset() + PeMachineField;
    std::string other = image;
    other[machine] = static_cast<char>(other[machine] ^ 0x40);
    EXPECT_EQ(libraryFit(write("other", other).c_str()), LibraryFit::otherArchitecture);

    std::vector<std::string> unknown = {write("short", image.substr(0, 0x20)), write("text", std::string(0x100, 't')),
                                        root + "missing"};
    if (machine != ElfMachineField) {
        // A PE header that the DOS stub places past the file's end, near or far.
        std::string pastTheEnd = image.substr(0, 0x40);
        pastTheEnd[0x3C] = 0x3B;
        std::string farAway = image.substr(0, 0x40);
        farAway[0x3C] = farAway[0x3D] = farAway[0x3E] = farAway[0x3F] = static_cast<char>(0xFF);
        unknown.push_back(write("past", pastTheEnd));
        unknown.push_back(write("far", farAway));
    }
    for (const std::string& path : unknown)
        EXPECT_EQ(libraryFit(path.c_str()), LibraryFit::unknown) << path;
}
