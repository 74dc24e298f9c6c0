// Walks the ZIP records in place: the end record, the central directory, local headers and extra fields.
// SPDX-License-Identifier: Apache-2.0
#include "formats/zip_layout.h"

bool findZipEndRecord(const unsigned char* bytes, size_t size, size_t lowest, ZipEndChoice choice, size_t& position)
{
    // Bytes shorter than the end record's fixed part can hold none.
    if (bytes == nullptr || size < zipEndRecordSize)
        return false;
    // Starts at the last place where 22 bytes fit and steps back to 'lowest' inclusive; the test
    // before the decrement lets 'at' reach 0 without wrapping. With 100 bytes and lowest 0, places
    // 78 down to 0 are tried.
    for (size_t at = size - zipEndRecordSize + 1; at-- > lowest;) {
        if (!hasZipSignature(bytes + at, zipEndSignature))
            continue;
        // Where the comment ends by its length field: a record at 78 in 100 bytes with a comment
        // of length 0 gives 100.
        size_t commentEnd = at + zipEndRecordSize + readLittleEndian16(bytes + at + ZipEndCommentLengthField);
        // The search returns at the first record, counting back from the end, that the choice
        // accepts; a record it rejects lets the search go on to earlier ones.
        if (choice == ZipEndChoice::last || (choice == ZipEndChoice::commentEndsBytes && commentEnd == size) ||
            (choice == ZipEndChoice::commentFits && commentEnd <= size)) {
            position = at;
            return true;
        }
    }
    return false;
}

ZipEndRecord readZipEndRecord(const unsigned char* record)
{
    // The caller must hold the 22 fixed bytes at 'record'; fields are returned as stored, all-ones
    // markers included.
    ZipEndRecord end;
    end.disk = readLittleEndian16(record + ZipEndDiskField);
    end.directoryDisk = readLittleEndian16(record + ZipEndDirectoryDiskField);
    end.entriesOnDisk = readLittleEndian16(record + ZipEndEntriesOnDiskField);
    end.entries = readLittleEndian16(record + ZipEndEntriesField);
    end.directorySize = readLittleEndian32(record + ZipEndDirectorySizeField);
    end.directoryOffset = readLittleEndian32(record + ZipEndDirectoryOffsetField);
    end.commentLength = readLittleEndian16(record + ZipEndCommentLengthField);
    return end;
}

bool locateZipDirectory(uint64_t directoryEnd, uint64_t directorySize, uint64_t directoryOffset,
                        uint64_t& directoryStart, uint64_t& archiveStart)
{
    // Checked in this order so neither subtraction wraps. An end at 1000 with size 200 and offset
    // 300 gives a directory at 800 and an archive starting at 500, after 500 other bytes.
    if (directorySize > directoryEnd || directoryOffset > directoryEnd - directorySize)
        return false;
    directoryStart = directoryEnd - directorySize;
    archiveStart = directoryStart - directoryOffset;
    return true;
}

ZipRecordRead readZipCentralRecord(const unsigned char* bytes, size_t size, size_t at, ZipCentralRecord& record)
{
    // The fixed part and signature are checked before any field is read.
    if (!fitsWithin(at, zipCentralHeaderSize, size) || !hasZipSignature(bytes + at, zipCentralSignature))
        return ZipRecordRead::missing;
    const unsigned char* fixed = bytes + at;
    record.flags = readLittleEndian16(fixed + ZipCentralFlagsField);
    record.method = readLittleEndian16(fixed + ZipCentralMethodField);
    record.crc = readLittleEndian32(fixed + ZipCentralCrcField);
    record.compressedSize = readLittleEndian32(fixed + ZipCentralCompressedSizeField);
    record.size = readLittleEndian32(fixed + ZipCentralSizeField);
    record.disk = readLittleEndian16(fixed + ZipCentralDiskField);
    record.localOffset = readLittleEndian32(fixed + ZipCentralLocalOffsetField);
    record.nameLength = readLittleEndian16(fixed + ZipCentralNameLengthField);
    record.extraLength = readLittleEndian16(fixed + ZipCentralExtraLengthField);
    record.name = fixed + zipCentralHeaderSize;
    // Name and extra are only pointers past the fixed part; they lie within the bytes only when
    // the result is whole.
    record.extra = record.name + record.nameLength;
    // The three variable lengths are 16-bit fields, so the sum cannot overflow, and the next
    // record starts at 'at' plus this size.
    record.recordSize = zipCentralHeaderSize + record.nameLength + record.extraLength +
                        readLittleEndian16(fixed + ZipCentralCommentLengthField);
    // A record whose fixed part fits but whose tail runs past the bytes reads cutShort, its fields
    // still filled in.
    return fitsWithin(at, record.recordSize, size) ? ZipRecordRead::whole : ZipRecordRead::cutShort;
}

bool readZipLocalHeader(const unsigned char* header, ZipLocalHeader& local)
{
    // Only the signature is checked: the caller must hold the 30 fixed bytes, and the name and
    // extra lengths are not compared with any file size.
    if (!hasZipSignature(header, zipLocalSignature))
        return false;
    local.flags = readLittleEndian16(header + ZipLocalFlagsField);
    local.method = readLittleEndian16(header + ZipLocalMethodField);
    local.nameLength = readLittleEndian16(header + ZipLocalNameLengthField);
    local.extraLength = readLittleEndian16(header + ZipLocalExtraLengthField);
    // Counted from the signature: a name of 8 bytes and no extra field give 38.
    local.dataStart = zipLocalHeaderSize + local.nameLength + local.extraLength;
    return true;
}

bool findZipExtraBlock(const unsigned char* extra, size_t size, uint16_t id, const unsigned char*& block,
                       size_t& blockSize)
{
    size_t at = 0;
    // Each block is a 2-byte id and a 2-byte length, then its data; one to three trailing bytes
    // too few for a head end the search with false.
    while (at + 4 <= size) {
        size_t length = readLittleEndian16(extra + at + 2);
        // A length running past the area ends the search, since no later block can be found; 'at +
        // 4 <= size' keeps the subtraction from wrapping.
        if (length > size - at - 4)
            return false;
        // The first block with the id is taken, even when a later one repeats it.
        if (readLittleEndian16(extra + at) == id) {
            block = extra + at + 4;
            blockSize = length;
            return true;
        }
        // A block of length 16 at 0 puts the next head at 20.
        at += 4 + length;
    }
    return false;
}
