// Reads the entry list of a ZIP archive held in memory and writes the merged archive.
#include "wyr-pack/zip/zip_archive.h"

#include <string.h>

#include "wyr-pack/io/byte_order.h"
#include "wyr-pack/zip/inflate.h"

namespace {

const size_t endRecordSize = 22;
const size_t centralHeaderSize = 46;
const size_t localHeaderSize = 30;
const size_t largestComment = 0xFFFF;
const uint16_t descriptorFlag = 8;
const size_t locatorSize = 20;
const size_t wideEndRecordSize = 56;
const uint16_t wideExtraId = 1;
const uint64_t wideMarker = 0xFFFFFFFF;

bool hasSignature(const uint8_t* bytes, uint8_t third, uint8_t fourth)
{
    return bytes[0] == 'P' && bytes[1] == 'K' && bytes[2] == third && bytes[3] == fourth;
}

// The end record nearest the end whose comment ends the file; failing that, the nearest whose
// comment at least fits, for archives with bytes after them.
bool findEndRecord(const uint8_t* bytes, size_t size, size_t& position)
{
    if (size < endRecordSize)
        return false;
    size_t lowest = size - endRecordSize > largestComment ? size - endRecordSize - largestComment : 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t at = size - endRecordSize + 1; at-- > lowest;) {
            if (!hasSignature(bytes + at, 5, 6))
                continue;
            size_t end = at + endRecordSize + read16(bytes + at + 20);
            if (end == size || (pass == 1 && end <= size)) {
                position = at;
                return true;
            }
        }
    }
    return false;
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

