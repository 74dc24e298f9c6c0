// Finds the service texts' string block in a wyr launcher file (PE or ELF) and rewrites it.
// SPDX-License-Identifier: Apache-2.0
#include "wyr-pack/image/stub_strings.h"

#include <string.h>

#include <algorithm>

#include "formats/elf_header.h"
#include "formats/pe_resources.h"
#include "resources/message_ids.h"
#include "wyr-pack/io/byte_order.h"

// Room for each service text in UTF-16 units, in the order the block stores them; each index
// matches the same index of serviceTextLabels.
const size_t serviceTextRoom[serviceTextCount] = {serviceNameRoom, displayNameRoom, descriptionRoom, dependenciesRoom};
const char* const serviceTextLabels[serviceTextCount] = {"service name", "display name", "description", "dependencies"};

namespace {

// The block that holds the service texts, the name first.
const uint16_t serviceBlockNumber = MessageServiceName / 16 + 1;
// Each unit takes two bytes, so this is the only byte size a copy of the service block may have;
// both finders reject a copy of any other size instead of skipping it.
const size_t serviceBlockBytes = serviceBlockUnits * 2;

// Reads a PE's headers and resource tree once. While opening, it works out where the file's own
// bytes end. open must succeed before resources, checksumOffset or imageSize mean anything.
class PeReader {
public:
    PeReader(const uint8_t* image, size_t imageSize) : bytes(image), size(imageSize) {}

    // The checks run in order so that each later read is covered by an earlier one: the resource
    // directory entry must exist and the section table must lie in the file before sections are
    // walked. imageEnd becomes the furthest end among the headers, the sections' raw data, the
    // symbol and string tables and the certificate table.
    bool open(std::string& reason)
    {
        if (!headers.read(bytes, size))
            return fail(reason, headers.problem());
        if (headers.directoryCount() <= PeResourceDirectory)
            return fail(reason, "no resource directory");
        if (!headers.sectionTableFits())
            return fail(reason, "the section table runs past the file");
        // File offset of the optional header's CheckSum field, handed on as
        // LauncherImage.checksumOffset.
        checksum = headers.optionalHeaderOffset() + PeChecksumField;
        extendImage(headers.optionalField32(PeHeadersSizeField));
        for (size_t index = 0; index < headers.sectionCount(); ++index) {
            PeSection section = headers.section(index);
            // A section with no raw data has no bytes in the file, so its raw offset does not
            // count toward the end.
            if (section.rawSize != 0)
                extendImage(static_cast<uint64_t>(section.rawOffset) + section.rawSize);
        }
        // A COFF symbol table and its string table, as unstripped builds carry them.
        size_t fileHeader = headers.signatureOffset();
        // A zero pointer means there is no symbol table. The symbol count is widened to 64 bits,
        // so multiplying it by the record size cannot wrap.
        uint64_t symbols = read32(bytes + fileHeader + PeSymbolTableField);
        if (symbols != 0) {
            uint64_t strings =
                symbols + peSymbolSize * static_cast<uint64_t>(read32(bytes + fileHeader + PeSymbolCountField));
            extendImage(strings);
            // The string table starts with its own 4-byte total size, which is read only when
            // those 4 bytes are inside the file; e.g. strings at 0x5000 with a size of 0x120
            // extends the end to 0x5120.
            if (strings + 4 <= size)
                extendImage(strings + read32(bytes + static_cast<size_t>(strings)));
        }
        // The certificate table's "address" is a file offset.
        uint32_t certificates = headers.directoryAddress(PeCertificateDirectory);
        // An address of 0 means unsigned. Otherwise the signature's bytes count as part of the
        // image, so anything found after them is what was appended.
        if (certificates != 0)
            extendImage(static_cast<uint64_t>(certificates) + headers.directorySize(PeCertificateDirectory));
        if (!tree.open(headers, bytes, size))
            return fail(reason, "no resources");
        return true;
    }

    // Looks up type/name and hands over every language's data as (language, offset, size).
    void resources(uint32_t type, uint32_t name, bool anyName,
                   std::vector<std::pair<uint16_t, std::pair<size_t, size_t>>>& found) const
    {
        // Cleared first because findPeBlocks reuses one vector for every lookup, so entries from
        // an earlier type never remain.
        found.clear();
        visitPeResources(
            tree, type, name, anyName,
            [](void* context, uint16_t language, const PeResourceData& data) {
                // The lambda captures nothing, so it can pass as a plain function pointer; 'found'
                // travels through the context pointer. Each language found adds one entry.
                static_cast<std::vector<std::pair<uint16_t, std::pair<size_t, size_t>>>*>(context)->push_back(
                    {language, {data.offset, data.size}});
            },
            &found);
    }

