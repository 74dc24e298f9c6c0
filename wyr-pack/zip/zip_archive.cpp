// Reads the entry list of a ZIP archive held in memory and writes the merged archive.
// SPDX-License-Identifier: Apache-2.0
#include "wyr-pack/zip/zip_archive.h"

#include <string.h>

#include "formats/zip_layout.h"
#include "wyr-pack/io/byte_order.h"
#include "wyr-pack/zip/deflate.h"
#include "wyr-pack/zip/inflate.h"

namespace {

const uint64_t wideMarker = zipWideMarker32;

// The end record nearest the end whose comment ends the file; failing that, the nearest whose
// comment at least fits, for archives with bytes after them.
bool findEndRecord(const uint8_t* bytes, size_t size, size_t& position)
{
    if (size < zipEndRecordSize)
        return false;
    size_t lowest = size - zipEndRecordSize > zipLargestComment ? size - zipEndRecordSize - zipLargestComment : 0;
    return findZipEndRecord(bytes, size, lowest, ZipEndChoice::commentEndsBytes, position) ||
           findZipEndRecord(bytes, size, lowest, ZipEndChoice::commentFits, position);
}

std::string number(uint64_t value) { return std::to_string(value); }

// Where the central directory lies, as the end records describe it.
struct DirectoryExtent {
    size_t count = 0;
    uint64_t size = 0;
    uint64_t offset = 0;
    // The file position the central directory ends at: the end record, or the ZIP64 one.
    uint64_t directoryEnd = 0;
};

ZipProblem readEndRecord(const uint8_t* bytes, uint64_t end, DirectoryExtent& extent, std::string& detail)
{
    ZipEndRecord record = readZipEndRecord(bytes);
    if (record.disk != 0 || record.directoryDisk != 0) {
        detail = "archives split over several disks are not supported";
        return ZipProblem::unsupported;
    }
    extent.count = record.entries;
    extent.size = record.directorySize;
    extent.offset = record.directoryOffset;
    extent.directoryEnd = end;
    if (record.entriesOnDisk != extent.count) {
        detail = "the end record counts " + number(record.entriesOnDisk) + " entries on its disk but " +
                 number(extent.count) + " in all";
        return ZipProblem::inconsistent;
    }
    return ZipProblem::none;
}

// The ZIP64 end record whose locator starts at 'locator'. Its counts and sizes stand in for
// those of the plain end record, which may hold only markers. notZip when no ZIP64 end record
// is there: the locator's signature was then the tail of the central directory.
ZipProblem readWideEndRecord(ZipSource& source, uint64_t locator, DirectoryExtent& extent, std::string& detail)
{
    uint8_t locatorBytes[zipWideLocatorSize], fields[zipWideEndRecordSize];
    if (!source.read(locator, zipWideLocatorSize, locatorBytes))
        return ZipProblem::notZip;
    // Normally right before its locator; otherwise where the locator says, counting from the
    // file's start.
    uint64_t named = read64(locatorBytes + ZipLocatorEndRecordField);
    // The record's size field counts the bytes after itself.
    const uint64_t sizeFieldEnd = ZipWideEndSizeField + 8;
    auto endsAtLocator = [&](uint64_t at) {
        return at + zipWideEndRecordSize <= locator && source.read(at, zipWideEndRecordSize, fields) &&
               hasZipSignature(fields, zipWideEndSignature) &&
               read64(fields + ZipWideEndSizeField) == locator - at - sizeFieldEnd;
    };
    uint64_t record = 0;
    if (locator >= zipWideEndRecordSize && endsAtLocator(locator - zipWideEndRecordSize))
        record = locator - zipWideEndRecordSize;
    else if (named < locator && endsAtLocator(named))
        record = named;
    else
        return ZipProblem::notZip;
    if (read32(locatorBytes + ZipLocatorDiskField) != 0 || read32(locatorBytes + ZipLocatorDiskCountField) > 1 ||
        read32(fields + ZipWideEndDiskField) != 0 || read32(fields + ZipWideEndDirectoryDiskField) != 0) {
        detail = "archives split over several disks are not supported";
        return ZipProblem::unsupported;
    }
    uint64_t onDisk = read64(fields + ZipWideEndEntriesOnDiskField), count = read64(fields + ZipWideEndEntriesField);
    if (onDisk != count) {
        detail =
            "the ZIP64 end record counts " + number(onDisk) + " entries on its disk but " + number(count) + " in all";
        return ZipProblem::inconsistent;
    }
    if (count > zipLargestEntryCount) {
        detail = "archives of more than 65535 entries (" + number(count) + ") are not supported";
        return ZipProblem::unsupported;
    }
    extent.count = static_cast<size_t>(count);
    extent.size = read64(fields + ZipWideEndDirectorySizeField);
    extent.offset = read64(fields + ZipWideEndDirectoryOffsetField);
    extent.directoryEnd = record;
    if (extent.size >= wideMarker || extent.offset >= wideMarker) {
        detail = "archives of 4 GiB or more are not supported";
        return ZipProblem::unsupported;
    }
    return ZipProblem::none;
}

// A central record whose sizes, offset or disk hold the ZIP64 marker: the values come from
// its ZIP64 extra field, in the order the format fixes, one for each marked field.
ZipProblem readWideEntryFields(const uint8_t* central, const ZipCentralRecord& record, ZipEntry& entry,
                               uint64_t& compressedSize, uint64_t& localOffset, std::string& detail)
{
    const uint8_t* block = nullptr;
    size_t blockSize = 0;
    if (!findZipExtraBlock(record.extra, record.extraLength, zipWideExtraId, block, blockSize)) {
        detail = "entry " + entry.name + " marks ZIP64 values but has no ZIP64 extra field";
        return ZipProblem::inconsistent;
    }
    size_t at = 0;
    auto take = [&](size_t width, uint64_t& value) {
        if (at + width > blockSize)
            return false;
        value = width == 8 ? read64(block + at) : read32(block + at);
        at += width;
        return true;
    };
    uint64_t uncompressedSize = record.size, disk = record.disk;
    bool offsetMarked = localOffset == wideMarker;
    bool complete = (uncompressedSize != wideMarker || take(8, uncompressedSize)) &&
                    (compressedSize != wideMarker || take(8, compressedSize));
    if (complete && offsetMarked) {
        entry.wideOffsetField = static_cast<size_t>(block - central) + at;
        complete = take(8, localOffset);
    }
    complete = complete && (disk != zipWideMarker16 || take(4, disk));
    if (!complete) {
        detail = "the ZIP64 extra field of entry " + entry.name + " is too short for the values it stands for";
        return ZipProblem::inconsistent;
    }
    if (disk != 0) {
        detail = "archives split over several disks are not supported";
        return ZipProblem::unsupported;
    }
    entry.uncompressedSize = uncompressedSize;
    if (uncompressedSize >= wideMarker || compressedSize >= wideMarker || localOffset >= wideMarker) {
        detail = "entry " + entry.name + " needs ZIP64 sizes or offsets of 4 GiB or more, which are not supported";
        return ZipProblem::unsupported;
    }
    return ZipProblem::none;
}

struct CrcTable {
    CrcTable()
    {
        for (uint32_t index = 0; index < 256; ++index) {
            uint32_t value = index;
            for (int bit = 0; bit < 8; ++bit)
                value = (value & 1) ? 0xEDB88320u ^ (value >> 1) : value >> 1;
            values[index] = value;
        }
    }
    uint32_t values[256];
};

} // namespace