ZipProblem readEndRecord(const uint8_t* record, uint64_t end, DirectoryExtent& extent, std::string& detail)
{
    if (read16(record + 4) != 0 || read16(record + 6) != 0) {
        detail = "archives split over several disks are not supported";
        return ZipProblem::unsupported;
    }
    extent.count = read16(record + 10);
    extent.size = read32(record + 12);
    extent.offset = read32(record + 16);
    extent.directoryEnd = end;
    if (read16(record + 8) != extent.count) {
        detail = "the end record counts " + number(read16(record + 8)) + " entries on its disk but " +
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
    uint8_t locatorBytes[locatorSize], fields[wideEndRecordSize];
    if (!source.read(locator, locatorSize, locatorBytes))
        return ZipProblem::notZip;
    // Normally right before its locator; otherwise where the locator says, counting from the
    // file's start.
    uint64_t named = read64(locatorBytes + 8);
    auto endsAtLocator = [&](uint64_t at) {
        return at + wideEndRecordSize <= locator && source.read(at, wideEndRecordSize, fields) &&
               hasSignature(fields, 6, 6) && read64(fields + 4) == locator - at - 12;
    };
    uint64_t record = 0;
    if (locator >= wideEndRecordSize && endsAtLocator(locator - wideEndRecordSize))
        record = locator - wideEndRecordSize;
    else if (named < locator && endsAtLocator(named))
        record = named;
    else
        return ZipProblem::notZip;
    if (read32(locatorBytes + 4) != 0 || read32(locatorBytes + 16) > 1 || read32(fields + 16) != 0 ||
        read32(fields + 20) != 0) {
        detail = "archives split over several disks are not supported";
        return ZipProblem::unsupported;
    }
    uint64_t onDisk = read64(fields + 24), count = read64(fields + 32);
    if (onDisk != count) {
        detail =
            "the ZIP64 end record counts " + number(onDisk) + " entries on its disk but " + number(count) + " in all";
        return ZipProblem::inconsistent;
    }
    if (count > 0xFFFF) {
        detail = "archives of more than 65535 entries (" + number(count) + ") are not supported";
        return ZipProblem::unsupported;
    }
    extent.count = static_cast<size_t>(count);
    extent.size = read64(fields + 40);
    extent.offset = read64(fields + 48);
    extent.directoryEnd = record;
    if (extent.size >= wideMarker || extent.offset >= wideMarker) {
        detail = "archives of 4 GiB or more are not supported";
        return ZipProblem::unsupported;
    }
    return ZipProblem::none;
}

// Finds the extra block with 'id' among 'size' bytes of extra fields; 'block' gets its data
// and 'blockSize' its length.
bool findExtraBlock(const uint8_t* extra, size_t size, uint16_t id, const uint8_t** block, size_t* blockSize = nullptr)
{
    size_t at = 0;
    while (at + 4 <= size) {
        size_t length = read16(extra + at + 2);
        if (length > size - at - 4)
            return false;
        if (read16(extra + at) == id) {
            if (block != nullptr)
                *block = extra + at + 4;
            if (blockSize != nullptr)
                *blockSize = length;
            return true;
        }
        at += 4 + length;
    }
    return false;
}

// A central record whose sizes, offset or disk hold the ZIP64 marker: the values come from
// its ZIP64 extra field, in the order the format fixes, one for each marked field.
ZipProblem readWideEntryFields(const uint8_t* central, size_t nameSize, size_t extraSize, ZipEntry& entry,
                               uint64_t& compressedSize, uint64_t& localOffset, std::string& detail)
{
    const uint8_t* block = nullptr;
    size_t blockSize = 0;
    if (!findExtraBlock(central + centralHeaderSize + nameSize, extraSize, wideExtraId, &block, &blockSize)) {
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
    uint64_t uncompressedSize = read32(central + 24), disk = read16(central + 34);
    bool offsetMarked = localOffset == wideMarker;
    bool complete = (uncompressedSize != wideMarker || take(8, uncompressedSize)) &&
                    (compressedSize != wideMarker || take(8, compressedSize));
    if (complete && offsetMarked) {
        entry.wideOffsetField = static_cast<size_t>(block - central) + at;
        complete = take(8, localOffset);
    }
    complete = complete && (disk != 0xFFFF || take(4, disk));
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
    uint64_t tailStart = size > endRecordSize + largestComment ? size - endRecordSize - largestComment : 0;
    std::vector<uint8_t> tail(static_cast<size_t>(size - tailStart));
    if (!source.read(tailStart, tail.size(), tail.data())) {
        detail = "the file cannot be read";
        return ZipProblem::truncated;
    }
    size_t endInTail = 0;
    if (!findEndRecord(tail.data(), tail.size(), endInTail)) {
        uint8_t first[4];
        if (size >= 4 && source.read(0, 4, first) && hasSignature(first, 3, 4)) {
            detail = "no end of central directory record (the file ends early)";
            return ZipProblem::truncated;
        }
        detail = "no end of central directory record";
        return ZipProblem::notZip;
    }
    const uint8_t* record = tail.data() + endInTail;
    uint64_t end = tailStart + endInTail;
    listing.commentOffset = static_cast<size_t>(end + endRecordSize);
    listing.commentSize = read16(record + 20);
    DirectoryExtent extent;
    ZipProblem problem = ZipProblem::notZip;
    uint8_t signature[4];
    if (end >= locatorSize && source.read(end - locatorSize, 4, signature) && hasSignature(signature, 6, 7))
        problem = readWideEndRecord(source, end - locatorSize, extent, detail);
    if (problem == ZipProblem::notZip)
        problem = readEndRecord(record, end, extent, detail);
    if (problem != ZipProblem::none)
        return problem;
    uint64_t directoryEnd = extent.directoryEnd;
    size_t count = extent.count;
    if (extent.size > directoryEnd || extent.offset > directoryEnd - extent.size) {
        detail = "the central directory (" + number(extent.size) + " bytes at offset " + number(extent.offset) +
                 ") does not fit before the end record";
        return ZipProblem::inconsistent;
    }
    uint64_t centralStart = directoryEnd - extent.size;
    // Offsets count from the archive's first byte, which need not be the file's.
    uint64_t archiveStart = centralStart - extent.offset;
    listing.archiveStart = static_cast<size_t>(archiveStart);
    std::vector<uint8_t>& directory = listing.directory;
    directory.resize(static_cast<size_t>(extent.size));
    if (!source.read(centralStart, directory.size(), directory.data())) {
        detail = "the central directory cannot be read";
        return ZipProblem::truncated;
    }

    size_t at = 0;
    std::vector<uint8_t> local;
    for (size_t index = 0; index < count; ++index) {
        if (!fitsWithin(at, centralHeaderSize, directory.size()) || !hasSignature(directory.data() + at, 1, 2)) {
            detail = "central directory entry " + number(index + 1) + " of " + number(count) + " is missing";
            return ZipProblem::inconsistent;
        }
        const uint8_t* central = directory.data() + at;
        size_t nameSize = read16(central + 28);
        size_t extraSize = read16(central + 30);
        size_t recordSize = centralHeaderSize + nameSize + extraSize + read16(central + 32);
        if (!fitsWithin(at, recordSize, directory.size())) {
            detail = "central directory entry " + number(index + 1) + " runs past the central directory";
            return ZipProblem::inconsistent;
        }
        ZipEntry entry;
        entry.name.assign(reinterpret_cast<const char*>(central + centralHeaderSize), nameSize);
        entry.centralOffset = at;
        entry.centralSize = recordSize;
        uint64_t compressedSize = read32(central + 20);
        uint64_t localOffset = read32(central + 42);
        entry.uncompressedSize = read32(central + 24);
        if (compressedSize == wideMarker || read32(central + 24) == wideMarker || localOffset == wideMarker ||
            read16(central + 34) == 0xFFFF) {
            problem = readWideEntryFields(central, nameSize, extraSize, entry, compressedSize, localOffset, detail);
            if (problem != ZipProblem::none)
                return problem;
        }
        uint64_t localStart = archiveStart + localOffset;
        local.resize(localHeaderSize);
        if (localOffset > centralStart - archiveStart || localHeaderSize > centralStart - localStart ||
            !source.read(localStart, localHeaderSize, local.data()) || !hasSignature(local.data(), 3, 4)) {
            detail = "entry " + entry.name + " has no local header at offset " + number(localOffset);
            return ZipProblem::inconsistent;
        }
        size_t localNameSize = read16(local.data() + 26);
        size_t localExtraSize = read16(local.data() + 28);
        size_t dataStart = localHeaderSize + localNameSize + localExtraSize;
        local.resize(dataStart);
        if (localNameSize != nameSize || dataStart > centralStart - localStart ||
            !source.read(localStart + localHeaderSize, dataStart - localHeaderSize, local.data() + localHeaderSize) ||
            memcmp(local.data() + localHeaderSize, central + centralHeaderSize, nameSize) != 0) {
            detail = "the local header of entry " + entry.name + " names another entry";
            return ZipProblem::inconsistent;
        }
        if (compressedSize > centralStart - localStart - dataStart) {
            detail = "the data of entry " + entry.name + " runs into the central directory";
            return ZipProblem::inconsistent;
        }
        uint64_t runSize = dataStart + compressedSize;
        if (read16(central + 8) & descriptorFlag) {
            // The descriptor's signature is optional; its crc and two sizes are not. The sizes
            // take 8 bytes each when the local header carries a ZIP64 extra field.
            uint64_t descriptor = localStart + runSize;
            bool marked = descriptor + 4 <= centralStart && source.read(descriptor, 4, signature) &&
                          hasSignature(signature, 7, 8);
            const uint8_t* localExtra = local.data() + localHeaderSize + localNameSize;
            size_t sizeBytes = findExtraBlock(localExtra, localExtraSize, wideExtraId, nullptr) ? 8 : 4;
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
        entry.method = static_cast<uint16_t>(read16(central + 10));
        entry.crc = read32(central + 16);
        listing.entries.push_back(entry);
        at += recordSize;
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
        detail = "the data of entry " + entry.name + " cannot be read";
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
    if (archive.size() < endRecordSize + commentSize)
        return false;
    size_t record = archive.size() - endRecordSize - commentSize;
    for (size_t at = record + 1; at + 4 <= archive.size(); ++at) {
        if (hasSignature(archive.data() + at, 5, 6))
            return false;
    }
    return hasSignature(archive.data() + record, 5, 6);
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

// 1980-01-01 00:00, the first time the MS-DOS fields can hold.
const uint16_t fixedDosTime = 0;
const uint16_t fixedDosDate = (0 << 9) | (1 << 5) | 1;

} // namespace

void appendLocalHeader(std::vector<uint8_t>& out, const ZipRecord& record)
{
    append32(out, 0x04034B50);
    for (uint32_t field : {uint32_t(record.versionNeeded), 0u, uint32_t(record.method), uint32_t(fixedDosTime),
                           uint32_t(fixedDosDate)})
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
    append32(out, 0x02014B50);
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
    append32(out, 0x06054B50);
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
    if (read16(&centralRecords[central + 34]) != 0xFFFF)
        write16(&centralRecords[central + 34], 0);
    if (entry.wideOffsetField != 0)
        write64(&centralRecords[central + entry.wideOffsetField], offset);
    else
        write32(&centralRecords[central + 42], static_cast<uint32_t>(offset));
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

bool ZipWriter::finish(const std::string& comment, std::vector<uint8_t>& out, std::string& reason) const
{
    // Every offset, the central directory's included, must fit the plain record's 32 bits.
    if (entryCount > 0xFFFF) {
        reason = "the archive would hold " + number(entryCount) + " entries, more than 65535";
        return false;
    }
    if (localSize > 0xFFFFFFFEu || centralRecords.size() > 0xFFFFFFFEu ||
        localSize + centralRecords.size() > 0xFFFFFFFEu) {
        reason = "the archive would pass 4 GiB";
        return false;
    }
    if (comment.size() > largestComment) {
        reason = "the archive comment is " + number(comment.size()) + " bytes, more than 65535";
        return false;
    }
    out.assign(centralRecords.begin(), centralRecords.end());
    appendEndRecord(out, static_cast<uint32_t>(entryCount), static_cast<uint32_t>(centralRecords.size()),
                    static_cast<uint32_t>(localSize), comment);
    return true;
}
