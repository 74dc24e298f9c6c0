// Reads the entry list of a ZIP archive from a file or memory, and plans and writes the merged archive.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "wyr-pack/io/byte_source.h"

// An archive is read from any random-access source: a file, memory, or a file's part.
using ZipSource = ByteSource;

class MemorySource : public ZipSource {
public:
    MemorySource(const uint8_t* start, size_t byteCount) : bytes(start), length(byteCount) {}
    uint64_t size() const override { return length; }
    bool read(uint64_t offset, size_t count, uint8_t* out) override;

private:
    const uint8_t* bytes;
    size_t length;
};

// Where one entry's records lie: its central record in the listing's copy of the central
// directory, its local records in the source.
struct ZipEntry {
    std::string name;
    size_t centralOffset = 0;
    size_t centralSize = 0;
    // Local header, name, extra field, data and data descriptor, copied as one run.
    uint64_t localOffset = 0;
    uint64_t localSize = 0;
    // Where, inside the central record, a ZIP64 extra field holds the local header's offset;
    // 0 when the record's own 32-bit field holds it.
    size_t wideOffsetField = 0;
    // What readEntryData needs: the compressed data's place, method, sizes and check.
    uint64_t dataOffset = 0;
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    uint16_t method = 0;
    uint32_t crc = 0;
};

struct ZipListing {
    std::vector<ZipEntry> entries;
    // The central directory's bytes, the only part of the source held in memory.
    std::vector<uint8_t> directory;
    // Position of the byte that the archive's offsets call 0; past 0 when the archive follows
    // other bytes, such as a launcher image.
    size_t archiveStart = 0;
    size_t commentOffset = 0;
    size_t commentSize = 0;
};

enum class ZipProblem { none, notZip, truncated, inconsistent, unsupported };

// Reads the central directory and checks every entry's local record against it. ZIP64 records
// are read as long as every count, size and offset fits the 16 and 32-bit fields of a plain
// ZIP. On a problem, 'detail' says what did not fit.
ZipProblem readZipListing(ZipSource& source, ZipListing& listing, std::string& detail);
ZipProblem readZipListing(const uint8_t* bytes, size_t size, ZipListing& listing, std::string& detail);

// The CRC-32 of ZIP and gzip; 'previous' is that of the bytes before, for data taken in pieces.
uint32_t zipCrc32(const uint8_t* bytes, size_t size, uint32_t previous = 0);

// One entry's fields as its local header and central record carry them; times are fixed at
// 1980-01-01 00:00, so that the same entries make the same bytes.
struct ZipRecord {
    std::string name;
    uint16_t versionMadeBy = 20;
    uint16_t versionNeeded = 20;
    uint16_t method = 0;
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t size = 0;
    uint32_t externalAttributes = 0;
    uint32_t localOffset = 0;
};

// The local header (with the name, before the data), the central record and the end record.
void appendLocalHeader(std::vector<uint8_t>& out, const ZipRecord& record);
void appendCentralRecord(std::vector<uint8_t>& out, const ZipRecord& record);
void appendEndRecord(std::vector<uint8_t>& out, uint32_t entryCount, uint32_t centralSize, uint32_t centralOffset,
                     const std::string& comment);

// Reads one entry's content, stored or deflated, of at most 'limit' bytes, and checks its CRC.
// Only small entries, such as a manifest or a service file, are read whole.
ZipProblem readEntryData(ZipSource& source, const ZipEntry& entry, size_t limit, std::vector<uint8_t>& data,
                         std::string& detail);

// True when the end record that starts 'commentSize' + 22 bytes before the end of 'archive' is
// the only place in its own bytes and the comment where the record's signature occurs. A reader
// that takes the last signature near the end of the file would otherwise start elsewhere.
bool endRecordStandsAlone(const std::vector<uint8_t>& archive, size_t commentSize);

// One run of the merged archive's local records: bytes of a source, or of the stored records.
struct ZipPiece {
    size_t source = 0;
    uint64_t offset = 0;
    uint64_t size = 0;
};

// Plans an archive whose offsets count from its own first byte: the local records are copied
// from their sources piece by piece when it is written, so that only the central directory is
// held in memory.
class ZipWriter {
public:
    // The 'source' of pieces that come from the writer's own stored records.
    static const size_t storedSource = static_cast<size_t>(-1);

    // Copies an entry's records, read from source number 'source', as they are; only the
    // central record's local offset changes. 'directory' is its listing's central directory.
    void addCopied(size_t source, const uint8_t* directory, const ZipEntry& entry);
    // Adds an uncompressed entry; a name ending in '/' makes an empty folder entry.
    void addStored(const std::string& name, const uint8_t* data, size_t size);
    // Adds an entry compressed by deflate, or stored when that would not make it smaller.
    void addDeflated(const std::string& name, const uint8_t* data, size_t size);
    size_t count() const { return entryCount; }
    const std::vector<ZipPiece>& pieces() const { return plan; }
    const std::vector<uint8_t>& storedRecords() const { return stored; }
    // Replaces 'tail' by what follows the local records: the central directory and the end
    // record with 'comment'. False, with the reason, when the archive passes what a ZIP without
    // ZIP64 records can describe.
    bool finish(const std::string& comment, std::vector<uint8_t>& tail, std::string& reason) const;

private:
    void addPiece(size_t source, uint64_t offset, uint64_t size);

    std::vector<ZipPiece> plan;
    std::vector<uint8_t> stored;
    std::vector<uint8_t> centralRecords;
    uint64_t localSize = 0;
    size_t entryCount = 0;
};
