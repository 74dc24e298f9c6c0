// Reads a PE file's headers from its bytes, for the launcher and the packager on every platform.
// SPDX-License-Identifier: Apache-2.0
#include "formats/pe_image.h"

#include <string.h>

namespace {

// The DOS header's fixed part; its last four bytes, at 0x3C, hold the offset of the "PE\0\0"
// signature.
const size_t dosHeaderSize = 0x40;
const size_t headerPointerField = 0x3C;
// The optional header's first two bytes choose its layout, and any other value fails read().
const uint16_t magicPe32 = 0x10B;
const uint16_t magicPe32Plus = 0x20B;
// The directory count's place in the optional header; the directories follow it.
const size_t directoryCountPe32 = 92;
// The count lies 16 bytes further in than in PE32.
const size_t directoryCountPe32Plus = 108;

} // namespace

// Records the reason and returns false, so each check in read() fails in one statement.
bool PeImage::fail(const char* what)
{
    failure = what;
    return false;
}

bool PeImage::read(const unsigned char* image, size_t imageSize)
{
    *this = PeImage();
    // The bytes are not copied: every accessor reads the caller's buffer later, so it must outlive
    // this object's use.
    bytes = image;
    size = imageSize;
    if (bytes == nullptr || size < dosHeaderSize || bytes[0] != 'M' || bytes[1] != 'Z')
        return fail("no DOS header");
    signature = field32(headerPointerField);
    // The signature offset comes from a 32-bit field and may point anywhere; the 24 bytes it needs
    // cover the section count and optional size read next.
    if (!fitsWithin(signature, PeOptionalHeader, size) || memcmp(bytes + signature, "PE\0\0", 4) != 0)
        return fail("no PE header");
    sections = field16(signature + PeSectionCountField);
    optional = signature + PeOptionalHeader;
    optionalSize = field16(signature + PeOptionalSizeField);
    // Two bytes are needed for the magic, and the whole declared header must lie in the file,
    // since the section table follows it.
    if (optionalSize < 2 || !fitsWithin(optional, optionalSize, size))
        return fail("the optional header runs past the file");
    uint16_t magic = field16(optional);
    if (magic != magicPe32 && magic != magicPe32Plus)
        return fail("unknown optional header");
    isWide = magic == magicPe32Plus;
    size_t countField = isWide ? directoryCountPe32Plus : directoryCountPe32;
    // For PE32+ the header must be at least 112 bytes to hold the count's four bytes.
    if (optionalSize < countField + 4)
        return fail("the optional header runs past the file");
    directoryTable = optional + countField + 4;
    // A PE32+ header of 240 bytes leaves 128 bytes after the count, room for 16 directories of 8
    // bytes.
    size_t room = (optionalSize - countField - 4) / PeDirectoryEntrySize;
    uint32_t declared = field32(optional + countField);
    // A declared count beyond the room is capped, so directoryAddress and directorySize never read
    // past the optional header.
    directories = declared < room ? declared : static_cast<uint32_t>(room);
    failure = nullptr;
    return true;
}

uint32_t PeImage::optionalField32(size_t field) const
{
    // Yields 0 after a failed read() or for a field past the declared header, so the section table
    // that follows is never read as one.
    return failure == nullptr && field + 4 <= optionalSize ? field32(optional + field) : 0;
}

uint16_t PeImage::optionalField16(size_t field) const
{
    return failure == nullptr && field + 2 <= optionalSize ? field16(optional + field) : 0;
}

uint32_t PeImage::directoryAddress(size_t index) const
{
    return index < directories ? field32(directoryEntryOffset(index)) : 0;
}

uint32_t PeImage::directorySize(size_t index) const
{
    return index < directories ? field32(directoryEntryOffset(index) + 4) : 0;
}

bool PeImage::sectionTableFits() const
{
    return failure == nullptr && fitsWithin(sectionTableOffset(), sections * peSectionHeaderSize, size);
}

PeSection PeImage::section(size_t index) const
{
    // Unchecked: the caller must have seen sectionTableFits() and keep 'index' below
    // sectionCount().
    const unsigned char* entry = bytes + sectionTableOffset() + peSectionHeaderSize * index;
    return {readLittleEndian32(entry + 8), readLittleEndian32(entry + 12), readLittleEndian32(entry + 16),
            readLittleEndian32(entry + 20)};
}

bool PeImage::fileOffset(uint32_t address, size_t count, size_t& offset) const
{
    if (!sectionTableFits())
        return false;
    for (size_t index = 0; index < sections; ++index) {
        PeSection found = section(index);
        // Past its file data a section is zeros the loader makes up: nothing there to read.
        uint32_t extent = found.extent == 0 || found.rawSize < found.extent ? found.rawSize : found.extent;
        // The subtraction runs only once the address is at or past the section's start, so it
        // cannot wrap.
        if (address < found.address || address - found.address >= extent)
            continue;
        size_t inside = address - found.address;
        // Summed wide: a 32-bit size_t would wrap past a lying raw offset back into the bytes.
        uint64_t start = uint64_t{found.rawOffset} + inside;
        // All 'count' bytes must lie in the section's file data: an address 0x10 into a section
        // with 0x20 raw bytes allows at most 0x10.
        if (!fitsWithin(inside, count, found.rawSize) || start > size)
            return false;
        offset = static_cast<size_t>(start);
        // The start is within the file, so the cast keeps it whole; this checks that the bytes
        // after it fit too.
        return fitsWithin(offset, count, size);
    }
    return false;
}
