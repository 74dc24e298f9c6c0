// The PE header and resource tree readers over crafted images: both layouts, truncations and offsets that lie.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <stdint.h>

#include <string>
#include <tuple>
#include <vector>

#include "formats/pe_resources.h"

namespace {

// Writes the low 16 bits of value little-endian, low byte first; the casts drop any higher bits.
void put16(std::vector<unsigned char>& bytes, size_t at, uint32_t value)
{
    bytes[at] = static_cast<unsigned char>(value);
    bytes[at + 1] = static_cast<unsigned char>(value >> 8);
}

// A 32-bit little-endian write done as two 16-bit halves, with the low half at 'at'.
void put32(std::vector<unsigned char>& bytes, size_t at, uint32_t value)
{
    put16(bytes, at, value);
    put16(bytes, at + 2, value >> 16);
}

// The offset the pointer at 0x3C sends the reader to. The optional header starts 24 bytes later,
// after the four-byte signature and the 20-byte file header.
const size_t signatureAt = 0x80;
const size_t optionalAt = signatureAt + 24;

// A file of headers and one section (.rsrc at address 0x1000, 0x200 bytes at offset 0x400), with
// sixteen directories of which the resource one points into the section.
std::vector<unsigned char> image(bool wide)
{
    // The directory count sits 92 bytes into a PE32 optional header and 108 bytes into a PE32+
    // one. The size adds the four-byte count and sixteen eight-byte entries, giving 224 or 240
    // bytes.
    size_t countField = wide ? 108 : 92;
    size_t optionalSize = countField + 4 + 16 * 8;
    // 0x600 zeroed bytes: the section's raw data, 0x200 bytes at 0x400, ends exactly at the file's
    // end, and the later truncation cases rely on that.
    std::vector<unsigned char> bytes(0x600, 0);
    bytes[0] = 'M';
    bytes[1] = 'Z';
    put32(bytes, 0x3C, signatureAt);
    bytes[signatureAt] = 'P';
    bytes[signatureAt + 1] = 'E';
    put16(bytes, signatureAt + PeMachineField, wide ? peMachineAmd64 : peMachineI386);
    put16(bytes, signatureAt + PeSectionCountField, 1);
    put16(bytes, signatureAt + PeOptionalSizeField, static_cast<uint32_t>(optionalSize));
    // The magic chooses the layout, 0x10B for PE32 and 0x20B for PE32+; read() refuses any other
    // value.
    put16(bytes, optionalAt, wide ? 0x20B : 0x10B);
    put16(bytes, optionalAt + PeSubsystemField, 3);
    put32(bytes, optionalAt + countField, 16);
    size_t directories = optionalAt + countField + 4;
    // The resource entry gets address 0x1010, which is 0x10 into the section, and a size of 0x40.
    put32(bytes, directories + 8 * PeResourceDirectory, 0x1010);
    put32(bytes, directories + 8 * PeResourceDirectory + 4, 0x40);
    // The section header follows the optional header directly. Its fields at 8, 12, 16 and 20 are
    // virtual size, virtual address, raw size and raw file offset.
    size_t section = optionalAt + optionalSize;
    put32(bytes, section + 8, 0x200);
    put32(bytes, section + 12, 0x1000);
    put32(bytes, section + 16, 0x200);
    put32(bytes, section + 20, 0x400);
    return bytes;
}

// The file offset of the directory count, used by tests that rewrite the count or the entries
// after it in place.
size_t countFieldOf(bool wide) { return optionalAt + (wide ? 108 : 92); }

} // namespace

