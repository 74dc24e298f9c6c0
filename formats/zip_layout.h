// The ZIP records' signatures, fields and sizes, and the walks over them the launcher and wyr-pack share.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "formats/byte_fields.h"

// Each record begins with "PK" and two bytes that name it. The end record's four bytes must never
// stand in a row in the launcher's own code: the launcher and wyr-pack look for them near the end
// of a file, where that code may lie. So a signature is kept, and compared, as separate bytes.
struct ZipSignature {
    unsigned char third;
    unsigned char fourth;
};
const ZipSignature zipLocalSignature = {3, 4};
const ZipSignature zipCentralSignature = {1, 2};
const ZipSignature zipEndSignature = {5, 6};
const ZipSignature zipWideLocatorSignature = {6, 7};
const ZipSignature zipWideEndSignature = {6, 6};
const ZipSignature zipDescriptorSignature = {7, 8};

// The fixed part of each record, before its variable fields.
const size_t zipLocalHeaderSize = 30;
const size_t zipCentralHeaderSize = 46;
const size_t zipEndRecordSize = 22;
const size_t zipWideLocatorSize = 20;
const size_t zipWideEndRecordSize = 56;

// The comment's length is a 16-bit field of the end record, as are the entry counts.
const size_t zipLargestComment = 0xFFFF;
const size_t zipLargestEntryCount = 0xFFFF;
// A count, size, offset or disk field holding all ones stands for a value in the ZIP64 extra field.
const uint16_t zipWideMarker16 = 0xFFFF;
const uint32_t zipWideMarker32 = 0xFFFFFFFFu;
const uint16_t zipWideExtraId = 1;
// The general purpose flag of an entry whose sizes and check follow its data.
const uint16_t zipDescriptorFlag = 8;
const uint16_t zipMethodStored = 0;
const uint16_t zipMethodDeflated = 8;

// Where the fields lie, counted from each record's signature.
enum : size_t {
    ZipLocalVersionField = 4,
    ZipLocalFlagsField = 6,
    ZipLocalMethodField = 8,
    ZipLocalTimeField = 10,
    ZipLocalDateField = 12,
    ZipLocalCrcField = 14,
    ZipLocalCompressedSizeField = 18,
    ZipLocalSizeField = 22,
    ZipLocalNameLengthField = 26,
    ZipLocalExtraLengthField = 28,
};
enum : size_t {
    ZipCentralVersionMadeByField = 4,
    ZipCentralVersionNeededField = 6,
    ZipCentralFlagsField = 8,
    ZipCentralMethodField = 10,
    ZipCentralTimeField = 12,
    ZipCentralDateField = 14,
    ZipCentralCrcField = 16,
    ZipCentralCompressedSizeField = 20,
    ZipCentralSizeField = 24,
    ZipCentralNameLengthField = 28,
    ZipCentralExtraLengthField = 30,
    ZipCentralCommentLengthField = 32,
    ZipCentralDiskField = 34,
    ZipCentralInternalAttributesField = 36,
    ZipCentralExternalAttributesField = 38,
    ZipCentralLocalOffsetField = 42,
};
enum : size_t {
    ZipEndDiskField = 4,
    ZipEndDirectoryDiskField = 6,
    ZipEndEntriesOnDiskField = 8,
    ZipEndEntriesField = 10,
    ZipEndDirectorySizeField = 12,
    ZipEndDirectoryOffsetField = 16,
    ZipEndCommentLengthField = 20,
};
enum : size_t {
    ZipLocatorDiskField = 4,
    ZipLocatorEndRecordField = 8,
    ZipLocatorDiskCountField = 16,
};
enum : size_t {
    ZipWideEndSizeField = 4,
    ZipWideEndDiskField = 16,
    ZipWideEndDirectoryDiskField = 20,
    ZipWideEndEntriesOnDiskField = 24,
    ZipWideEndEntriesField = 32,
    ZipWideEndDirectorySizeField = 40,
    ZipWideEndDirectoryOffsetField = 48,
};

// True when the four bytes at 'at' are 'signature'.
inline bool hasZipSignature(const unsigned char* at, ZipSignature signature)
{
    return at[0] == 'P' && at[1] == 'K' && at[2] == signature.third && at[3] == signature.fourth;
}

// Which end record signature a search takes, looking from the end of the bytes backwards.
enum class ZipEndChoice {
    // The last one: a signature inside a comment cuts the comment short.
    last,
    // The last one whose comment ends exactly where the bytes end.
    commentEndsBytes,
    // The last one whose comment at least fits within the bytes.
    commentFits,
};

// Looks for the end record that 'choice' accepts among those that start at 'lowest' or later
// and whose fixed part lies within 'size' bytes; 'position' gets where it starts.
bool findZipEndRecord(const unsigned char* bytes, size_t size, size_t lowest, ZipEndChoice choice, size_t& position);

// The end record's fields; 'record' holds its fixed part whole.
struct ZipEndRecord {
    uint16_t disk = 0;
    uint16_t directoryDisk = 0;
    uint16_t entriesOnDisk = 0;
    uint16_t entries = 0;
    uint32_t directorySize = 0;
    uint32_t directoryOffset = 0;
    uint16_t commentLength = 0;
};
ZipEndRecord readZipEndRecord(const unsigned char* record);

// Where the central directory that ends at 'directoryEnd' (the end record's place) starts, and
// the file position its offsets count from: past 0 when the archive follows other bytes, such as
// a launcher. False when the directory's size and offset do not fit before 'directoryEnd'.
bool locateZipDirectory(uint64_t directoryEnd, uint64_t directorySize, uint64_t directoryOffset,
                        uint64_t& directoryStart, uint64_t& archiveStart);

// One central record's fields, and where its name and extra field lie among the bytes read.
struct ZipCentralRecord {
    uint16_t flags = 0;
    uint16_t method = 0;
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t size = 0;
    uint16_t disk = 0;
    uint32_t localOffset = 0;
    const unsigned char* name = nullptr;
    size_t nameLength = 0;
    const unsigned char* extra = nullptr;
    size_t extraLength = 0;
    // The fixed part, name, extra field and comment.
    size_t recordSize = 0;
};

enum class ZipRecordRead {
    whole,
    // No record there: its fixed part runs past the bytes or lacks the signature.
    missing,
    // Its name, extra field or comment run past the bytes.
    cutShort,
};

// Reads the central record at 'at' within 'size' bytes.
ZipRecordRead readZipCentralRecord(const unsigned char* bytes, size_t size, size_t at, ZipCentralRecord& record);

// A local header's fields; its data starts 'dataStart' bytes after its signature.
struct ZipLocalHeader {
    uint16_t flags = 0;
    uint16_t method = 0;
    size_t nameLength = 0;
    size_t extraLength = 0;
    size_t dataStart = 0;
};

// Reads the local header whose fixed part 'header' holds whole; false without its signature.
bool readZipLocalHeader(const unsigned char* header, ZipLocalHeader& local);

// Finds the block of 'id' among 'size' bytes of extra fields; 'block' gets where its data
// starts and 'blockSize' its length. False when there is none, or the fields before it run past
// the bytes.
bool findZipExtraBlock(const unsigned char* extra, size_t size, uint16_t id, const unsigned char*& block,
                       size_t& blockSize);
