// The start-up cache's folder: made for the user alone, refused when another could write to it or it is a link.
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