TEST(PeImage, ReadsBothLayoutsAlike)
{
    for (bool wide : {false, true}) {
        std::vector<unsigned char> bytes = image(wide);
        PeImage headers;
        ASSERT_TRUE(headers.read(bytes.data(), bytes.size())) << headers.problem();
        EXPECT_EQ(headers.wide(), wide);
        EXPECT_EQ(headers.machine(), wide ? peMachineAmd64 : peMachineI386);
        EXPECT_EQ(headers.optionalField16(PeSubsystemField), 3);
        EXPECT_EQ(headers.directoryCount(), 16u);
        // The offset counts from the file start: past the count field and its four bytes, then
        // sixteen bytes further, where image() wrote the resource entry.
        EXPECT_EQ(headers.directoryEntryOffset(PeResourceDirectory), countFieldOf(wide) + 4 + 16);
        EXPECT_EQ(headers.directoryAddress(PeResourceDirectory), 0x1010u);
        EXPECT_EQ(headers.directorySize(PeResourceDirectory), 0x40u);
        ASSERT_TRUE(headers.sectionTableFits());
        EXPECT_EQ(headers.section(0).rawOffset, 0x400u);
        size_t offset = 0;
        // 0x1010 minus the section address 0x1000, plus its raw offset 0x400, gives 0x410. The
        // 0x40-byte range ends inside the 0x200 raw bytes, so it maps.
        EXPECT_TRUE(headers.fileOffset(0x1010, 0x40, offset));
        EXPECT_EQ(offset, 0x410u);
    }
}

TEST(PeImage, HeadersThatDoNotFitAreNoPeFile)
{
    struct Case {
        const char* name;
        void (*spoil)(std::vector<unsigned char>&);
        const char* problem;
    };
    // Each row spoils a valid PE32+ image in one way and gives the text problem() must report. The
    // first two fail before the PE signature, the next three at it, and the rest at the optional
    // header.
    const Case cases[] = {
        {"no MZ", [](std::vector<unsigned char>& b) { b[1] = 'X'; }, "no DOS header"},
        {"shorter than a DOS header", [](std::vector<unsigned char>& b) { b.resize(0x3F); }, "no DOS header"},
        {"signature pointer past the end", [](std::vector<unsigned char>& b) { put32(b, 0x3C, 0xFFFFFFF0u); },
         "no PE header"},
        {"file header cut short", [](std::vector<unsigned char>& b) { b.resize(signatureAt + 23); }, "no PE header"},
        {"no PE signature", [](std::vector<unsigned char>& b) { b[signatureAt + 1] = 'X'; }, "no PE header"},
        {"optional header longer than the file",
         [](std::vector<unsigned char>& b) { put16(b, signatureAt + PeOptionalSizeField, 0xFFFF); },
         "the optional header runs past the file"},
        {"optional header cut at the end of the file",
         [](std::vector<unsigned char>& b) { b.resize(optionalAt + 100); }, "the optional header runs past the file"},
        {"optional header without its directory count",
         [](std::vector<unsigned char>& b) { put16(b, signatureAt + PeOptionalSizeField, 108); },
         "the optional header runs past the file"},
        {"unknown magic", [](std::vector<unsigned char>& b) { put16(b, optionalAt, 0x107); },
         "unknown optional header"},
    };
    // A fresh image per row keeps spoils from adding up. Cutting the file to signatureAt + 23
    // leaves one byte too few for the signature and file header. An optional size of 108 stops a
    // PE32+ header just before its directory count.
    for (const Case& c : cases) {
        std::vector<unsigned char> bytes = image(true);
        c.spoil(bytes);
        PeImage headers;
        EXPECT_FALSE(headers.read(bytes.data(), bytes.size())) << c.name;
        EXPECT_STREQ(headers.problem(), c.problem) << c.name;
    }
    PeImage headers;
    // A null buffer of size zero is refused too; its problem text is not checked.
    EXPECT_FALSE(headers.read(nullptr, 0));
}