bool MemorySource::read(uint64_t offset, size_t count, uint8_t* out)
{
    if (offset > length || count > length - offset)
        return false;
    if (count > 0)
        memcpy(out, bytes + offset, count);
    return true;
}

ZipProblem readZipListing(const uint8_t* bytes, size_t size, ZipListing& listing, std::string& detail)
{
    MemorySource source(bytes, size);
    return readZipListing(source, listing, detail);
}

ZipProblem readZipListing(ZipSource& source, ZipListing& listing, std::string& detail)
{
    listing = ZipListing();
    uint64_t size = source.size();
    // The end record and its comment lie within the last bytes.
    uint64_t tailStart = size > zipEndRecordSize + zipLargestComment ? size - zipEndRecordSize - zipLargestComment : 0;
    std::vector<uint8_t> tail(static_cast<size_t>(size - tailStart));
    if (!source.read(tailStart, tail.size(), tail.data())) {
        detail = "the file cannot be read: " + source.readProblem();
        return ZipProblem::truncated;
    }
    size_t endInTail = 0;
    if (!findEndRecord(tail.data(), tail.size(), endInTail)) {
        uint8_t first[4];
        if (size >= 4 && source.read(0, 4, first) && hasZipSignature(first, zipLocalSignature)) {
            detail = "no end of central directory record (the file ends early)";
            return ZipProblem::truncated;
        }
        detail = "no end of central directory record";
        return ZipProblem::notZip;
    }
    const uint8_t* record = tail.data() + endInTail;
    uint64_t end = tailStart + endInTail;
    listing.commentOffset = static_cast<size_t>(end + zipEndRecordSize);
    listing.commentSize = read16(record + ZipEndCommentLengthField);
    DirectoryExtent extent;
    ZipProblem problem = ZipProblem::notZip;
    uint8_t signature[4];
    if (end >= zipWideLocatorSize && source.read(end - zipWideLocatorSize, 4, signature) &&
        hasZipSignature(signature, zipWideLocatorSignature))
        problem = readWideEndRecord(source, end - zipWideLocatorSize, extent, detail);
    if (problem == ZipProblem::notZip)
        problem = readEndRecord(record, end, extent, detail);
    if (problem != ZipProblem::none)
        return problem;
    size_t count = extent.count;
    uint64_t centralStart = 0;
    // Offsets count from the archive's first byte, which need not be the file's.
    uint64_t archiveStart = 0;
    if (!locateZipDirectory(extent.directoryEnd, extent.size, extent.offset, centralStart, archiveStart)) {
        detail = "the central directory (" + number(extent.size) + " bytes at offset " + number(extent.offset) +
                 ") does not fit before the end record";
        return ZipProblem::inconsistent;
    }
    listing.archiveStart = static_cast<size_t>(archiveStart);
    std::vector<uint8_t>& directory = listing.directory;
    directory.resize(static_cast<size_t>(extent.size));
    if (!source.read(centralStart, directory.size(), directory.data())) {
        detail = "the central directory cannot be read: " + source.readProblem();
        return ZipProblem::truncated;
    }

    size_t at = 0;
    std::vector<uint8_t> local;
    for (size_t index = 0; index < count; ++index) {
        ZipCentralRecord central;
        ZipRecordRead read = readZipCentralRecord(directory.data(), directory.size(), at, central);
        if (read == ZipRecordRead::missing) {
            detail = "central directory entry " + number(index + 1) + " of " + number(count) + " is missing";
            return ZipProblem::inconsistent;
        }
        if (read == ZipRecordRead::cutShort) {
            detail = "central directory entry " + number(index + 1) + " runs past the central directory";
            return ZipProblem::inconsistent;
        }
        size_t nameSize = central.nameLength;
        ZipEntry entry;
        entry.name.assign(reinterpret_cast<const char*>(central.name), nameSize);
        entry.centralOffset = at;
        entry.centralSize = central.recordSize;
        uint64_t compressedSize = central.compressedSize;
        uint64_t localOffset = central.localOffset;
        entry.uncompressedSize = central.size;
        if (compressedSize == wideMarker || central.size == wideMarker || localOffset == wideMarker ||
            central.disk == zipWideMarker16) {
            problem = readWideEntryFields(directory.data() + at, central, entry, compressedSize, localOffset, detail);
            if (problem != ZipProblem::none)
                return problem;
        }
        uint64_t localStart = archiveStart + localOffset;
        local.resize(zipLocalHeaderSize);
        ZipLocalHeader header;
        if (localOffset > centralStart - archiveStart || zipLocalHeaderSize > centralStart - localStart ||
            !source.read(localStart, zipLocalHeaderSize, local.data()) || !readZipLocalHeader(local.data(), header)) {
            detail = "entry " + entry.name + " has no local header at offset " + number(localOffset);
            return ZipProblem::inconsistent;
        }
        size_t dataStart = header.dataStart;
        local.resize(dataStart);
        if (header.nameLength != nameSize || dataStart > centralStart - localStart ||
            !source.read(localStart + zipLocalHeaderSize, dataStart - zipLocalHeaderSize,
                         local.data() + zipLocalHeaderSize) ||
            memcmp(local.data() + zipLocalHeaderSize, central.name, nameSize) != 0) {
            detail = "the local header of entry " + entry.name + " names another entry";
            return ZipProblem::inconsistent;
        }
        if (compressedSize > centralStart - localStart - dataStart) {
            detail = "the data of entry " + entry.name + " runs into the central directory";
            return ZipProblem::inconsistent;
        }
        uint64_t runSize = dataStart + compressedSize;
        if (central.flags & zipDescriptorFlag) {
            // The descriptor's signature is optional; its crc and two sizes are not. The sizes
            // take 8 bytes each when the local header carries a ZIP64 extra field.
            uint64_t descriptor = localStart + runSize;
            bool marked = descriptor + 4 <= centralStart && source.read(descriptor, 4, signature) &&
                          hasZipSignature(signature, zipDescriptorSignature);
            const uint8_t* localExtra = local.data() + zipLocalHeaderSize + header.nameLength;
            const uint8_t* block = nullptr;
            size_t blockSize = 0;
            size_t sizeBytes =
                findZipExtraBlock(localExtra, header.extraLength, zipWideExtraId, block, blockSize) ? 8 : 4;
            runSize += (marked ? 4 : 0) + 4 + 2 * sizeBytes;
        }
        if (runSize > centralStart - localStart) {
            detail = "the data of entry " + entry.name + " runs into the central directory";
            return ZipProblem::inconsistent;
        }
        entry.localOffset = localStart;
        entry.localSize = runSize;
        entry.dataOffset = localStart + dataStart;
        entry.compressedSize = compressedSize;
        entry.method = central.method;
        entry.crc = central.crc;
        listing.entries.push_back(entry);
        at += central.recordSize;
    }
    if (at != directory.size()) {
        detail = "the central directory holds " + number(directory.size() - at) + " bytes more than its " +
                 number(count) + " entries";
        return ZipProblem::inconsistent;
    }
    return ZipProblem::none;
}

