// The PE header reader over crafted images: both layouts, truncations and offsets that lie.
#include <gtest/gtest.h>

#include <stdint.h>

#include <string>
#include <vector>

#include "formats/pe_image.h"

namespace {

void put16(std::vector<unsigned char>& bytes, size_t at, uint32_t value)
{
    bytes[at] = static_cast<unsigned char>(value);
    bytes[at + 1] = static_cast<unsigned char>(value >> 8);
}

void put32(std::vector<unsigned char>& bytes, size_t at, uint32_t value)
{
    put16(bytes, at, value);
    put16(bytes, at + 2, value >> 16);
}

const size_t signatureAt = 0x80;
const size_t optionalAt = signatureAt + 24;

// A file of headers and one section (.rsrc at address 0x1000, 0x200 bytes at offset 0x400), with
// sixteen directories of which the resource one points into the section.
std::vector<unsigned char> image(bool wide)
{
    size_t countField = wide ? 108 : 92;
    size_t optionalSize = countField + 4 + 16 * 8;
    std::vector<unsigned char> bytes(0x600, 0);
    bytes[0] = 'M';
    bytes[1] = 'Z';
    put32(bytes, 0x3C, signatureAt);
    bytes[signatureAt] = 'P';
    bytes[signatureAt + 1] = 'E';
    put16(bytes, signatureAt + PeMachineField, wide ? peMachineAmd64 : peMachineI386);
    put16(bytes, signatureAt + PeSectionCountField, 1);
    put16(bytes, signatureAt + PeOptionalSizeField, static_cast<uint32_t>(optionalSize));
    put16(bytes, optionalAt, wide ? 0x20B : 0x10B);
    put16(bytes, optionalAt + PeSubsystemField, 3);
    put32(bytes, optionalAt + countField, 16);
    size_t directories = optionalAt + countField + 4;
    put32(bytes, directories + 8 * PeResourceDirectory, 0x1010);
    put32(bytes, directories + 8 * PeResourceDirectory + 4, 0x40);
    size_t section = optionalAt + optionalSize;
    put32(bytes, section + 8, 0x200);
    put32(bytes, section + 12, 0x1000);
    put32(bytes, section + 16, 0x200);
    put32(bytes, section + 20, 0x400);
    return bytes;
}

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
        EXPECT_EQ(headers.directoryEntryOffset(PeResourceDirectory), countFieldOf(wide) + 4 + 16);
        EXPECT_EQ(headers.directoryAddress(PeResourceDirectory), 0x1010u);
        EXPECT_EQ(headers.directorySize(PeResourceDirectory), 0x40u);
        ASSERT_TRUE(headers.sectionTableFits());
        EXPECT_EQ(headers.section(0).rawOffset, 0x400u);
        size_t offset = 0;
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
    for (const Case& c : cases) {
        std::vector<unsigned char> bytes = image(true);
        c.spoil(bytes);
        PeImage headers;
        EXPECT_FALSE(headers.read(bytes.data(), bytes.size())) << c.name;
        EXPECT_STREQ(headers.problem(), c.problem) << c.name;
    }
    PeImage headers;
    EXPECT_FALSE(headers.read(nullptr, 0));
}

TEST(PeImage, DirectoriesAndSectionsStayWithinWhatTheHeadersHold)
{
    // A count beyond the optional header's room reads as the room: the bytes after it are the
    // section table, no directories.
    std::vector<unsigned char> bytes = image(false);
    put32(bytes, countFieldOf(false), 0xFFFFFFFFu);
    put16(bytes, signatureAt + PeOptionalSizeField, 96 + 3 * 8);
    PeImage headers;
    ASSERT_TRUE(headers.read(bytes.data(), bytes.size()));
    EXPECT_EQ(headers.directoryCount(), 3u);
    EXPECT_EQ(headers.directoryAddress(PeCertificateDirectory), 0u);
    EXPECT_EQ(headers.optionalField32(PeSubsystemField + 200), 0u);

    // A section count that runs the table past the file.
    bytes = image(true);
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
    const Case cases[] = {
        {"raw offset past the file", 0xFFFFFF00u, 0x200, 0x200, 0x1010, 1},
        {"raw data past the file", 0x500, 0x200, 0x200, 0x1010, 0x1F0},
        {"range past the section's file data", 0x400, 0x20, 0x200, 0x1010, 0x20},
        {"address in the zeros after the file data", 0x400, 0x10, 0x200, 0x1010, 1},
        {"address before the section", 0x400, 0x200, 0x200, 0xFF0, 1},
    };
    for (const Case& c : cases) {
        bytes = image(true);
        size_t section = optionalAt + 112 + 16 * 8;
        put32(bytes, section + 8, c.extent);
        put32(bytes, section + 16, c.rawSize);
        put32(bytes, section + 20, c.rawOffset);
        ASSERT_TRUE(headers.read(bytes.data(), bytes.size())) << c.name;
        EXPECT_FALSE(headers.fileOffset(c.address, c.count, offset)) << c.name;
    }
}