TEST(PeImage, DirectoriesAndSectionsStayWithinWhatTheHeadersHold)
{
    // A count beyond the optional header's room reads as the room: the bytes after it are the
    // section table, no directories.
    std::vector<unsigned char> bytes = image(false);
    // The count claims 0xFFFFFFFF entries. The optional size of 96 + 3 * 8 leaves room after the
    // PE32 count field (92 plus 4 bytes) for only three entries, so directoryCount() reports 3.
    put32(bytes, countFieldOf(false), 0xFFFFFFFFu);
    put16(bytes, signatureAt + PeOptionalSizeField, 96 + 3 * 8);
    PeImage headers;
    ASSERT_TRUE(headers.read(bytes.data(), bytes.size()));
    EXPECT_EQ(headers.directoryCount(), 3u);
    // The certificate directory reads as address 0, and a field offset past the optional header
    // reads as 0 instead of failing.
    EXPECT_EQ(headers.directoryAddress(PeCertificateDirectory), 0u);
    EXPECT_EQ(headers.optionalField32(PeSubsystemField + 200), 0u);

    // A section count that runs the table past the file.
    bytes = image(true);
    // 0xFFFF section headers need far more than 0x600 bytes. read() on the same PeImage still
    // succeeds, but sectionTableFits() is false and fileOffset() refuses the lookup that mapped
    // before.
    put16(bytes, signatureAt + PeSectionCountField, 0xFFFF);
    ASSERT_TRUE(headers.read(bytes.data(), bytes.size()));
    EXPECT_FALSE(headers.sectionTableFits());
    size_t offset = 0;
    EXPECT_FALSE(headers.fileOffset(0x1010, 1, offset));

    struct Case {
        const char* name;
        uint32_t rawOffset, rawSize, extent, address;
        size_t count;
    };
    // Each row rewrites the one section's extent, raw size and raw offset, then asks for count
    // bytes at address. With raw size 0x20, address 0x1010 lands 0x10 into the raw data and 0x10 +
    // 0x20 overruns it. With raw size 0x10, address 0x1010 falls in the zero-filled rest of the
    // extent, which has no file bytes.
    const Case cases[] = {
        {"raw offset past the file", 0xFFFFFF00u, 0x200, 0x200, 0x1010, 1},
        {"raw data past the file", 0x500, 0x200, 0x200, 0x1010, 0x1F0},
        {"range past the section's file data", 0x400, 0x20, 0x200, 0x1010, 0x20},
        {"address in the zeros after the file data", 0x400, 0x10, 0x200, 0x1010, 1},
        {"address before the section", 0x400, 0x200, 0x200, 0xFF0, 1},
    };
    for (const Case& c : cases) {
        bytes = image(true);
        // optionalAt + 112 + 128 is where image(true) put the section header: after the PE32+
        // count field at 108, its four bytes, and sixteen directory entries.
        size_t section = optionalAt + 112 + 16 * 8;
        put32(bytes, section + 8, c.extent);
        put32(bytes, section + 16, c.rawSize);
        put32(bytes, section + 20, c.rawOffset);
        ASSERT_TRUE(headers.read(bytes.data(), bytes.size())) << c.name;
        EXPECT_FALSE(headers.fileOffset(c.address, c.count, offset)) << c.name;
    }
}

