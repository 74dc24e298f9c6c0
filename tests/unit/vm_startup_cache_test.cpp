// The start-up cache's rules: which runtimes, which user options keep it out, archive names, seals, folders.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/cache_folder.h"
#include "vm/startup_cache.h"

TEST(StartupCacheName, FamilyFollowsThePathsAndTheRestEverythingThatChanges)
{
    TextBuffer exe("/opt/app"), runtime("/jdk/lib/server/libjvm.so"), version("17.0.15");
    FileStamp exeStamp, runtimeStamp;
    exeStamp.size = 1000;
    exeStamp.modified = 1700000000;
    runtimeStamp.size = 2000;
    runtimeStamp.modified = 1600000000;
    std::string base = archiveFileName(exe, exeStamp, runtime, runtimeStamp, version, 1).CStr();
    ASSERT_GT(base.size(), static_cast<size_t>(archiveFamilyLength));
    EXPECT_EQ(base, archiveFileName(exe, exeStamp, runtime, runtimeStamp, version, 1).CStr());

    // Each change gives another name; only a change of path gives another family.
    FileStamp resized = exeStamp, touched = exeStamp, updated = runtimeStamp, replaced = exeStamp;
    resized.size += 1;
    touched.modified += 1;
    updated.modified += 1;
    replaced.identity += 1;
    struct Case {
        std::string name;
        bool sameFamily;
    };
    const Case cases[] = {
        {archiveFileName(exe, resized, runtime, runtimeStamp, version, 1).CStr(), true},
        {archiveFileName(exe, touched, runtime, runtimeStamp, version, 1).CStr(), true},
        {archiveFileName(exe, exeStamp, runtime, updated, version, 1).CStr(), true},
        {archiveFileName(exe, replaced, runtime, runtimeStamp, version, 1).CStr(), true},
        {archiveFileName(exe, exeStamp, runtime, runtimeStamp, version, 2).CStr(), true},
        {archiveFileName(exe, exeStamp, runtime, runtimeStamp, TextBuffer("17.0.16"), 1).CStr(), true},
        {archiveFileName(TextBuffer("/opt/app2"), exeStamp, runtime, runtimeStamp, version, 1).CStr(), false},
        {archiveFileName(exe, exeStamp, TextBuffer("/jdk2/lib/server/libjvm.so"), runtimeStamp, version, 1).CStr(),
         false},
    };
    for (const Case& c : cases) {
        EXPECT_NE(c.name, base);
        EXPECT_EQ(c.name.compare(0, archiveFamilyLength, base, 0, archiveFamilyLength) == 0, c.sameFamily) << c.name;
    }
}

TEST(StartupCacheSeal, OnlyTheWriteTimeDerivedFromTheSizeCounts)
{
    FileStamp sealed;
    sealed.size = 10170368;
    sealed.modified = sealedWriteTime(sealed.size);
    EXPECT_TRUE(isSealed(sealed));
    FileStamp truncated = sealed;
    truncated.size = 100000;
    EXPECT_FALSE(isSealed(truncated));
    FileStamp rewritten = sealed;
    rewritten.modified = 1765000000;
    EXPECT_FALSE(isSealed(rewritten));
    FileStamp empty;
    empty.modified = sealedWriteTime(0);
    EXPECT_FALSE(isSealed(empty));
}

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
    TextBuffer folder;
    ASSERT_TRUE(openPrivateCacheFolder(folder));
    EXPECT_EQ(std::string(folder.CStr()), base + "/wyr/startup-cache/");
    struct stat status;
    ASSERT_EQ(stat(folder.CStr(), &status), 0);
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
        EXPECT_FALSE(openPrivateCacheFolder(refused)) << c.path << " " << std::oct << c.mode;
        ASSERT_EQ(chmod(path.c_str(), 0700), 0);
    }
    TextBuffer again;
    EXPECT_TRUE(openPrivateCacheFolder(again));

    // The folder above the archives is shared with other tools of ours that make it with the usual
    // umask (mkdir -p): readable by others, but still written by the user alone.
    ASSERT_EQ(chmod((base + "/wyr").c_str(), 0755), 0);
    TextBuffer shared;
    EXPECT_TRUE(openPrivateCacheFolder(shared));
}

TEST_F(StartupCacheFolder, ALinkOrAnotherOwnerIsNotUsed)
{
    TextBuffer folder;
    ASSERT_TRUE(openPrivateCacheFolder(folder));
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
    EXPECT_FALSE(openPrivateCacheFolder(linked));
    ASSERT_EQ(unlink(archives.c_str()), 0);

    if (geteuid() != 0)
        GTEST_SKIP() << "changing a folder's owner needs root";
    ASSERT_TRUE(openPrivateCacheFolder(folder));
    ASSERT_EQ(chown(archives.c_str(), 65534, 65534), 0);
    TextBuffer foreign;
    EXPECT_FALSE(openPrivateCacheFolder(foreign));
}
