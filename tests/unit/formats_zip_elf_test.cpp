// The ZIP record walks and the ELF header reader over crafted bytes: whole, cut short, and lying.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <stdint.h>

#include <string>

#include "formats/elf_header.h"
#include "formats/zip_layout.h"

namespace {

// A field holds the low bytes of 'value', as a writer that does not check its sizes would store them.
std::string field16(uint64_t value) { return {static_cast<char>(value), static_cast<char>(value >> 8)}; }

std::string field32(uint64_t value) { return field16(value) + field16(value >> 16); }

std::string signature(ZipSignature kind)
{
    return {'P', 'K', static_cast<char>(kind.third), static_cast<char>(kind.fourth)};
}

// An end record of 'entries' entries whose directory has 'size' bytes at 'offset', and its
// comment; 'commentLength' is what its field claims.
std::string endRecord(uint32_t entries, uint32_t size, uint32_t offset, const std::string& comment,
                      uint32_t commentLength)
{
    return signature(zipEndSignature) + field16(0) + field16(0) + field16(entries) + field16(entries) + field32(size) +
           field32(offset) + field16(commentLength) + comment;
}

std::string endRecord(const std::string& comment)
{
    return endRecord(1, 46, 30, comment, static_cast<uint32_t>(comment.size()));
}

const size_t none = static_cast<size_t>(-1);

size_t find(const std::string& bytes, size_t lowest, ZipEndChoice choice)
{
    size_t position = none;
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    return findZipEndRecord(data, bytes.size(), lowest, choice, position) ? position : none;
}

// A central record of 'name' with an extra field and a comment; its local header lies at 'local'.
std::string centralRecord(const std::string& name, const std::string& extra, const std::string& comment, uint32_t local)
{
    return signature(zipCentralSignature) + field16(20) + field16(20) + field16(zipDescriptorFlag) +
           field16(zipMethodDeflated) + field16(0) + field16(0x21) + field32(0xCAFEF00D) + field32(7) + field32(9) +
           field16(name.size()) + field16(extra.size()) + field16(comment.size()) + field16(0) + field16(0) +
           field32(0x10) + field32(local) + name + extra + comment;
}

const unsigned char* bytesOf(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

} // namespace

TEST(ZipLayout, EndRecordSearchTakesTheRecordEachChoiceAccepts)
{
    const std::string launcher(100, 'x');
    struct Case {
        const char* what;
        std::string bytes;
        size_t lowest;
        // Where each choice finds the record: last, comment ends the bytes, comment fits.
        size_t last, endsBytes, fits;
    };
    const Case cases[] = {
        {"a record without a comment", launcher + endRecord(""), 0, 100, 100, 100},
        {"a record with a comment", launcher + endRecord("main=App"), 0, 100, 100, 100},
        {"bytes after the comment", launcher + endRecord("main=App") + "tail", 0, 100, none, 100},
        {"a comment length past the end", launcher + endRecord(1, 46, 30, "main", 9), 0, 100, none, none},
        {"a record cut short", launcher + endRecord("").substr(0, 21), 0, none, none, none},
        {"fewer bytes than a record", endRecord("").substr(0, 12), 0, none, none, none},
        {"a record before the lowest place", launcher + endRecord(""), 101, none, none, none},
        {"a record at the lowest place", launcher + endRecord(""), 100, 100, 100, 100},
        // The signature inside the comment is the last one; its own comment length cannot end
        // the bytes, so the choices that check it take the outer record.
        {"a signature inside the comment", launcher + endRecord(signature(zipEndSignature) + std::string(18, '\xff')),
         0, 122, 100, 100},
        {"no signature at all", launcher + "PK\x05\x07" + std::string(30, '\0'), 0, none, none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(find(c.bytes, c.lowest, ZipEndChoice::last), c.last);
        EXPECT_EQ(find(c.bytes, c.lowest, ZipEndChoice::commentEndsBytes), c.endsBytes);
        EXPECT_EQ(find(c.bytes, c.lowest, ZipEndChoice::commentFits), c.fits);
    }
    size_t position = 0;
    EXPECT_FALSE(findZipEndRecord(nullptr, 0, 0, ZipEndChoice::last, position));
}

TEST(ZipLayout, EndRecordFieldsAndTheDirectoryTheyPlace)
{
    std::string record = endRecord(3, 0x1234, 0x56789A, "ab", 2);
    ZipEndRecord end = readZipEndRecord(bytesOf(record));
    EXPECT_EQ(end.disk, 0);
    EXPECT_EQ(end.entries, 3);
    EXPECT_EQ(end.entriesOnDisk, 3);
    EXPECT_EQ(end.directorySize, 0x1234u);
    EXPECT_EQ(end.directoryOffset, 0x56789Au);
    EXPECT_EQ(end.commentLength, 2);

    struct Case {
        const char* what;
        uint64_t end, size, offset;
        bool fits;
        uint64_t directoryStart, archiveStart;
    };
    const Case cases[] = {
        {"an archive at the file's start", 500, 100, 400, true, 400, 0},
        {"an archive after a launcher", 500, 100, 300, true, 400, 100},
        {"an empty directory", 22, 0, 22, true, 22, 0},
        {"a directory larger than what precedes the record", 500, 501, 0, false, 0, 0},
        {"an offset past the directory's start", 500, 100, 401, false, 0, 0},
        {"fields whose sum wraps", 500, 0xFFFFFFFFu, 0xFFFFFFFFu, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint64_t directoryStart = 0, archiveStart = 0;
        ASSERT_EQ(locateZipDirectory(c.end, c.size, c.offset, directoryStart, archiveStart), c.fits);
        if (c.fits) {
            EXPECT_EQ(directoryStart, c.directoryStart);
            EXPECT_EQ(archiveStart, c.archiveStart);
        }
    }
}

TEST(ZipLayout, CentralRecordsReadWholeMissingOrCutShort)
{
    const std::string extra = field16(0xCAFE) + field16(2) + "zz";
    const std::string record = centralRecord("META-INF/MANIFEST.MF", extra, "note", 0x1234);
    struct Case {
        const char* what;
        std::string bytes;
        size_t at;
        ZipRecordRead read;
    };
    const Case cases[] = {
        {"a whole record", record, 0, ZipRecordRead::whole},
        {"a record after another", record + record, record.size(), ZipRecordRead::whole},
        {"past the last record", record, record.size(), ZipRecordRead::missing},
        {"a fixed part cut short", record.substr(0, zipCentralHeaderSize - 1), 0, ZipRecordRead::missing},
        {"another record's signature", signature(zipLocalSignature) + record.substr(4), 0, ZipRecordRead::missing},
        {"a comment cut short", record.substr(0, record.size() - 1), 0, ZipRecordRead::cutShort},
        {"a name cut short", record.substr(0, zipCentralHeaderSize + 5), 0, ZipRecordRead::cutShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZipCentralRecord read;
        EXPECT_EQ(readZipCentralRecord(bytesOf(c.bytes), c.bytes.size(), c.at, read), c.read);
    }

    ZipCentralRecord read;
    ASSERT_EQ(readZipCentralRecord(bytesOf(record), record.size(), 0, read), ZipRecordRead::whole);
    EXPECT_EQ(read.flags, zipDescriptorFlag);
    EXPECT_EQ(read.method, zipMethodDeflated);
    EXPECT_EQ(read.crc, 0xCAFEF00Du);
    EXPECT_EQ(read.compressedSize, 7u);
    EXPECT_EQ(read.size, 9u);
    EXPECT_EQ(read.localOffset, 0x1234u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(read.name), read.nameLength), "META-INF/MANIFEST.MF");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(read.extra), read.extraLength), extra);
    EXPECT_EQ(read.recordSize, record.size());
}

TEST(ZipLayout, LocalHeadersAndExtraFields)
{
    std::string header = signature(zipLocalSignature) + field16(20) + field16(0) + field16(zipMethodStored) +
                         field16(0) + field16(0) + field32(0) + field32(3) + field32(3) + field16(5) + field16(8);
    ZipLocalHeader local;
    ASSERT_TRUE(readZipLocalHeader(bytesOf(header), local));
    EXPECT_EQ(local.method, zipMethodStored);
    EXPECT_EQ(local.nameLength, 5u);
    EXPECT_EQ(local.extraLength, 8u);
    EXPECT_EQ(local.dataStart, zipLocalHeaderSize + 13);
    std::string central = signature(zipCentralSignature) + header.substr(4);
    EXPECT_FALSE(readZipLocalHeader(bytesOf(central), local));

    const std::string other = field16(0x5455) + field16(5) + "12345";
    const std::string wide = field16(zipWideExtraId) + field16(8) + "abcdefgh";
    struct Case {
        const char* what;
        std::string extra;
        bool found;
        size_t blockAt, blockSize;
    };
    const Case cases[] = {
        {"the only block", wide, true, 4, 8},
        {"after another block", other + wide, true, other.size() + 4, 8},
        {"absent", other, false, 0, 0},
        {"none at all", "", false, 0, 0},
        {"a block before it that runs past the fields", field16(0x5455) + field16(50) + wide, false, 0, 0},
        {"its own data cut short", wide.substr(0, wide.size() - 1), false, 0, 0},
        {"a header cut short", other + field16(zipWideExtraId), false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const unsigned char* block = nullptr;
        size_t blockSize = 0;
        const unsigned char* extra = bytesOf(c.extra);
        ASSERT_EQ(findZipExtraBlock(extra, c.extra.size(), zipWideExtraId, block, blockSize), c.found);
        if (c.found) {
            EXPECT_EQ(static_cast<size_t>(block - extra), c.blockAt);
            EXPECT_EQ(blockSize, c.blockSize);
        }
    }
}

TEST(ElfHeader, ClassByteOrderAndMachine)
{
    struct Case {
        const char* what;
        std::string bytes;
        bool elf, read;
        unsigned char elfClass;
        bool bigEndian;
        uint16_t machine;
    };
    auto header = [](unsigned char elfClass, unsigned char order, unsigned char first, unsigned char second) {
        std::string bytes(elfHeaderSize64, '\0');
        bytes.replace(0, 4,
                      "\x7f"
                      "ELF");
        bytes[ElfClassField] = static_cast<char>(elfClass);
        bytes[ElfByteOrderField] = static_cast<char>(order);
        bytes[ElfMachineField] = static_cast<char>(first);
        bytes[ElfMachineField + 1] = static_cast<char>(second);
        return bytes;
    };
    const Case cases[] = {
        {"64-bit x86_64", header(elfClass64, elfLittleEndian, 62, 0), true, true, elfClass64, false, elfMachineAmd64},
        {"32-bit i386", header(elfClass32, elfLittleEndian, 3, 0), true, true, elfClass32, false, elfMachineI386},
        {"64-bit aarch64", header(elfClass64, elfLittleEndian, 183, 0), true, true, elfClass64, false,
         elfMachineAarch64},
        {"big-endian, read in its own order", header(elfClass64, elfBigEndian, 0, 22), true, true, elfClass64, true,
         22},
        {"cut before the machine", header(elfClass64, elfLittleEndian, 62, 0).substr(0, ElfMachineField + 1), true,
         false, 0, false, 0},
        {"the magic alone",
         "\x7f"
         "ELF",
         true, false, 0, false, 0},
        {"another magic", "MZ" + header(elfClass64, elfLittleEndian, 62, 0).substr(2), false, false, 0, false, 0},
        {"fewer bytes than the magic",
         "\x7f"
         "EL",
         false, false, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(isElf(bytesOf(c.bytes), c.bytes.size()), c.elf);
        ElfIdentity identity;
        ASSERT_EQ(readElfIdentity(bytesOf(c.bytes), c.bytes.size(), identity), c.read);
        if (c.read) {
            EXPECT_EQ(identity.elfClass, c.elfClass);
            EXPECT_EQ(identity.bigEndian, c.bigEndian);
            EXPECT_EQ(identity.machine, c.machine);
        }
    }
    EXPECT_FALSE(isElf(nullptr, 0));
}