namespace {

// The tree's first byte in the file and in memory: 0x10 into the one section, .rsrc at address
// 0x1000, 0x200 bytes at file offset 0x400.
const size_t treeAt = 0x410;
// Through the section, address 0x1010 maps to file offset 0x410, so tree offset t lies at file
// offset 0x410 + t and at address 0x1010 + t.
const uint32_t treeAddress = 0x1010;
// On an entry's key this bit marks a named key, and on its target it marks a subdirectory. entry()
// reports both bits as flags and strips them from key and target.
const uint32_t flag = peResourceSubdirectoryFlag;

// Writes a directory at 'at' (from the tree's start): its named entries first, then numbered ones.
void directory(std::vector<unsigned char>& bytes, uint32_t at, uint32_t named,
               std::vector<std::pair<uint32_t, uint32_t>> entries)
{
    // The counts go in the directory header, and entries start 16 bytes in, eight bytes each, key
    // first and then target.
    put16(bytes, treeAt + at + PeResourceNamedCountField, named);
    put16(bytes, treeAt + at + PeResourceIdCountField, static_cast<uint32_t>(entries.size()) - named);
    for (size_t index = 0; index < entries.size(); ++index) {
        put32(bytes, treeAt + at + 16 + 8 * index, entries[index].first);
        put32(bytes, treeAt + at + 16 + 8 * index + 4, entries[index].second);
    }
}

void dataEntry(std::vector<unsigned char>& bytes, uint32_t at, uint32_t dataAt, uint32_t size, uint32_t codePage)
{
    // A data entry holds a memory address, so its tree offset becomes one by adding treeAddress;
    // size and code page follow.
    put32(bytes, treeAt + at + PeResourceDataAddressField, treeAddress + dataAt);
    put32(bytes, treeAt + at + PeResourceDataSizeField, size);
    put32(bytes, treeAt + at + PeResourceCodePageField, codePage);
}

// A PE32+ file whose tree holds strings (type 6) under the name "AB" in one language and under
// 7 in two, and a version record (type 16, name 1) in language 0.
std::vector<unsigned char> imageWithTree()
{
    std::vector<unsigned char> bytes = image(true);
    // Sets the resource directory's size to 0x170, which ends right after the last data block
    // (0x168 plus 8).
    put32(bytes, countFieldOf(true) + 4 + 8 * PeResourceDirectory + 4, 0x170);
    // Layout by tree offset: the type root is at 0x000 and the name levels at 0x040 and 0x060. The
    // language levels are at 0x080, 0x0A0 and 0x0C0, and the data entries at 0x0E0, 0x110, 0x120
    // and 0x130. The name string is at 0x100 and the data blocks start at 0x150.
    directory(bytes, 0x000, 0, {{stringType, flag | 0x040}, {versionType, flag | 0x060}});
    // One named key, whose string lies at 0x100, comes before the numbered name 7, as named
    // entries must.
    directory(bytes, 0x040, 1, {{flag | 0x100, flag | 0x080}, {7, flag | 0x0A0}});
    directory(bytes, 0x060, 0, {{1, flag | 0x0C0}});
    directory(bytes, 0x080, 0, {{1033, 0x0E0}});
    directory(bytes, 0x0A0, 0, {{1033, 0x110}, {2052, 0x120}});
    directory(bytes, 0x0C0, 0, {{0, 0x130}});
    dataEntry(bytes, 0x0E0, 0x150, 4, 0);
    // The name string is a 16-bit unit count of 2, followed by 'A' and 'B' as 16-bit units.
    put16(bytes, treeAt + 0x100, 2);
    put16(bytes, treeAt + 0x102, 'A');
    put16(bytes, treeAt + 0x104, 'B');
    dataEntry(bytes, 0x110, 0x158, 4, 1252);
    dataEntry(bytes, 0x120, 0x160, 4, 936);
    dataEntry(bytes, 0x130, 0x168, 8, 0);
    return bytes;
}

// One tuple per match: language, the data's file offset and its size, in the order the walk
// reports them.
typedef std::vector<std::tuple<uint16_t, size_t, size_t>> Found;

// Returns an empty list when the headers or the tree fail to open, so a failed open and a walk
// that finds nothing look alike here.
Found lookUp(const std::vector<unsigned char>& bytes, uint32_t type, uint32_t name, bool anyName)
{
    Found found;
    PeImage headers;
    PeResourceTree tree;
    if (!headers.read(bytes.data(), bytes.size()) || !tree.open(headers, bytes.data(), bytes.size()))
        return found;
    // The callback gets 'found' back through the context pointer and appends each language with
    // the data's file offset and size.
    visitPeResources(
        tree, type, name, anyName,
        [](void* context, uint16_t language, const PeResourceData& data) {
            static_cast<Found*>(context)->emplace_back(language, data.offset, data.size);
        },
        &found);
    return found;
}

} // namespace

