// Who could change a file, or the folders it lies in, before the launcher trusts it: owners and modes on POSIX.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/ownership.h"

class Ownership : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/wyr-ownership-test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        ASSERT_EQ(chmod(root.c_str(), 0755), 0);
        folder = root + "/folder";
        file = folder + "/tool.cfg";
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        std::ofstream(file) << "minjre 1.8\n";
        ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    }
    void TearDown() override { EXPECT_EQ(system(("rm -rf '" + root + "'").c_str()), 0); }

    std::string root, folder, file;
};

// The file itself and its folder count; a sticky folder lets others add names but not replace this
// one. Above its folder, nothing counts for a settings file.
TEST_F(Ownership, AFileIsTakenOnlyWhenNoOtherAccountCouldHaveWrittenIt)
{
    struct Case {
        mode_t rootMode;
        mode_t folderMode;
        mode_t fileMode;
        bool taken;
    };
    const Case cases[] = {
        {0755, 0755, 0644, true},  {0755, 0755, 0600, true},  {0755, 0755, 0664, false}, {0755, 0755, 0646, false},
        {0755, 0775, 0644, false}, {0755, 0777, 0644, false}, {0755, 01777, 0644, true}, {0777, 0755, 0644, true},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(chmod(root.c_str(), c.rootMode), 0);
        ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
        ASSERT_EQ(chmod(file.c_str(), c.fileMode), 0);
        EXPECT_EQ(fileControlProblem(file.c_str()) == nullptr, c.taken)
            << std::oct << c.rootMode << " " << c.folderMode << " " << c.fileMode;
    }
}

// A link counts where it leads as well as where it stands.
TEST_F(Ownership, ALinkedFileIsCheckedWhereItLeads)
{
    std::string open = root + "/open";
    ASSERT_EQ(mkdir(open.c_str(), 0777), 0);
    ASSERT_EQ(chmod(open.c_str(), 0777), 0);
    std::ofstream(open + "/real.cfg") << "minjre 1.8\n";
    ASSERT_EQ(chmod((open + "/real.cfg").c_str(), 0644), 0);
    ASSERT_EQ(unlink(file.c_str()), 0);
    ASSERT_EQ(symlink((open + "/real.cfg").c_str(), file.c_str()), 0);
    EXPECT_NE(fileControlProblem(file.c_str()), nullptr);
    ASSERT_EQ(chmod(open.c_str(), 0755), 0);
    EXPECT_EQ(fileControlProblem(file.c_str()), nullptr);
}

// From a folder the launcher did not choose, every folder up to the root counts: its own may not
// take names from others even when sticky, those above may be sticky.
TEST_F(Ownership, AnEntryFromTheStartFolderNeedsAClosedChain)
{
    std::string entry = folder + "/lib/a.jar";
    ASSERT_EQ(mkdir((folder + "/lib").c_str(), 0755), 0);
    std::ofstream(entry) << "x";
    ASSERT_EQ(chmod(entry.c_str(), 0644), 0);
    struct Case {
        const char* path;
        mode_t mode;
        bool taken;
    };
    const Case cases[] = {
        {"", 0755, true},
        {"", 0777, false},
        {"", 01777, true},
        {"/folder", 0777, false},
        {"/folder", 01777, true},
        {"/folder/lib", 01777, false},
        {"/folder/lib/a.jar", 0666, false},
    };
    for (const Case& c : cases) {
        std::string changed = root + c.path;
        struct stat before;
        ASSERT_EQ(stat(changed.c_str(), &before), 0);
        ASSERT_EQ(chmod(changed.c_str(), c.mode), 0);
        TextBuffer real;
        EXPECT_EQ(chainControlProblem(entry.c_str(), real) == nullptr, c.taken) << c.path << " " << std::oct << c.mode;
        if (c.taken) {
            EXPECT_EQ(std::string(real.CStr()), entry);
        }
        // Wildcards name no one entry: the folder alone decides.
        EXPECT_EQ(chainControlProblem((folder + "/lib/*.jar").c_str(), real) == nullptr,
                  c.taken || std::string(c.path) == "/folder/lib/a.jar")
            << c.path;
        ASSERT_EQ(chmod(changed.c_str(), before.st_mode & 07777), 0);
    }
    // The path handed back has the links on its way resolved: the one that was checked.
    std::string link = root + "/link";
    ASSERT_EQ(symlink(folder.c_str(), link.c_str()), 0);
    TextBuffer real;
    ASSERT_EQ(chainControlProblem((link + "/lib/a.jar").c_str(), real), nullptr);
    EXPECT_EQ(std::string(real.CStr()), entry);
    EXPECT_NE(chainControlProblem((root + "/missing/a.jar").c_str(), real), nullptr);
}