uint32_t zipCrc32(const uint8_t* bytes, size_t size, uint32_t previous)
{
    static const CrcTable table;
    uint32_t crc = previous ^ 0xFFFFFFFFu;
    for (size_t index = 0; index < size; ++index)
        crc = table.values[(crc ^ bytes[index]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

ZipProblem readEntryData(ZipSource& source, const ZipEntry& entry, size_t limit, std::vector<uint8_t>& data,
                         std::string& detail)
{
    data.clear();
    // Deflate adds at most a few bytes per 16 KiB block to data it cannot shrink.
    if (entry.uncompressedSize > limit || entry.compressedSize > limit + limit / 8 + 64) {
        detail = "entry " + entry.name + " is larger than the " + number(limit) + " bytes read of it";
        return ZipProblem::unsupported;
    }
    std::vector<uint8_t> packed(static_cast<size_t>(entry.compressedSize));
    if (!source.read(entry.dataOffset, packed.size(), packed.data())) {
        detail = "the data of entry " + entry.name + " cannot be read: " + source.readProblem();
        return ZipProblem::truncated;
    }
    if (entry.method == 0) {
        data.swap(packed);
    } else if (entry.method == 8) {
        InflateResult result = inflateRaw(packed.data(), packed.size(), limit, data);
        if (result == InflateResult::tooLarge) {
            detail = "entry " + entry.name + " unpacks to more than " + number(limit) + " bytes";
            return ZipProblem::unsupported;
        }
        if (result == InflateResult::damaged) {
            detail = "the compressed data of entry " + entry.name + " is damaged";
            return ZipProblem::inconsistent;
        }
    } else {
        detail =
            "entry " + entry.name + " is compressed by method " + number(entry.method) + ", which is not supported";
        return ZipProblem::unsupported;
    }
    if (data.size() != entry.uncompressedSize || zipCrc32(data.data(), data.size()) != entry.crc) {
        detail = "the data of entry " + entry.name + " does not match its size or CRC";
        return ZipProblem::inconsistent;
    }
    return ZipProblem::none;
}

bool endRecordStandsAlone(const std::vector<uint8_t>& archive, size_t commentSize)
{
    if (archive.size() < zipEndRecordSize + commentSize)
        return false;
    size_t record = archive.size() - zipEndRecordSize - commentSize;
    for (size_t at = record + 1; at + 4 <= archive.size(); ++at) {
        if (hasZipSignature(archive.data() + at, zipEndSignature))
            return false;
    }
    return hasZipSignature(archive.data() + record, zipEndSignature);
}

void ZipWriter::addPiece(size_t source, uint64_t offset, uint64_t size)
{
    // Runs that continue each other in one source are copied as one.
    if (!plan.empty() && plan.back().source == source && plan.back().offset + plan.back().size == offset)
        plan.back().size += size;
    else
        plan.push_back({source, offset, size});
    localSize += size;
}

namespace {

void appendSignature(std::vector<uint8_t>& out, ZipSignature signature)
{
    out.insert(out.end(), {uint8_t('P'), uint8_t('K'), signature.third, signature.fourth});
}

// 1980-01-01 00:00, the first time the MS-DOS fields can hold.
const uint16_t fixedDosTime = 0;
const uint16_t fixedDosDate = (0 << 9) | (1 << 5) | 1;

} // namespace

void appendLocalHeader(std::vector<uint8_t>& out, const ZipRecord& record)
{
    appendSignature(out, zipLocalSignature);
    for (uint32_t field :
         {uint32_t(record.versionNeeded), 0u, uint32_t(record.method), uint32_t(fixedDosTime), uint32_t(fixedDosDate)})
        append16(out, field);
    append32(out, record.crc);
    append32(out, record.compressedSize);
    append32(out, record.size);
    append16(out, static_cast<uint32_t>(record.name.size()));
    append16(out, 0);
    out.insert(out.end(), record.name.begin(), record.name.end());
}

void appendCentralRecord(std::vector<uint8_t>& out, const ZipRecord& record)
{
    appendSignature(out, zipCentralSignature);
    for (uint32_t field : {uint32_t(record.versionMadeBy), uint32_t(record.versionNeeded), 0u, uint32_t(record.method),
                           uint32_t(fixedDosTime), uint32_t(fixedDosDate)})
        append16(out, field);
    append32(out, record.crc);
    append32(out, record.compressedSize);
    append32(out, record.size);
    for (uint32_t field : {uint32_t(record.name.size()), 0u, 0u, 0u, 0u})
        append16(out, field);
    append32(out, record.externalAttributes);
    append32(out, record.localOffset);
    out.insert(out.end(), record.name.begin(), record.name.end());
}

void appendEndRecord(std::vector<uint8_t>& out, uint32_t entryCount, uint32_t centralSize, uint32_t centralOffset,
                     const std::string& comment)
{
    appendSignature(out, zipEndSignature);
    for (uint32_t field : {0u, 0u, entryCount, entryCount})
        append16(out, field);
    append32(out, centralSize);
    append32(out, centralOffset);
    append16(out, static_cast<uint32_t>(comment.size()));
    out.insert(out.end(), comment.begin(), comment.end());
}

void ZipWriter::addCopied(size_t source, const uint8_t* directory, const ZipEntry& entry)
{
    uint64_t offset = localSize;
    addPiece(source, entry.localOffset, entry.localSize);
    size_t central = centralRecords.size();
    centralRecords.insert(centralRecords.end(), directory + entry.centralOffset,
                          directory + entry.centralOffset + entry.centralSize);
    // A disk number marked as held in the ZIP64 extra field stays so; the field there is 0.
    if (read16(&centralRecords[central + ZipCentralDiskField]) != zipWideMarker16)
        write16(&centralRecords[central + ZipCentralDiskField], 0);
    if (entry.wideOffsetField != 0)
        write64(&centralRecords[central + entry.wideOffsetField], offset);
    else
        write32(&centralRecords[central + ZipCentralLocalOffsetField], static_cast<uint32_t>(offset));
    ++entryCount;
}

void ZipWriter::addStored(const std::string& name, const uint8_t* data, size_t size)
{
    ZipRecord record;
    record.name = name;
    record.versionNeeded = 10;
    record.crc = zipCrc32(data, size);
    record.compressedSize = record.size = static_cast<uint32_t>(size);
    // The MS-DOS folder attribute for a folder entry.
    record.externalAttributes = !name.empty() && name.back() == '/' ? 0x10 : 0;
    record.localOffset = static_cast<uint32_t>(localSize);
    size_t start = stored.size();
    appendLocalHeader(stored, record);
    stored.insert(stored.end(), data, data + size);
    addPiece(storedSource, start, stored.size() - start);
    appendCentralRecord(centralRecords, record);
    ++entryCount;
}

void ZipWriter::addDeflated(const std::string& name, const uint8_t* data, size_t size)
{
    std::vector<uint8_t> compressed;
    DeflateWriter().write(data, size, true, compressed);
    if (compressed.size() >= size) {
        addStored(name, data, size);
        return;
    }
    ZipRecord record;
    record.name = name;
    record.method = 8;
    record.crc = zipCrc32(data, size);
    record.compressedSize = static_cast<uint32_t>(compressed.size());
    record.size = static_cast<uint32_t>(size);
    record.localOffset = static_cast<uint32_t>(localSize);
    size_t start = stored.size();
    appendLocalHeader(stored, record);
    stored.insert(stored.end(), compressed.begin(), compressed.end());
    addPiece(storedSource, start, stored.size() - start);
    appendCentralRecord(centralRecords, record);
    ++entryCount;
}

bool ZipWriter::finish(const std::string& comment, std::vector<uint8_t>& out, std::string& reason) const
{
    // Every offset, the central directory's included, must fit the plain record's 32 bits.
    if (entryCount > zipLargestEntryCount) {
        reason = "the archive would hold " + number(entryCount) + " entries, more than 65535";
        return false;
    }
    if (localSize > 0xFFFFFFFEu || centralRecords.size() > 0xFFFFFFFEu ||
        localSize + centralRecords.size() > 0xFFFFFFFEu) {
        reason = "the archive would pass 4 GiB";
        return false;
    }
    if (comment.size() > zipLargestComment) {
        reason = "the archive comment is " + number(comment.size()) + " bytes, more than 65535";
        return false;
    }
    out.assign(centralRecords.begin(), centralRecords.end());
    appendEndRecord(out, static_cast<uint32_t>(entryCount), static_cast<uint32_t>(centralRecords.size()),
                    static_cast<uint32_t>(localSize), comment);
    return true;
}
