// The start-up cache's housekeeping on a scratch folder: which leftovers go, the build lock, the mark of a failed build.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/cache_folder.h"
#include "platform/files.h"
#include "vm/cache_archive_name.h"
#include "vm/cache_housekeeping.h"

namespace {

class CacheHousekeeping : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable array;
        // the folder then gets a trailing slash so that file names can be appended to it directly.
        char pattern[] = "/tmp/wyr-housekeeping-test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = std::string(pattern) + "/";
        // One default FileStamp serves as both the executable's and the runtime's stamp;
        // archiveName and sibling are built from identical inputs except the last argument, 1
        // against 2.
        FileStamp stamp;
        archiveName =
            archiveFileName(TextBuffer("/opt/app"), stamp, TextBuffer("/jdk/libjvm.so"), stamp, TextBuffer("21"), 1)
                .CStr();
        sibling =
            archiveFileName(TextBuffer("/opt/app"), stamp, TextBuffer("/jdk/libjvm.so"), stamp, TextBuffer("21"), 2)
                .CStr();
        // stale differs from archiveName only in the executable stamp's size, so it shares the
        // runtime and class-path inputs but not the executable's.
        FileStamp repackaged;
        repackaged.size = 1;
        stale = archiveFileName(TextBuffer("/opt/app"), repackaged, TextBuffer("/jdk/libjvm.so"), stamp,
                                TextBuffer("21"), 1)
                    .CStr();
    }
    // Removes the scratch folder and everything the test left in it through the shell, and the
    // exit status must be zero.
    void TearDown() override { EXPECT_EQ(system(("rm -rf '" + folder + "'").c_str()), 0); }

    // A file 'name' in the folder, last written 'age' seconds ago.
    void place(const std::string& name, int64_t age)
    {
        // createNewFile must succeed, so placing a name that is already there fails the test;
        // every loop below unlinks or checks for its files before placing them again.
        std::string path = folder + name;
        ASSERT_TRUE(createNewFile(path.c_str())) << name;
        // utimes sets access and modification time together; both become now minus age in whole
        // seconds, so age 120 gives a file two minutes old.
        struct timeval times[2];
        times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(time(nullptr) - age);
        times[0].tv_usec = times[1].tv_usec = 0;
        ASSERT_EQ(utimes(path.c_str(), times), 0);
    }
    bool present(const std::string& name) { return access((folder + name).c_str(), F_OK) == 0; }
    // The full path of the archive that tidyFamily, the lock and the failure mark are asked about.
    TextBuffer archive() { return TextBuffer((folder + archiveName).c_str()); }

    std::string folder;
    std::string archiveName;
    // Of the same executable and runtime, for another class path.
    std::string sibling;
    // Of the executable before it was repackaged.
    std::string stale;
};

// A process that has ended, whose files nobody will come back for.
uint32_t endedProcess()
{
    // The child exits at once and is reaped by waitpid, so the returned pid names a process that
    // has ended; suffixes built from it mark files of an ended run.
    pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return static_cast<uint32_t>(child);
}

} // namespace

TEST_F(CacheHousekeeping, LeftoversOfEndedProcessesAndAbandonedLocksGo)
{
    std::string ended = "." + std::to_string(endedProcess());
    std::string living = "." + std::to_string(getpid());
    struct Case {
        std::string name;
        int64_t age;
        bool keptWhileUsed; // tidied when the archive is mapped
        bool keptAfterBuild; // tidied by the helper that built it
    };
    // Each row gives a name, its age in seconds and whether it must survive each mode; for example
    // the living process's .tmp file, 25 hours old, goes in both modes, while an ended process's
    // .list file only 30 seconds old stays in both.
    const Case cases[] = {
        {archiveName, 0, true, true},
        {archiveName + ended + ".classes", 120, false, false},
        // A helper may still be about to read a list it waited for.
        {archiveName + ended + ".list", 30, true, true},
        {archiveName + living + ".request", 120, true, true},
        {archiveName + living + ".tmp", 25 * 60 * 60, false, false},
        {archiveName + ".lock", 60, true, true},
        {archiveName + ".failed", 60, true, false},
        {sibling, 60, true, true},
        {sibling + ".failed", 60, true, true},
        {sibling + ended + ".classes", 120, true, false},
        {stale, 60, true, false},
        {stale + ".failed", 60, true, false},
        {"0000000000000000-0000000000000000.jsa", 60, true, true},
    };
    // The first round calls tidyFamily with (true, false) and checks keptWhileUsed; the second
    // calls it with (false, true) and checks keptAfterBuild; files are placed afresh each round.
    for (bool built : {false, true}) {
        for (const Case& c : cases)
            place(c.name, c.age);
        tidyFamily(TextBuffer(folder.c_str()), archive(), !built, built);
        for (const Case& c : cases) {
            EXPECT_EQ(present(c.name), built ? c.keptAfterBuild : c.keptWhileUsed) << c.name << " built " << built;
            // Unlinking after the check clears the survivors so that the next round's
            // createNewFile succeeds; a name already tidied away just fails to unlink.
            unlink((folder + c.name).c_str());
        }
    }
    // A lock 16 minutes (960 seconds) old goes where the table's 60-second lock stayed, so the age
    // at which a lock counts as abandoned lies between the two.
    place(archiveName + ".lock", 16 * 60);
    tidyFamily(TextBuffer(folder.c_str()), archive(), true, false);
    EXPECT_FALSE(present(archiveName + ".lock"));
}