TEST(PeResources, TheWalkFindsEachLanguageOfATypeAndName)
{
    struct Case {
        const char* what;
        uint32_t type, name;
        bool anyName;
        Found expected;
    };
    // With anyName and the string type, the named key "AB" is skipped, so its 1033 data at 0x150
    // is absent. Only the languages under 7 come back, in entry order.
    const Case cases[] = {
        {"two languages of one name", stringType, 7, false, {{1033, treeAt + 0x158, 4}, {2052, treeAt + 0x160, 4}}},
        {"the first name of a type", versionType, 0, true, {{0, treeAt + 0x168, 8}}},
        {"any name passes over named keys",
         stringType,
         0,
         true,
         {{1033, treeAt + 0x158, 4}, {2052, treeAt + 0x160, 4}}},
        {"a name the type lacks", versionType, 2, false, {}},
        {"a type the tree lacks", manifestType, 1, false, {}},
    };
    std::vector<unsigned char> bytes = imageWithTree();
    for (const Case& c : cases)
        EXPECT_EQ(lookUp(bytes, c.type, c.name, c.anyName), c.expected) << c.what;
}

TEST(PeResources, EntriesNamesAndDataReadAsTheyLie)
{
    std::vector<unsigned char> bytes = imageWithTree();
    PeImage headers;
    ASSERT_TRUE(headers.read(bytes.data(), bytes.size()));
    PeResourceTree tree;
    ASSERT_TRUE(tree.open(headers, bytes.data(), bytes.size()));
    size_t named = 0, total = 0;
    // Directory 0x040 holds one named entry and one numbered entry, so named is 1 and total is 2.
    ASSERT_EQ(tree.readDirectory(0x040, named, total), PeDirectoryRead::whole);
    EXPECT_EQ(named, 1u);
    EXPECT_EQ(total, 2u);
    // The key and target come back without the flag bit, which shows up instead as named and
    // subdirectory.
    PeResourceEntry entry = tree.entry(0x040, 0);
    EXPECT_TRUE(entry.named);
    EXPECT_EQ(entry.key, 0x100u);
    EXPECT_TRUE(entry.subdirectory);
    EXPECT_EQ(entry.target, 0x080u);
    size_t start = 0, units = 0;
    // start is just past the 16-bit length at 0x100, and units counts 16-bit characters, not
    // bytes.
    ASSERT_TRUE(tree.name(entry.key, start, units));
    EXPECT_EQ(start, treeAt + 0x102);
    EXPECT_EQ(units, 2u);
    entry = tree.entry(0x0A0, 1);
    EXPECT_FALSE(entry.named);
    EXPECT_EQ(entry.key, 2052u);
    EXPECT_FALSE(entry.subdirectory);
    PeResourceData data;
    // The entry's address, 0x1010 + 0x160, maps through the section to file offset 0x410 + 0x160.
    ASSERT_TRUE(tree.data(entry.target, data));
    EXPECT_EQ(data.offset, treeAt + 0x160);
    EXPECT_EQ(data.size, 4u);
    EXPECT_EQ(data.codePage, 936u);
}

