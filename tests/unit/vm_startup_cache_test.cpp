// The start-up cache's folder: made for the user alone, refused when another could write to it or it is a link.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/cache_folder.h"
#include "platform/files.h"

// The folder checks on a scratch XDG_CACHE_HOME.
class StartupCacheFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/wyr-cache-test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base = pattern;
        setenv("XDG_CACHE_HOME", base.c_str(), 1);
    }
    void TearDown() override
    {
        std::string command = "rm -rf '" + base + "'";
        EXPECT_EQ(system(command.c_str()), 0);
        unsetenv("XDG_CACHE_HOME");
    }
    std::string base;
};

TEST_F(StartupCacheFolder, MadeForTheUserAloneAndRefusedWhenOthersCouldWrite)
{
    TextBuffer folder, shown;
    ASSERT_TRUE(openPrivateCacheFolder(folder, shown));
    EXPECT_EQ(std::string(shown.CStr()), base + "/wyr/startup-cache/");
    struct stat status, byName;
    ASSERT_EQ(stat(folder.CStr(), &status), 0);
    ASSERT_EQ(stat(shown.CStr(), &byName), 0);
    EXPECT_EQ(status.st_ino, byName.st_ino);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_EQ(status.st_uid, geteuid());

    struct Case {
        const char* path;
        mode_t mode;
    };
    const Case cases[] = {{"/wyr/startup-cache", 0777}, {"/wyr/startup-cache", 0750}, {"/wyr", 0777}, {"", 0777}};
    for (const Case& c : cases) {
        std::string path = base + c.path;
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        TextBuffer refused;
        EXPECT_FALSE(openPrivateCacheFolder(refused, shown)) << c.path << " " << std::oct << c.mode;
        ASSERT_EQ(chmod(path.c_str(), 0700), 0);
    }
    TextBuffer again;
    EXPECT_TRUE(openPrivateCacheFolder(again, shown));

    // The folder above the archives is shared with other tools of ours that make it with the usual
    // umask (mkdir -p): readable by others, but still written by the user alone.
    ASSERT_EQ(chmod((base + "/wyr").c_str(), 0755), 0);
    TextBuffer shared;
    EXPECT_TRUE(openPrivateCacheFolder(shared, shown));
}

TEST_F(StartupCacheFolder, ALinkOrAnotherOwnerIsNotUsed)
{
    TextBuffer folder, shown;
    ASSERT_TRUE(openPrivateCacheFolder(folder, shown));
    std::string archives = base + "/wyr/startup-cache";
    std::string file = archives + "/a.jsa";
    ASSERT_TRUE(createNewFile(file.c_str()));
    EXPECT_FALSE(createNewFile(file.c_str()));
    EXPECT_TRUE(isPrivateFile(file.c_str()));
    ASSERT_EQ(chmod(file.c_str(), 0622), 0);
    EXPECT_FALSE(isPrivateFile(file.c_str()));

    // A folder replaced by a link to one the user also owns is still not ours to trust.
    std::string elsewhere = base + "/elsewhere";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
    ASSERT_EQ(system(("rm -rf '" + archives + "'").c_str()), 0);
    ASSERT_EQ(symlink(elsewhere.c_str(), archives.c_str()), 0);
    TextBuffer linked;
    EXPECT_FALSE(openPrivateCacheFolder(linked, shown));
    ASSERT_EQ(unlink(archives.c_str()), 0);

    if (geteuid() != 0)
        GTEST_SKIP() << "changing a folder's owner needs root";
    ASSERT_TRUE(openPrivateCacheFolder(folder, shown));
    ASSERT_EQ(chown(archives.c_str(), 65534, 65534), 0);
    TextBuffer foreign;
    EXPECT_FALSE(openPrivateCacheFolder(foreign, shown));
}

// Every folder above the cache's counts: one that another account may write (not sticky) or owns
// could have the cache folder swapped beneath the running account.
TEST_F(StartupCacheFolder, EveryFolderAboveMustBeClosedToOthers)
{
    std::string above = base + "/above";
    ASSERT_EQ(mkdir(above.c_str(), 0700), 0);
    setenv("XDG_CACHE_HOME", (above + "/cache").c_str(), 1);
    struct Case {
        mode_t mode;
        bool used;
    };
    const Case cases[] = {{0700, true}, {0777, false}, {0770, false}, {01777, true}, {0755, true}};
    for (const Case& c : cases) {
        ASSERT_EQ(chmod(above.c_str(), c.mode), 0);
        TextBuffer folder, shown;
        EXPECT_EQ(openPrivateCacheFolder(folder, shown), c.used) << std::oct << c.mode;
    }
    ASSERT_EQ(chmod(above.c_str(), 0700), 0);
    if (geteuid() != 0)
        GTEST_SKIP() << "changing a folder's owner needs root";
    ASSERT_EQ(chown(above.c_str(), 65534, 65534), 0);
    TextBuffer folder, shown;
    EXPECT_FALSE(openPrivateCacheFolder(folder, shown));
}

// Once open, the folder is reached through its descriptor: a folder above renamed away and a link
// put in its place, as another account could between two steps, lead nowhere new.
TEST_F(StartupCacheFolder, ASwapAboveTheOpenFolderChangesNothing)
{
    TextBuffer folder, shown;
    ASSERT_TRUE(openPrivateCacheFolder(folder, shown));
    std::string elsewhere = base + "/elsewhere/wyr/startup-cache";
    ASSERT_EQ(system(("mkdir -p '" + elsewhere + "'").c_str()), 0);
    ASSERT_EQ(rename((base + "/wyr").c_str(), (base + "/moved").c_str()), 0);
    ASSERT_EQ(symlink((base + "/elsewhere/wyr").c_str(), (base + "/wyr").c_str()), 0);
    std::string file = std::string(folder.CStr()) + "list";
    ASSERT_TRUE(createNewFile(file.c_str()));
    EXPECT_EQ(access((base + "/moved/startup-cache/list").c_str(), F_OK), 0);
    EXPECT_NE(access((elsewhere + "/list").c_str(), F_OK), 0);
}
