// Reading, listing and writing files through the platform: whole files, mappings, listings, and the
// start-up cache's file checks, on a scratch folder.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <stdint.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/cache_folder.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tests/unit/support/test_support.h"

namespace {

std::string text(const TextBuffer& buffer) { return std::string(buffer.chars, static_cast<size_t>(buffer.length)); }

// Bytes a text-mode read would change: line ends, a zero, a DOS end-of-file mark, the high half.
const std::string binaryContent("line\r\nnext\n\0zero\x1A"
                                "after\xFF\x80",
                                24);

class PlatformFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = makeScratchFolder("wyr-files");
        ASSERT_FALSE(root.empty());
        std::ofstream(root + "data.bin", std::ios::binary) << binaryContent;
        std::ofstream(root + "empty.txt", std::ios::binary);
        std::filesystem::create_directory(root + "sub");
    }
    void TearDown() override { removeScratchFolder(root); }

    std::string path(const char* name) const { return root + name; }

    std::string root;
};

} // namespace

TEST_F(PlatformFiles, ReadWholeFileAppendsEveryByte)
{
    TextBuffer target("kept:");
    ASSERT_TRUE(readWholeFile(path("data.bin").c_str(), target));
    EXPECT_EQ(text(target), "kept:" + binaryContent);

    TextBuffer empty;
    EXPECT_TRUE(readWholeFile(path("empty.txt").c_str(), empty));
    EXPECT_EQ(empty.length, 0);

    for (const char* name : {"missing.txt", "sub"}) {
        TextBuffer untouched("kept");
        EXPECT_FALSE(readWholeFile(path(name).c_str(), untouched)) << name;
        EXPECT_EQ(text(untouched), "kept") << name;
    }
}

TEST_F(PlatformFiles, MappedFileShowsTheWholeFile)
{
    MappedFile data;
    ASSERT_TRUE(data.open(path("data.bin").c_str()));
    ASSERT_EQ(data.size(), binaryContent.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.bytes()), data.size()), binaryContent);

    MappedFile empty;
    EXPECT_TRUE(empty.open(path("empty.txt").c_str()));
    EXPECT_EQ(empty.size(), 0u);

    for (const char* name : {"missing.txt", "sub"}) {
        MappedFile refused;
        EXPECT_FALSE(refused.open(path(name).c_str())) << name;
        EXPECT_EQ(refused.size(), 0u) << name;
        EXPECT_EQ(refused.bytes(), nullptr) << name;
    }
}

TEST_F(PlatformFiles, FolderListingNamesEachEntryOnce)
{
    FolderListing listing;
    ASSERT_TRUE(listing.open(root.c_str()));
    std::set<std::string> files, folders;
    TextBuffer name;
    bool isFolder = false;
    while (listing.next(name, isFolder)) {
        bool added = (isFolder ? folders : files).insert(text(name)).second;
        EXPECT_TRUE(added) << text(name);
    }
    EXPECT_FALSE(listing.next(name, isFolder));
    // The folder itself and its parent may be listed, as the platform does.
    folders.erase(".");
    folders.erase("..");
    EXPECT_EQ(files, (std::set<std::string>{"data.bin", "empty.txt"}));
    EXPECT_EQ(folders, (std::set<std::string>{"sub"}));

    FolderListing missing;
    EXPECT_FALSE(missing.open(path("missing").append(1, folderSeparator).c_str()));
    EXPECT_FALSE(missing.next(name, isFolder));
}

TEST_F(PlatformFiles, FolderListingOpenedAgainListsOnlyTheNewFolder)
{
    FolderListing listing;
    TextBuffer name;
    bool isFolder = false;
    const std::string sub = path("sub") + folderSeparator;
    const std::string missing = path("missing") + folderSeparator;

    // Each search a listing opens is released by the next open, not only by the destructor.
    ASSERT_TRUE(listing.open(root.c_str()));
    size_t before = openHandleCount();
    ASSERT_GT(before, 0u);
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(listing.open(root.c_str()));
    EXPECT_EQ(openHandleCount(), before);

    // A folder that cannot be listed leaves nothing of the one before to list.
    EXPECT_FALSE(listing.open(missing.c_str()));
    EXPECT_FALSE(listing.next(name, isFolder));

    ASSERT_TRUE(listing.open(sub.c_str()));
    std::set<std::string> names;
    while (listing.next(name, isFolder))
        names.insert(text(name));
    names.erase(".");
    names.erase("..");
    EXPECT_TRUE(names.empty());
}