    size_t checksumOffset() const { return checksum; }
    size_t imageSize() const { return imageEnd; }

private:
    void extendImage(uint64_t end)
    {
        // The end only moves forward, and an end past the file is cut to the file size; e.g. with
        // size 0x8000, an end of 0x9000 gives 0x8000.
        if (end > imageEnd)
            imageEnd = end < size ? static_cast<size_t>(end) : size;
    }

    static bool fail(std::string& reason, const char* what)
    {
        reason = what;
        return false;
    }

    const uint8_t* bytes;
    size_t size;
    PeImage headers;
    PeResourceTree tree;
    size_t checksum = 0;
    size_t imageEnd = 0;
};

// Looks for the ASCII text stored as UTF-16LE, each character byte followed by a zero byte, and
// tries only even offsets. On a match, 'after' is the offset just past the last unit; e.g. "ab"
// matches bytes 61 00 62 00 at 'at' and sets 'after' to at + 4.
bool containsUnits(const uint8_t* bytes, size_t size, const char* ascii, size_t& after)
{
    size_t count = strlen(ascii);
    for (size_t at = 0; at + 2 * count <= size; at += 2) {
        size_t matched = 0;
        while (matched < count && bytes[at + 2 * matched] == static_cast<uint8_t>(ascii[matched]) &&
               bytes[at + 2 * matched + 1] == 0)
            ++matched;
        if (matched == count) {
            after = at + 2 * count;
            return true;
        }
    }
    return false;
}

// The version record's ProductName value is "wyr".
bool namesWyr(const uint8_t* record, size_t size)
{
    size_t at = 0;
    if (!containsUnits(record, size, "ProductName", at))
        return false;
    // Skips the key's zero terminator and any zero padding before the value.
    while (at + 2 <= size && record[at] == 0 && record[at + 1] == 0)
        at += 2;
    // The value must be exactly "wyr" plus its zero terminator, 8 bytes in all; a name such as
    // "wyrx" fails at the fourth unit.
    return fitsWithin(at, 8, size) && memcmp(record + at, "w\0y\0r\0\0\0", 8) == 0;
}

bool findPeBlocks(const uint8_t* bytes, size_t size, LauncherImage& image, std::string& reason, bool packaged)
{
    PeReader reader(bytes, size);
    if (!reader.open(reason))
        return false;
    std::vector<std::pair<uint16_t, std::pair<size_t, size_t>>> found;
    reader.resources(versionType, 0, true, found);
    // An unpackaged file must carry wyr's own version record, and only the first language's copy
    // is checked. A packaged file skips this check, since the application's record may have
    // replaced it.
    if (!packaged && (found.empty() || !namesWyr(bytes + found[0].second.first, found[0].second.second))) {
        reason = "its version record does not name wyr";
        return false;
    }
    // Collects every language's copy of the service block, in the order the tree gives them.
    reader.resources(stringType, serviceBlockNumber, false, found);
    for (const auto& block : found) {
        if (block.second.second != serviceBlockBytes) {
            reason = "its service string block has " + std::to_string(block.second.second) + " bytes, not " +
                     std::to_string(serviceBlockBytes);
            return false;
        }
        image.serviceBlocks.push_back({block.first, block.second.first});
    }
    // Only the first manifest found under name 1 is kept; when there is none, manifestSize stays
    // 0.
    reader.resources(manifestType, 1, false, found);
    if (!found.empty()) {
        image.manifestOffset = found[0].second.first;
        image.manifestSize = found[0].second.second;
    }
    image.portableExecutable = true;
    image.checksumOffset = reader.checksumOffset();
    image.imageSize = reader.imageSize();
    return true;
}

// Handles only little-endian ELF files of either class. Header fields are read at the ELF header
// offsets for that class.
bool findElfBlocks(const uint8_t* bytes, size_t size, LauncherImage& image, std::string& reason)
{
    if (size < elfHeaderSize32 || bytes[ElfClassField] < elfClass32 || bytes[ElfClassField] > elfClass64 ||
        bytes[ElfByteOrderField] != elfLittleEndian) {
        reason = "not a little-endian ELF file";
        return false;
    }
    bool wide = bytes[ElfClassField] == elfClass64;
    if (wide && size < elfHeaderSize64) {
        reason = "the ELF header runs past the file";
        return false;
    }
    // Section header table offset, entry size, entry count and the index of the section-name
    // section.
    uint64_t sectionTable = wide ? read64(bytes + 0x28) : read32(bytes + 0x20);
    size_t entrySize = read16(bytes + (wide ? 0x3A : 0x2E));
    size_t sectionCount = read16(bytes + (wide ? 0x3C : 0x30));
    size_t namesIndex = read16(bytes + (wide ? 0x3E : 0x32));
    // The smallest section header of each class; a smaller entry could not hold the fields that
    // sectionAt reads.
    size_t minimumEntry = wide ? 0x28 : 0x18;
    if (entrySize < minimumEntry || sectionTable > size || !fitsWithin(sectionTable, sectionCount * entrySize, size) ||
        namesIndex >= sectionCount) {
        reason = "no readable section table";
        return false;
    }
    // Gives a section's file offset and size, and reports whether that data lies inside the file.
    // A section of type 8 (SHT_NOBITS in ELF, which has no file bytes) reports false.
    auto sectionAt = [&](size_t index, uint64_t& offset, uint64_t& length) {
        const uint8_t* header = bytes + sectionTable + index * entrySize;
        offset = wide ? read64(header + 0x18) : read32(header + 0x10);
        length = wide ? read64(header + 0x20) : read32(header + 0x14);
        return read32(header + 4) != 8 && offset <= size && length <= size - offset;
    };
    uint64_t namesOffset = 0, namesSize = 0;
    if (!sectionAt(namesIndex, namesOffset, namesSize)) {
        reason = "no section names";
        return false;
    }
    // The image ends with the last of the section table, the sections' file data and the
    // segments' file data.
    uint64_t imageEnd = sectionTable + sectionCount * entrySize;
    for (size_t index = 0; index < sectionCount; ++index) {
        uint64_t offset = 0, length = 0;
        // Sections whose data has no file bytes or lies outside the file do not move the end.
        if (sectionAt(index, offset, length) && offset + length > imageEnd)
            imageEnd = offset + length;
    }
    uint64_t segmentTable = wide ? read64(bytes + 0x20) : read32(bytes + 0x1C);
    size_t segmentEntrySize = read16(bytes + (wide ? 0x36 : 0x2A));
    size_t segmentCount = read16(bytes + (wide ? 0x38 : 0x2C));
    size_t minimumSegment = wide ? 0x38 : 0x20;
    // The program header table does not decide success: if its entries are too small or run past
    // the file, segments are left out of the end rather than failing the file.
    if (segmentEntrySize >= minimumSegment && fitsWithin(segmentTable, segmentCount * segmentEntrySize, size)) {
        imageEnd = std::max<uint64_t>(imageEnd, segmentTable + segmentCount * segmentEntrySize);
        for (size_t index = 0; index < segmentCount; ++index) {
            const uint8_t* header = bytes + segmentTable + index * segmentEntrySize;
            uint64_t offset = wide ? read64(header + 0x08) : read32(header + 0x04);
            uint64_t length = wide ? read64(header + 0x20) : read32(header + 0x10);
            // Only the segment's size in the file counts, not its size in memory, since only file
            // bytes belong to the image.
            if (offset <= size && length <= size - offset)
                imageEnd = std::max<uint64_t>(imageEnd, offset + length);
        }
    }
    image.imageSize = static_cast<size_t>(imageEnd);
    // sizeof wanted includes the zero terminator, so only a name exactly "wyr_strings" matches,
    // not a longer name that starts with it.
    const char wanted[] = "wyr_strings";
    for (size_t index = 0; index < sectionCount; ++index) {
        size_t nameOffset = read32(bytes + sectionTable + index * entrySize);
        // The name offset must leave room for the whole name, terminator included, inside the
        // names section.
        if (!fitsWithin(nameOffset, sizeof wanted, namesSize) ||
            memcmp(bytes + namesOffset + nameOffset, wanted, sizeof wanted) != 0)
            continue;
        uint64_t table = 0, tableSize = 0;
        // The table opens with an 8-byte magic and a 32-bit record count, 12 bytes in all.
        if (!sectionAt(index, table, tableSize) || tableSize < 12 || memcmp(bytes + table, "WYRSTRT1", 8) != 0) {
            reason = "its wyr_strings section holds no string table";
            return false;
        }
        // Each record is 12 bytes: block number, language, offset within the section and size;
        // e.g. a count of 3 needs 12 + 36 = 48 bytes of section.
        size_t count = read32(bytes + table + 8);
        if (!fitsWithin(12, count * 12, tableSize)) {
            reason = "its string table's records run past the section";
            return false;
        }
        for (size_t record = 0; record < count; ++record) {
            const uint8_t* entry = bytes + table + 12 + 12 * record;
            // Records of other string blocks are skipped; the service block adds one copy per
            // language.
            if (read16(entry) != serviceBlockNumber)
                continue;
            size_t offset = read32(entry + 4), blockSize = read32(entry + 8);
            if (blockSize != serviceBlockBytes || !fitsWithin(offset, blockSize, tableSize)) {
                reason = "its service string block has " + std::to_string(blockSize) + " bytes, not " +
                         std::to_string(serviceBlockBytes);
                return false;
            }
            // The record's offset counts from the section's start; the stored offset counts from
            // the file's start.
            image.serviceBlocks.push_back({read16(entry + 2), static_cast<size_t>(table + offset)});
        }
        // The first section named wyr_strings decides the result; no later section is looked at.
        return true;
    }
    reason = "no wyr_strings section";
    return false;
}

} // namespace

