// The jmods jlink links from: which entry names it may write out as files, and how a bad one is reported.
// SPDX-License-Identifier: Apache-2.0
#include <stdio.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "wyr-pack/folder/jmod_names.h"
#include "wyr-pack/zip/zip_archive.h"

namespace {

// A jmod's bytes: the "JM" 1.0 header (unless left out), then a ZIP of one empty entry per name.
std::vector<uint8_t> jmodBytes(const std::vector<std::string>& names, bool header = true)
{
    ZipWriter writer;
    for (const std::string& name : names)
        writer.addStored(name, nullptr, 0);
    std::vector<uint8_t> tail;
    std::string reason;
    EXPECT_TRUE(writer.finish("", tail, reason)) << reason;
    std::vector<uint8_t> bytes;
    if (header)
        bytes = {'J', 'M', 1, 0};
    bytes.insert(bytes.end(), writer.storedRecords().begin(), writer.storedRecords().end());
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* out = fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr) << path;
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
    fclose(out);
}

} // namespace

TEST(PackJmodNames, OnlyPlainRelativeNamesPass)
{
    struct Case {
        const char* name;
        bool plain;
    };
    const Case cases[] = {
        // What JDKs' jmods hold.
        {"classes/module-info.class", true},
        {"classes/java/lang/Object.class", true},
        {"legal/LICENSE", true},
        {"lib/server/libjvm.so", true},
        {"bin/api-ms-win-core-file-l1-2-0.dll", true},
        {"conf/security/policy/unlimited/default_local.policy", true},
        {"lib/", true},
        {"lib/.hidden", true},
        {"lib/a..b", true},
        // Out of the folder, or rooted somewhere else.
        {"", false},
        {"/", false},
        {"/etc/passwd", false},
        {"legal/../../x", false},
        {"..", false},
        {"lib/..", false},
        {"lib//etc/passwd", false},
        {"lib/./x", false},
        {"lib//", false},
        // What Windows reads as a separator, a drive, a stream, or trims to "..".
        {"lib\\..\\x", false},
        {"lib/..\\x", false},
        {"C:/x", false},
        {"bin/C:x", false},
        {"lib/x:stream", false},
        {"lib/.../x", false},
        {"lib/.. /x", false},
        {"lib/x.", false},
        {"lib/x ", false},
        {"lib/a*b", false},
        {"lib/a?b", false},
        {"lib/a|b", false},
        {"lib/a\"b", false},
        {"lib/a<b>", false},
        // Control characters, which also reach the terminal in the message.
        {"lib/a\nb", false},
        {"lib/a\x1b[2Jb", false},
        {"lib/a\x7f", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isPlainJmodEntryName(c.name), c.plain) << '"' << c.name << '"';
    EXPECT_FALSE(isPlainJmodEntryName(std::string("lib/a\0b", 7)));
}

TEST(PackJmodNames, ABadEntryIsNamedWithItsJmod)
{
    std::string folder = makeScratchFolder("wyr-jmod-names");
    // The folder's name ends in the platform's separator, as the listing joins names.
    std::string separator = folder.substr(folder.size() - 1);
    std::string jmods = folder + "jmods";
    ASSERT_TRUE(std::filesystem::create_directory(jmods));
    writeFile(jmods + separator + "java.base.jmod", jmodBytes({"classes/module-info.class", "legal/LICENSE", "lib/"}));
    // Not a jmod by its name: jlink passes it over, and so does the check.
    writeFile(jmods + separator + "notes.txt", {'x'});
    std::string problem;
    EXPECT_TRUE(checkJmodNames({jmods}, problem)) << problem;

    // A folder's jmods, or a jmod named on its own; the first bad name is the one reported.
    writeFile(folder + "hostile.jmod", jmodBytes({"classes/module-info.class", "legal/../../x", "/etc/y"}));
    EXPECT_FALSE(checkJmodNames({jmods, folder + "hostile.jmod"}, problem));
    EXPECT_EQ(problem, "the jmod '" + folder + "hostile.jmod' holds the entry 'legal/../../x', a name that could " +
                           "lead out of the runtime jlink writes; no runtime is linked from it");
    writeFile(jmods + separator + "java.sql.jmod", jmodBytes({"bin\\..\\..\\z"}));
    EXPECT_FALSE(checkJmodNames({jmods}, problem));
    EXPECT_EQ(problem, "the jmod '" + jmods + separator +
                           "java.sql.jmod' holds the entry 'bin\\..\\..\\z', a name that could " +
                           "lead out of the runtime jlink writes; no runtime is linked from it");

    // A jmod whose names cannot be read is not linked either.
    writeFile(jmods + separator + "java.sql.jmod", jmodBytes({"classes/module-info.class"}, false));
    EXPECT_FALSE(checkJmodNames({jmods}, problem));
    EXPECT_EQ(problem,
              "'" + jmods + separator + "java.sql.jmod' is not a jmod file: it does not start with a jmod header");
    writeFile(jmods + separator + "java.sql.jmod", {'J', 'M', 1, 0, 'P', 'K'});
    EXPECT_FALSE(checkJmodNames({jmods}, problem));
    EXPECT_EQ(problem,
              "cannot read the jmod '" + jmods + separator + "java.sql.jmod': no end of central directory record");
    removeScratchFolder(folder);
}