TEST(PeResources, WhatLiesOutsideTheFileIsNotRead)
{
    struct Case {
        const char* what;
        void (*spoil)(std::vector<unsigned char>&);
        // The directory read and its verdict, the name and data entry read, and what the walk
        // then finds of strings named 7.
        uint32_t directory;
        PeDirectoryRead read;
        uint32_t name, leaf;
        bool nameReads, dataReads;
        size_t found;
    };
    // Rows either spoil bytes or aim a read at an offset far past the 0x600-byte file. When
    // directory 0x0A0 claims 0xFFFF numbered entries, the whole directory is refused and the walk
    // finds none, not its two real ones. A name too long only fails name(), since the walk for 7
    // never reads a name. The rows that spoil the 2052 data leave 1033 still found.
    const Case cases[] = {
        {"nothing spoilt", [](std::vector<unsigned char>&) {}, 0x0A0, PeDirectoryRead::whole, 0x100, 0x120, true, true,
         2},
        {"entries counted past the file", [](std::vector<unsigned char>& b) { put16(b, treeAt + 0xA0 + 14, 0xFFFF); },
         0x0A0, PeDirectoryRead::entriesOutside, 0x100, 0x120, true, true, 0},
        {"a directory past the file", [](std::vector<unsigned char>&) {}, 0x7FFFFFF0u, PeDirectoryRead::headerOutside,
         0x100, 0x120, true, true, 2},
        {"a name longer than the file", [](std::vector<unsigned char>& b) { put16(b, treeAt + 0x100, 0xFFFF); }, 0x0A0,
         PeDirectoryRead::whole, 0x100, 0x120, false, true, 2},
        {"data outside the sections",
         [](std::vector<unsigned char>& b) { put32(b, treeAt + 0x120 + PeResourceDataAddressField, 0x5000); }, 0x0A0,
         PeDirectoryRead::whole, 0x100, 0x120, true, false, 1},
        {"data running past its section",
         [](std::vector<unsigned char>& b) { put32(b, treeAt + 0x120 + PeResourceDataSizeField, 0x1000); }, 0x0A0,
         PeDirectoryRead::whole, 0x100, 0x120, true, false, 1},
        {"a data entry past the file", [](std::vector<unsigned char>&) {}, 0x0A0, PeDirectoryRead::whole, 0x100,
         0x7FFFFFF0u, true, false, 2},
        {"a data entry cut by the file's end",
         [](std::vector<unsigned char>& b) {
             // The leaf is placed at file offset 0x5F8. Its address and size fill the file's last
             // eight bytes, but the rest of the entry would lie past 0x600, so data() refuses it.
             put32(b, 0x5F8, treeAddress + 0x158);
             put32(b, 0x5FC, 4);
         },
         0x0A0, PeDirectoryRead::whole, 0x100, 0x600 - treeAt - 8, true, false, 2},
    };
    for (const Case& c : cases) {
        // Each row starts from a fresh image, headers and tree, so the walk sees only that row's
        // spoil.
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bytes = imageWithTree();
        c.spoil(bytes);
        PeImage headers;
        ASSERT_TRUE(headers.read(bytes.data(), bytes.size()));
        PeResourceTree tree;
        ASSERT_TRUE(tree.open(headers, bytes.data(), bytes.size()));
        size_t named = 0, total = 0, start = 0, units = 0;
        EXPECT_EQ(tree.readDirectory(c.directory, named, total), c.read);
        EXPECT_EQ(tree.name(c.name, start, units), c.nameReads);
        PeResourceData data;
        EXPECT_EQ(tree.data(c.leaf, data), c.dataReads);
        EXPECT_EQ(lookUp(bytes, stringType, 7, false).size(), c.found);
    }
}

TEST(PeResources, AFileWithoutResourcesHasNoTree)
{
    std::vector<unsigned char> bytes = imageWithTree();
    PeImage headers;
    PeResourceTree tree;
    // A zero resource address means no tree at all: open() fails and present() is false.
    put32(bytes, countFieldOf(true) + 4 + 8 * PeResourceDirectory, 0);
    ASSERT_TRUE(headers.read(bytes.data(), bytes.size()));
    EXPECT_FALSE(tree.open(headers, bytes.data(), bytes.size()));
    EXPECT_FALSE(tree.present());

    // One that names a tree outside its sections has one, but cannot read it.
    put32(bytes, countFieldOf(true) + 4 + 8 * PeResourceDirectory, 0x9000);
    // The headers are read again after the edit. At address 0x9000, which no section covers,
    // present() is true but open() still fails.
    ASSERT_TRUE(headers.read(bytes.data(), bytes.size()));
    EXPECT_FALSE(tree.open(headers, bytes.data(), bytes.size()));
    EXPECT_TRUE(tree.present());
}