TEST_F(Ownership, AnotherAccountsFileOrFolderIsNotTaken)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "changing an owner needs root";
    ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
    EXPECT_NE(fileControlProblem(file.c_str()), nullptr);
    TextBuffer real;
    EXPECT_NE(chainControlProblem(file.c_str(), real), nullptr);
    ASSERT_EQ(chown(file.c_str(), 0, 0), 0);
    ASSERT_EQ(chown(root.c_str(), 65534, 65534), 0);
    EXPECT_EQ(fileControlProblem(file.c_str()), nullptr);
    EXPECT_NE(chainControlProblem(file.c_str(), real), nullptr);
    // Below the executable's folder the owner is named.
    ASSERT_EQ(chown(root.c_str(), 0, 0), 0);
    ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
    TextBuffer entry, detail;
    EXPECT_FALSE(treeControlled((folder + "/").c_str(), file.c_str(), entry, detail));
    EXPECT_EQ(std::string(entry.CStr()), file);
    EXPECT_NE(std::string(detail.CStr()).find("uid 65534"), std::string::npos) << detail.CStr();
}

// A runtime the settings place below the executable's folder: that folder and each one down to the
// library count, with no sticky folder allowed; above it nothing does.
TEST_F(Ownership, ARuntimeBelowTheExecutablesFolderNeedsEveryFolderClosed)
{
    std::string library = folder + "/runtime/lib/server/libjvm.so";
    ASSERT_EQ(system(("mkdir -p '" + folder + "/runtime/lib/server'").c_str()), 0);
    std::ofstream(library) << "x";
    ASSERT_EQ(chmod(library.c_str(), 0755), 0);
    struct Case {
        const char* path;
        mode_t mode;
        const char* failing;
        const char* detail;
    };
    const Case cases[] = {
        {"", 0777, nullptr, nullptr},
        {"/folder", 0755, nullptr, nullptr},
        {"/folder", 0775, "/folder", "mode 0775"},
        {"/folder", 01777, "/folder", "mode 1777"},
        {"/folder/runtime", 0757, "/folder/runtime", "mode 0757"},
        {"/folder/runtime/lib/server", 0777, "/folder/runtime/lib/server", "mode 0777"},
        {"/folder/runtime/lib/server/libjvm.so", 0775, "/folder/runtime/lib/server/libjvm.so", "mode 0775"},
    };
    for (const Case& c : cases) {
        std::string changed = root + c.path;
        struct stat before;
        ASSERT_EQ(stat(changed.c_str(), &before), 0);
        ASSERT_EQ(chmod(changed.c_str(), c.mode), 0);
        TextBuffer entry, detail;
        bool taken = treeControlled((folder + "/").c_str(), library.c_str(), entry, detail);
        EXPECT_EQ(taken, c.failing == nullptr) << c.path << " " << std::oct << c.mode;
        if (c.failing != nullptr) {
            EXPECT_EQ(std::string(entry.CStr()), root + c.failing) << c.path;
            EXPECT_EQ(std::string(detail.CStr()), c.detail) << c.path;
        }
        ASSERT_EQ(chmod(changed.c_str(), before.st_mode & 07777), 0);
    }
}

// A link that leads the runtime out of the executable's folder takes the check to where it leads,
// up to the root: a path through the folder cannot borrow its trust.
TEST_F(Ownership, ARuntimeLinkedOutOfTheFolderIsCheckedWhereItLeads)
{
    std::string elsewhere = root + "/elsewhere";
    ASSERT_EQ(system(("mkdir -p '" + elsewhere + "/lib/server'").c_str()), 0);
    std::ofstream(elsewhere + "/lib/server/libjvm.so") << "x";
    ASSERT_EQ(symlink(elsewhere.c_str(), (folder + "/runtime").c_str()), 0);
    std::string library = folder + "/runtime/lib/server/libjvm.so";
    TextBuffer entry, detail;
    EXPECT_TRUE(treeControlled((folder + "/").c_str(), library.c_str(), entry, detail)) << detail.CStr();
    ASSERT_EQ(chmod(elsewhere.c_str(), 0777), 0);
    EXPECT_FALSE(treeControlled((folder + "/").c_str(), library.c_str(), entry, detail));
    EXPECT_EQ(std::string(entry.CStr()), library);
    // So does "..": the folder's name at the start does not make a path below it.
    EXPECT_FALSE(
        treeControlled((folder + "/").c_str(), (folder + "/../elsewhere/lib/server/libjvm.so").c_str(), entry, detail));
    ASSERT_EQ(chmod(elsewhere.c_str(), 0755), 0);
}