// Resets 'image' first, so nothing from an earlier call survives. It picks the format by the MZ
// bytes or the ELF check. A file with no copy of the service block fails even when its format read
// well.
bool findServiceBlocks(const uint8_t* bytes, size_t size, LauncherImage& image, std::string& reason, bool packaged)
{
    image = LauncherImage();
    bool found = false;
    if (size >= 2 && bytes[0] == 'M' && bytes[1] == 'Z')
        found = findPeBlocks(bytes, size, image, reason, packaged);
    else if (isElf(bytes, size))
        found = findElfBlocks(bytes, size, image, reason);
    else
        reason = "neither a PE nor an ELF executable";
    if (found && image.serviceBlocks.empty()) {
        reason = "its string table has no service block";
        found = false;
    }
    return found;
}

// Adds the bytes as 16-bit little-endian words, reading the four CheckSum bytes as zero. It folds
// the carry back after each byte, so 'sum' stays below 0x10000. position keeps counting across
// calls, so pieces may split at odd offsets; e.g. bytes 01 02 at positions 0 and 1 add 0x0001 and
// 0x0200.
void PortableExecutableChecksum::add(const uint8_t* bytes, size_t count)
{
    for (size_t index = 0; index < count; ++index, ++position) {
        bool inField = position >= checksumOffset && position - checksumOffset < 4;
        uint32_t byte = inField ? 0 : bytes[index];
        // Words are little-endian: a byte at an odd position is the high half of its word.
        sum += (position & 1) ? byte << 8 : byte;
        if (sum >= 0x10000)
            sum = (sum & 0xFFFF) + (sum >> 16);
    }
}

