// The start-up cache's names and seal, which the run and its helper process both rely on.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>

#include "vm/cache_archive_name.h"

// archiveFileName gives the same name for the same inputs. The first archiveFamilyLength
// characters depend on the two paths only, and the name runs past them.
TEST(StartupCacheName, FamilyFollowsThePathsAndTheRestEverythingThatChanges)
{
    TextBuffer exe("/opt/app"), runtime("/jdk/lib/server/libjvm.so"), version("17.0.15");
    FileStamp exeStamp, runtimeStamp;
    exeStamp.size = 1000;
    exeStamp.modified = 1700000000;
    runtimeStamp.size = 2000;
    runtimeStamp.modified = 1600000000;
    // The last argument is the run shape. Case 4 changes it from 1 to 2.
    std::string base = archiveFileName(exe, exeStamp, runtime, runtimeStamp, version, 1).CStr();
    ASSERT_GT(base.size(), static_cast<size_t>(archiveFamilyLength));
    EXPECT_EQ(base, archiveFileName(exe, exeStamp, runtime, runtimeStamp, version, 1).CStr());

    // Each change gives another name; only a change of path gives another family.
    FileStamp resized = exeStamp, touched = exeStamp, updated = runtimeStamp, replaced = exeStamp;
    resized.size += 1;
    touched.modified += 1;
    updated.modified += 1;
    // A new identity alone, with the same size and time, must still give a new name.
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
    // Each case differs from base somewhere, yet shares its family prefix exactly when sameFamily
    // is set.
    for (const Case& c : cases) {
        EXPECT_NE(c.name, base);
        EXPECT_EQ(c.name.compare(0, archiveFamilyLength, base, 0, archiveFamilyLength) == 0, c.sameFamily) << c.name;
    }
    // Only another run shape keeps the build's part: an update of either file or version changes it.
    for (size_t index = 0; index < sizeof cases / sizeof cases[0]; ++index) {
        // The first archiveBuildLength characters follow the paths, both stamps and the version,
        // but not the run shape. So index 4 (run shape 2) is the only case that keeps them.
        bool sameBuild = cases[index].name.compare(0, archiveBuildLength, base, 0, archiveBuildLength) == 0;
        EXPECT_EQ(sameBuild, index == 4) << cases[index].name;
    }
}

// A file is sealed only when its write time equals sealedWriteTime of its own size. A new size
// (truncated) or another time (rewritten) breaks the seal, and a size of zero is never sealed,
// even with the matching time.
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

// addText must mark where each text ends: "ab" then "c" must differ from "a" then "bc". Any
// addition must move the value away from that of an empty digest.
TEST(StartupCacheName, RunShapeDigestKeepsTextsApartAndFollowsEveryStampField)
{
    RunShapeDigest joined, split;
    joined.addText(TextBuffer("ab"));
    joined.addText(TextBuffer("c"));
    split.addText(TextBuffer("a"));
    split.addText(TextBuffer("bc"));
    EXPECT_NE(joined.value(), split.value());
    EXPECT_NE(joined.value(), RunShapeDigest().value());

    FileStamp stamp;
    stamp.size = 10;
    stamp.modified = 20;
    stamp.identity = 30;
    RunShapeDigest base;
    base.addStamp(stamp);
    FileStamp changed[3] = {stamp, stamp, stamp};
    changed[0].size += 1;
    changed[1].modified += 1;
    changed[2].identity += 1;
    // Each of size, modified and identity must change the digest on its own.
    for (const FileStamp& other : changed) {
        RunShapeDigest digest;
        digest.addStamp(other);
        EXPECT_NE(digest.value(), base.value());
    }
}

// The run names its files and its request with companionPath; the helper finds the archive and
// the run's process again from the request's name alone.
TEST(StartupCacheName, TheHelperReadsBackTheRequestTheRunNamed)
{
    // A default stamp serves for both files, since only the name's shape matters here.
    FileStamp stamp;
    TextBuffer archive =
        archiveFileName(TextBuffer("/opt/app"), stamp, TextBuffer("/jdk/libjvm.so"), stamp, TextBuffer("21"), 7);
    // With process number 0 only the ending is appended. A nonzero number adds ".<number>" before
    // the ending, for example ".4294967295.request".
    EXPECT_STREQ(companionPath(archive, 0, ".lock").CStr(), (std::string(archive.CStr()) + ".lock").c_str());
    TextBuffer request = companionPath(archive, 4294967295u, ".request");
    EXPECT_STREQ(request.CStr(), (std::string(archive.CStr()) + ".4294967295.request").c_str());
    TextBuffer archiveName;
    uint32_t program = 0;
    // parseRequestName splits the request name back into the archive name and the process number.
    ASSERT_TRUE(parseRequestName(request.CStr(), archiveName, program));
    EXPECT_STREQ(archiveName.CStr(), archive.CStr());
    EXPECT_EQ(program, 4294967295u);

    std::string name = archive.CStr();
    // These are refused: number 0, a number above 32 bits, other endings, a missing number, a
    // leading path, changed leading characters, a "_" at index 16, a name cut to 30 characters,
    // and the empty text.
    const std::string refused[] = {
        name + ".0.request",
        name + ".4294967296.request",
        name + ".12.request.tmp",
        name + ".12.classes",
        name + "..request",
        name + ".request",
        "../" + name.substr(3) + ".12.request",
        "ABCDEF" + name.substr(6) + ".12.request",
        name.substr(0, 16) + "_" + name.substr(17) + ".12.request",
        name.substr(0, 30),
        "",
    };
    for (const std::string& text : refused) {
        TextBuffer ignored;
        EXPECT_FALSE(parseRequestName(text.c_str(), ignored, program)) << text;
    }
}