TEST_F(PlatformFiles, DirectoryEntryExistsMatchesTheLastPartAsAPattern)
{
    struct Case {
        std::string path;
        bool exists;
    };
    const Case cases[] = {
        {path("data.bin"), true},
        {path("sub"), true},
        {path("*.bin"), true},
        {path("?ata.bin"), true},
        {path("*.jar"), false},
        {path("missing"), false},
        {path("sub") + folderSeparator, false},
        {path("data.bin") + folderSeparator, false},
        {root + "*" + folderSeparator + "x", false},
        // As Windows reads a directory search, a closing ".*" also matches a name without a dot.
        {path("sub.*"), true},
        {path("data.*"), true},
        {path("data.bin.*"), true},
        {path("*.*"), true},
        {path("su.*"), false},
        {path("missing.*"), false},
        {path("sub*.*x"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(directoryEntryExists(c.path.c_str()), c.exists) << c.path;
}

TEST_F(PlatformFiles, NewFilesAreMadeOnceAndOnlyForTheirUser)
{
    const std::string marker = path("marker"), archive = path("archive");
    EXPECT_TRUE(createNewFile(marker.c_str()));
    EXPECT_FALSE(createNewFile(marker.c_str()));
    EXPECT_TRUE(isPrivateFile(marker.c_str()));

    TextBuffer content("archive bytes");
    ASSERT_TRUE(writeNewFile(archive.c_str(), content));
    TextBuffer other("other bytes");
    EXPECT_FALSE(writeNewFile(archive.c_str(), other));
    TextBuffer read;
    ASSERT_TRUE(readWholeFile(archive.c_str(), read));
    EXPECT_EQ(text(read), "archive bytes");
    EXPECT_TRUE(isPrivateFile(archive.c_str()));

    for (const char* name : {"sub", "missing"})
        EXPECT_FALSE(isPrivateFile(path(name).c_str())) << name;
    EXPECT_FALSE(writeNewFile(path("missing/inner").c_str(), content));
    EXPECT_FALSE(std::filesystem::exists(path("missing")));
}

TEST_F(PlatformFiles, StampsTellSizeTimeAndWhichFile)
{
    const std::string first = path("first"), second = path("second");
    ASSERT_TRUE(writeNewFile(first.c_str(), TextBuffer("12345")));
    ASSERT_TRUE(writeNewFile(second.c_str(), TextBuffer("12345")));
    // Times on either side of 2038, which FILETIME and a 64-bit time_t both hold.
    for (int64_t seconds : {int64_t(1000000000), int64_t(4102444800), int64_t(1700000000)}) {
        ASSERT_TRUE(setFileModified(first.c_str(), seconds)) << seconds;
        FileStamp stamp;
        ASSERT_TRUE(readFileStamp(first.c_str(), stamp));
        EXPECT_EQ(stamp.size, 5);
        EXPECT_EQ(stamp.modified, seconds);
    }
    ASSERT_TRUE(setFileModified(second.c_str(), 1700000000));
    FileStamp firstStamp, secondStamp;
    ASSERT_TRUE(readFileStamp(first.c_str(), firstStamp));
    ASSERT_TRUE(readFileStamp(second.c_str(), secondStamp));
    EXPECT_EQ(firstStamp.modified, secondStamp.modified);
    EXPECT_NE(firstStamp.identity, secondStamp.identity);

    // The file put in place of another of the same size and time is told from the one it replaced.
    ASSERT_TRUE(replaceFile(second.c_str(), first.c_str()));
    FileStamp replaced;
    ASSERT_TRUE(readFileStamp(first.c_str(), replaced));
    EXPECT_EQ(replaced.modified, firstStamp.modified);
    EXPECT_NE(replaced.identity, firstStamp.identity);
    EXPECT_FALSE(readFileStamp(second.c_str(), replaced));

    EXPECT_FALSE(setFileModified(second.c_str(), 1700000000));
    EXPECT_TRUE(removeFile(first.c_str()));
    EXPECT_FALSE(removeFile(first.c_str()));
    EXPECT_FALSE(readFileStamp(first.c_str(), replaced));
}

TEST_F(PlatformFiles, FreeSpaceIsAskedOfTheFoldersVolume)
{
    EXPECT_TRUE(hasFreeSpace(root.c_str(), 1));
    EXPECT_FALSE(hasFreeSpace(root.c_str(), INT64_MAX));
    EXPECT_FALSE(hasFreeSpace(path("missing").append(1, folderSeparator).c_str(), 1));
}

// The cache folder lies below the user's local application data on Windows and below the XDG cache
// folder on POSIX: both point at the scratch folder here.
TEST_F(PlatformFiles, PrivateCacheFolderIsMadeBelowTheUsersCacheFolder)
{
    std::string base = root.substr(0, root.size() - 1);
    setVariable("LOCALAPPDATA", base.c_str());
    setVariable("XDG_CACHE_HOME", base.c_str());
    TextBuffer folder, shown;
    ASSERT_TRUE(openPrivateCacheFolder(folder, shown));
    std::string expected = root + "wyr" + folderSeparator + "startup-cache" + folderSeparator;
    EXPECT_EQ(text(shown), expected);
    EXPECT_TRUE(std::filesystem::is_directory(expected));
    // Whatever leads there (a path through the open folder on Linux), files land in it.
    std::ofstream(text(folder) + "probe") << "x";
    EXPECT_TRUE(std::filesystem::exists(expected + "probe"));
    // Found again as it was left.
    TextBuffer again;
    ASSERT_TRUE(openPrivateCacheFolder(again, shown));
    EXPECT_EQ(text(shown), expected);

    // A file where the folder should be is no folder to use.
    removeScratchFolder(root + "wyr");
    std::ofstream(root + "wyr") << "x";
    TextBuffer refused;
    EXPECT_FALSE(openPrivateCacheFolder(refused, shown));
}