// Folds the high half in twice, since one fold can itself carry, then adds the total byte count;
// e.g. a sum of 0xFFFF over 0x200 bytes gives 0x101FF.
uint32_t PortableExecutableChecksum::value() const
{
    uint64_t folded = (sum & 0xFFFF) + (sum >> 16);
    folded = (folded & 0xFFFF) + (folded >> 16);
    return static_cast<uint32_t>(folded + position);
}

// Each text is a length unit followed by that many units, as in a Windows string-table block, and
// exactly 16 texts are read in order. E.g. units 3 'a' 'b' 'c' 0 give "abc" and then an empty
// text. Units after the sixteenth text are ignored.
bool readStringBlock(const uint8_t* block, size_t unitCount, std::vector<std::u16string>& texts)
{
    texts.assign(16, std::u16string());
    size_t position = 0;
    for (std::u16string& text : texts) {
        if (position >= unitCount)
            return false;
        size_t length = read16(block + 2 * position);
        // The length unit itself takes one unit, hence the minus one; the check is written this
        // way so it cannot wrap.
        if (length > unitCount - position - 1)
            return false;
        for (size_t unit = 0; unit < length; ++unit)
            text.push_back(static_cast<char16_t>(read16(block + 2 * (position + 1 + unit))));
        position += length + 1;
    }
    return true;
}

// The total is checked before anything is written, so the block stays untouched when the texts do
// not fit or are not exactly 16; e.g. 16 empty texts need 16 units.
bool writeStringBlock(uint8_t* block, size_t unitCount, const std::vector<std::u16string>& texts)
{
    size_t needed = 0;
    for (const std::u16string& text : texts)
        needed += 1 + text.size();
    if (needed > unitCount || texts.size() != 16)
        return false;
    // Zeroing the whole block first leaves the room after the last text as zeros.
    memset(block, 0, 2 * unitCount);
    size_t position = 0;
    for (const std::u16string& text : texts) {
        write16(block + 2 * position++, static_cast<uint32_t>(text.size()));
        for (char16_t unit : text)
            write16(block + 2 * position++, unit);
    }
    return true;
}