// Decimal digits are read into a nonzero 32-bit number, and rest is left at the first unread
// character. At most ten digits are read, so "12345678901" gives 1234567890 with "1" left over.
// Zero, overflow, the empty text and a leading '.' or '-' are refused.
TEST(StartupCacheName, ProcessNumbers)
{
    struct Case {
        const char* text;
        bool read;
        uint32_t number;
        const char* rest;
    };
    const Case cases[] = {
        {"1", true, 1, ""},
        {"4294967295.list", true, 4294967295u, ".list"},
        {"12345678901", true, 1234567890u, "1"},
        {"0", false, 0, nullptr},
        {"4294967296", false, 0, nullptr},
        {"", false, 0, nullptr},
        {".12", false, 0, nullptr},
        {"-12", false, 0, nullptr},
    };
    for (const Case& c : cases) {
        uint32_t number = 0;
        const char* rest = nullptr;
        ASSERT_EQ(readProcessNumber(c.text, number, rest), c.read) << c.text;
        if (c.read) {
            EXPECT_EQ(number, c.number) << c.text;
            EXPECT_STREQ(rest, c.rest) << c.text;
        }
    }
}

// The .classes, .request, .lock, .list and .tmp endings count as temporary, while .failed, the
// bare archive and .lock.old do not. Only .lock counts as a lock.
TEST(StartupCacheName, TemporaryFilesAndLocks)
{
    struct Case {
        const char* name;
        bool temporary;
        bool lock;
    };
    const Case cases[] = {
        {"a.jsa.12.classes", true, false}, {"a.jsa.12.request", true, false}, {"a.jsa.lock", true, true},
        {"a.jsa.12.list", true, false},    {"a.jsa.12.tmp", true, false},     {"a.jsa.failed", false, false},
        {"a.jsa", false, false},           {"a.jsa.lock.old", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hasTemporaryEnding(TextBuffer(c.name)), c.temporary) << c.name;
        EXPECT_EQ(isLockName(TextBuffer(c.name)), c.lock) << c.name;
    }
}

// Writing and then reading must give back the library, the class path and each option in order.
// The second case covers a Windows path, an empty class path and no options.
TEST(StartupCacheRequest, TheHelperReadsBackWhatTheRunWrote)
{
    TextList options;
    ASSERT_TRUE(options.Add("-Xmx64m"));
    ASSERT_TRUE(options.Add("--add-opens=java.base/java.lang=ALL-UNNAMED"));
    struct Case {
        const char* library;
        const char* classPath;
        int32_t optionCount;
    };
    const Case cases[] = {
        {"/jdk/lib/server/libjvm.so", "/opt/app.jar:/opt/lib.jar", 2},
        {"C:\\jdk\\bin\\server\\jvm.dll", "", 0},
    };
    for (const Case& c : cases) {
        TextList written;
        for (int32_t index = 0; index < c.optionCount; ++index)
            ASSERT_TRUE(written.Add(options.Item(index)));
        TextBuffer content;
        ASSERT_TRUE(writeRequestText(content, c.library, TextBuffer(c.classPath), written)) << c.library;
        TextBuffer library, classPath;
        TextList read;
        ASSERT_TRUE(readRequestText(content.CStr(), content.length, library, classPath, read)) << content.CStr();
        EXPECT_STREQ(library.CStr(), c.library);
        EXPECT_STREQ(classPath.CStr(), c.classPath);
        ASSERT_EQ(read.Count(), c.optionCount);
        for (int32_t index = 0; index < c.optionCount; ++index)
            EXPECT_STREQ(read.Item(index), options.Item(index));
    }
}

// A line break in the library, the class path or any option makes the write fail.
TEST(StartupCacheRequest, ALineBreakInAValueOrAnIncompleteTextIsRefused)
{
    TextList plain, broken;
    ASSERT_TRUE(broken.Add("-Dx=a\nb"));
    TextBuffer content;
    EXPECT_FALSE(writeRequestText(content, "/jdk/libjvm\n.so", TextBuffer("app.jar"), plain));
    // Empties content so that the next attempt starts clean.
    EXPECT_TRUE(content.SetLength(0));
    EXPECT_FALSE(writeRequestText(content, "/jdk/libjvm.so", TextBuffer("a.jar\nb.jar"), plain));
    EXPECT_TRUE(content.SetLength(0));
    EXPECT_FALSE(writeRequestText(content, "/jdk/libjvm.so", TextBuffer("app.jar"), broken));

    struct Case {
        const char* text;
        int32_t length;
    };
    // Each line must end in a line break and the library line must not be empty. So an empty text,
    // a missing class path line, an unterminated class path line (22) and an unterminated option
    // (30) are all incomplete.
    const Case refused[] = {
        {"", 0},
        {"/jdk/libjvm.so\n", 15},
        {"/jdk/libjvm.so\napp.jar", 22},
        {"/jdk/libjvm.so\napp.jar\n-Xmx64m", 30},
        {"\napp.jar\n", 9},
        // A zero byte would end the text early for every reader after this one.
        {"/jdk/libjvm.so\napp\0.jar\n", 24},
    };
    for (const Case& c : refused) {
        TextBuffer library, classPath;
        TextList options;
        EXPECT_FALSE(readRequestText(c.text, c.length, library, classPath, options)) << c.text;
    }
}
