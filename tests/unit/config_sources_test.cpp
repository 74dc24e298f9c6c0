// The archive comment search over file bytes, and directory-search existence on real folders.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "config/launch_config.h"

namespace {

std::string text(const TextBuffer& buffer) { return std::string(buffer.chars, static_cast<size_t>(buffer.length)); }

const std::string signature("PK\x05\x06", 4);

// An image, the end record (signature, 18 bytes of fields) and what follows it.
std::string archive(size_t imageSize, const std::string& comment)
{
    return std::string(imageSize, '\x90') + signature + std::string(18, '\0') + comment;
}

TextBuffer search(const std::string& bytes)
{
    return findEmbeddedSettings(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

void put32(std::string& bytes, size_t at, uint32_t value)
{
    for (int index = 0; index < 4; ++index)
        bytes[at + index] = static_cast<char>(value >> (8 * index));
}

// The headers of a PE file as far as the search reads them: the DOS header's pointer, the PE
// signature, the optional header's magic and its directory count, and the security directory.
struct PeHeaders {
    bool wide = true;
    uint32_t directoryCount = 16;
    uint16_t optionalSize = 0;
};

std::string peHeaders(const PeHeaders& shape)
{
    size_t countField = shape.wide ? 108 : 92;
    uint16_t optionalSize =
        shape.optionalSize != 0 ? shape.optionalSize : static_cast<uint16_t>(countField + 4 + 16 * 8);
    std::string bytes(0x40 + 24 + optionalSize, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    put32(bytes, 0x3C, 0x40);
    bytes.replace(0x40, 4, std::string("PE\0\0", 4));
    bytes[0x40 + 20] = static_cast<char>(optionalSize);
    bytes[0x40 + 21] = static_cast<char>(optionalSize >> 8);
    bytes[0x40 + 24] = 0x0B;
    bytes[0x40 + 25] = shape.wide ? 0x02 : 0x01;
    put32(bytes, 0x40 + 24 + countField, shape.directoryCount);
    return bytes;
}

// Appends a certificate table and points the security directory at it.
std::string signedFile(std::string bytes, const PeHeaders& shape, const std::string& certificates)
{
    size_t entry = 0x40 + 24 + (shape.wide ? 112 : 96) + 4 * 8;
    if (entry + 8 <= bytes.size()) {
        put32(bytes, entry, static_cast<uint32_t>(bytes.size()));
        put32(bytes, entry + 4, static_cast<uint32_t>(certificates.size()));
    }
    return bytes + certificates;
}

} // namespace

TEST(EmbeddedSettings, SignedFilesEndTheSearchWhereTheirCertificateTableBegins)
{
    const std::string comment = "mainclass app.Main\r\nproperty name=\xE7\x8E\x8B\r\n";
    // A table far longer than the search window, holding the end record signature itself.
    std::string certificates(6000, '\x30');
    certificates.replace(3000, signature.size(), signature);
    certificates.replace(5990, signature.size(), signature);
    const std::string padding(7, '\0');
    struct Case {
        std::string name;
        PeHeaders shape;
        std::string beforeTable;
        std::string embedded;
    };
    const Case cases[] = {
        {"PE32+", {}, comment, comment},
        {"PE32", {false, 16, 0}, comment, comment},
        {"longest comment", {}, std::string(2048, 's'), std::string(2048, 's')},
        {"comment over 2048 bytes", {}, std::string(2049, 's'), ""},
        // Signing tools pad the file to eight bytes first: up to seven zero bytes that are no settings.
        {"padded", {}, comment + padding, comment},
        {"padded longest comment", {}, std::string(2048, 's') + padding, std::string(2048, 's')},
        {"zero bytes beyond any padding", {}, comment + padding + padding.substr(1), comment + padding.substr(1)},
        {"five directories", {true, 5, 112 + 5 * 8}, comment, comment},
    };
    for (const Case& c : cases) {
        std::string unsignedBytes = archive(0, c.beforeTable);
        unsignedBytes = peHeaders(c.shape) + unsignedBytes;
        EXPECT_EQ(text(search(signedFile(unsignedBytes, c.shape, certificates))), c.embedded) << c.name;
        // Unsigned, the same bytes read as they always did: everything after the record counts.
        EXPECT_EQ(text(search(unsignedBytes)), c.beforeTable.size() <= 2048 ? c.beforeTable : "") << c.name;
    }
    // A record without a comment ends in zero bytes of its own: taken for padding, they would hide
    // it, and an earlier signature (a nested archive's) would give its bytes as settings.
    std::string nested = peHeaders({}) + archive(0, "inner archive's comment") + archive(0, "");
    EXPECT_EQ(text(search(nested)), "");
    EXPECT_EQ(text(search(signedFile(nested, {}, certificates))), "");
    EXPECT_EQ(text(search(signedFile(nested + padding.substr(4), {}, certificates))), "");
}

TEST(EmbeddedSettings, CertificateTablesThatDoNotEndAPeFileAreNoSignature)
{
    const std::string comment = "mainclass app.Main\r\n";
    const std::string certificates = "cert" + signature + std::string(40, 'c');
    struct Case {
        std::string name;
        std::string bytes;
    };
    std::string table = signedFile(peHeaders({}) + archive(0, comment), {}, certificates);
    std::string shortened = table;
    put32(shortened, 0x40 + 24 + 112 + 4 * 8 + 4, static_cast<uint32_t>(certificates.size() - 1));
    std::string notPe = table;
    notPe[0] = 'E';
    const Case cases[] = {
        {"bytes appended after the table", table + "appended"},
        {"table shorter than the rest of the file", shortened},
        {"not a PE file", notPe},
        {"four directories", signedFile(peHeaders({true, 4, 0}) + archive(0, comment), {true, 4, 0}, certificates)},
        {"optional header without the security directory",
         signedFile(peHeaders({true, 16, 112 + 4 * 8}) + archive(0, comment), {true, 16, 112 + 4 * 8}, certificates)},
    };
    for (const Case& c : cases) {
        // Read as any file: the last end record signature within the final bytes, the table's own.
        size_t last = c.bytes.rfind(signature);
        std::string expected =
            last != std::string::npos && last + 22 <= c.bytes.size() ? c.bytes.substr(last + 22) : "";
        EXPECT_EQ(text(search(c.bytes)), expected) << c.name;
    }
}

TEST(EmbeddedSettings, CommentIsEverythingAfterTheLastEndRecord)
{
    const std::string comment = "mainclass app.Main\r\noption -Xmx64m\r\n";
    const std::string withNul("a\0b", 3);
    struct Case {
        std::string bytes;
        std::string embedded;
    };
    const Case cases[] = {
        {archive(100, comment), comment},
        {archive(0, comment), comment},
        {archive(5000, std::string(2048, 'x')), std::string(2048, 'x')},
        {archive(0, std::string(2048, 'x')), std::string(2048, 'x')},
        {archive(5000, std::string(2049, 'x')), ""},
        {archive(5000, withNul), withNul},
        // A signature inside the comment cuts it; the one nearest the end wins.
        {archive(100, "first " + signature + std::string(18, '-') + "second"), "second"},
        // Bytes behind the comment belong to it: the end of the file bounds it.
        {archive(100, comment) + "trailer", comment + "trailer"},
        // A signature in the last 21 bytes has no room for a record; an earlier one counts.
        {archive(0, "tail" + signature), "tail" + signature},
        {std::string(100, 'x') + signature + std::string(10, 'y'), ""},
        {"", ""},
        {signature, ""},
        {archive(0, ""), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(search(c.bytes)), c.embedded) << "file of " << c.bytes.size() << " bytes";
    }
}

TEST(EmbeddedSettings, SearchWindowIsTheLast2070Bytes)
{
    // A signature at offset P in a file of S bytes is found only when P >= S - 2070.
    struct Case {
        size_t fileSize;
        size_t position;
        bool found;
    };
    const Case cases[] = {
        {3000, 930, true}, {3000, 929, false}, {2070, 0, true}, {2071, 0, false},
        {2071, 1, true},   {22, 0, true},      {40, 18, true},  {40, 19, false},
    };
    for (const Case& c : cases) {
        std::string bytes(c.fileSize, 'z');
        bytes.replace(c.position, signature.size(), signature);
        std::string expected = c.found ? bytes.substr(c.position + 22) : "";
        TextBuffer embedded = search(bytes);
        EXPECT_EQ(text(embedded), expected) << "signature at " << c.position << " of " << c.fileSize;
    }
    EXPECT_EQ(findEmbeddedSettings(nullptr, 0).length, 0);
}

TEST(PathExists, FilesFoldersAndPatterns)
{
    char pattern[] = "/tmp/wyr-exists-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    ASSERT_EQ(system(("cd '" + root +
                      "' && mkdir -p lib 'a[1]' b empty dots sub/inner && touch dots/.hidden sub/inner/x.jar"
                      " && ln -s nowhere dangling")
                         .c_str()),
              0);
    std::ofstream(root + "/lib/x.jar") << "x";
    std::ofstream(root + "/a[1]/y.jar") << "y";
    std::ofstream(root + "/b/1") << "1";
    struct Case {
        std::string path;
        bool exists;
    };
    const Case cases[] = {
        {root + "/lib/x.jar", true},
        {root + "/lib", true},
        // A trailing separator leaves no name to find.
        {root + "/lib/", false},
        {root + "/sub/", false},
        {root + "/lib/y.jar", false},
        {root + "/lib/x.jar/", false},
        {root + "/lib/*.jar", true},
        {root + "/lib/?.jar", true},
        {root + "/lib/*.txt", false},
        {root + "/l*", true},
        // Brackets are part of the name, not a pattern.
        {root + "/a[1]", true},
        {root + "/a[1]/y.jar", true},
        {root + "/a[1]/*.jar", true},
        {root + "/b/[1]", false},
        {root + "/b/[1]*", false},
        // A pattern matches dot-files, and "." and "..", so every folder has an entry for "*".
        {root + "/empty/*", true},
        {root + "/empty/*.jar", false},
        {root + "/dots/*", true},
        {root + "/dots/?hidden", true},
        // Only the last component is a pattern.
        {root + "/*/inner/x.jar", false},
        {root + "/sub/inner/*.jar", true},
        // A link whose target is gone is an entry all the same.
        {root + "/dangling", true},
        {root + "/dangl*", true},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pathExists(c.path.c_str()), c.exists) << c.path;
    EXPECT_EQ(system(("rm -rf '" + root + "'").c_str()), 0);
}

TEST(EmbeddedSettings, FilesThatCannotBeMappedGiveAnEmptyText)
{
    char pattern[] = "/tmp/wyr-embedded-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    const std::string comment = "mainclass app.Main\r\n";
    std::ofstream(root + "/app", std::ios::binary) << archive(64, comment);
    std::ofstream(root + "/empty", std::ios::binary);
    // Nothing writes to the FIFO: opening it must not wait for a writer.
    ASSERT_EQ(mkfifo((root + "/fifo").c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::string embedded;
    };
    const Case cases[] = {
        {root + "/app", comment},
        {root + "/empty", ""},
        {root + "/fifo", ""},
        {root + "/missing", ""},
        {root, ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(readEmbeddedSettingsFrom(c.path.c_str())), c.embedded) << c.path;
    EXPECT_EQ(readEmbeddedSettingsFrom(nullptr).length, 0);
    EXPECT_EQ(system(("rm -rf '" + root + "'").c_str()), 0);
}