// Runs that alternate between class paths keep an archive each, up to four in all; a fifth build
// clears the others away.
TEST_F(CacheHousekeeping, ArchivesOfOtherClassPathsStayUpToALimit)
{
    FileStamp stamp;
    std::vector<std::string> others;
    // Shapes 2 to 5 give four more archive names for the same executable and runtime.
    for (uint64_t shape = 2; shape <= 5; ++shape)
        others.push_back(
            archiveFileName(TextBuffer("/opt/app"), stamp, TextBuffer("/jdk/libjvm.so"), stamp, TextBuffer("21"), shape)
                .CStr());
    place(archiveName, 0);
    for (size_t count = 1; count <= others.size(); ++count) {
        for (size_t index = 0; index < count; ++index) {
            // Names kept by an earlier round are not placed again, since createNewFile would fail
            // on them.
            if (!present(others[index]))
                place(others[index], 60);
        }
        tidyFamily(TextBuffer(folder.c_str()), archive(), false, true);
        for (size_t index = 0; index < count; ++index)
            EXPECT_EQ(present(others[index]), count < 4) << count << " others, " << others[index];
        EXPECT_TRUE(present(archiveName));
    }
}

TEST_F(CacheHousekeeping, OneHelperHoldsTheLockAndAnAbandonedOneIsTakenOver)
{
    EXPECT_EQ(buildHeldBack(archive()), nullptr);
    {
        // Both locks live only in this block: first takes the lock, second is refused while first
        // holds it, and buildHeldBack then reports a reason.
        BuildLock first, second;
        ASSERT_TRUE(first.take(archive()));
        EXPECT_FALSE(second.take(archive()));
        EXPECT_NE(buildHeldBack(archive()), nullptr);
    }
    // Leaving the block destroys both locks, and the lock file must be gone with them.
    EXPECT_FALSE(present(archiveName + ".lock"));

    // A lock file 16 minutes old neither holds a build back nor stops a new BuildLock from taking
    // it.
    place(archiveName + ".lock", 16 * 60);
    EXPECT_EQ(buildHeldBack(archive()), nullptr);
    BuildLock late;
    EXPECT_TRUE(late.take(archive()));
}

TEST_F(CacheHousekeeping, AFailedBuildKeepsRunsAwayForADay)
{
    markBuildFailed(archive());
    EXPECT_NE(buildHeldBack(archive()), nullptr);
    std::string failed = folder + archiveName + ".failed";
    // The fresh mark is removed first because place creates the file with createNewFile, which
    // fails on an existing name.
    ASSERT_EQ(unlink(failed.c_str()), 0);
    // A mark 25 hours (90000 seconds) old no longer holds the build back.
    place(archiveName + ".failed", 25 * 60 * 60);
    EXPECT_EQ(buildHeldBack(archive()), nullptr);
    // Failing again renews the mark.
    markBuildFailed(archive());
    EXPECT_NE(buildHeldBack(archive()), nullptr);
}

TEST_F(CacheHousekeeping, OnlyTheUsersOwnSealedArchiveIsMapped)
{
    std::string path = folder + archiveName;
    place(archiveName, 0);
    // A freshly created empty file is not sealed; after it is grown to 4096 bytes and given the
    // modification time sealedWriteTime(4096) it is, and chmod 0666 then makes it unsealed again.
    EXPECT_FALSE(isSealedArchive(path.c_str()));
    ASSERT_EQ(truncate(path.c_str(), 4096), 0);
    ASSERT_TRUE(setFileModified(path.c_str(), sealedWriteTime(4096)));
    EXPECT_TRUE(isSealedArchive(path.c_str()));
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    EXPECT_FALSE(isSealedArchive(path.c_str()));
}
