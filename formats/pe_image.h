// The headers of a PE file read from its bytes, every offset checked against the bytes at hand.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "formats/byte_fields.h"

// Where the fields lie: the file header's counted from the "PE\0\0" signature, the optional
// header's from its start (the same in PE32 and PE32+ up to the directory count).
enum : size_t {
    PeMachineField = 4,
    PeSectionCountField = 6,
    PeSymbolTableField = 12,
    PeSymbolCountField = 16,
    PeOptionalSizeField = 20,
    PeOptionalHeader = 24,
};
enum : size_t {
    PeInitializedDataField = 8,
    PeSectionAlignmentField = 32,
    PeFileAlignmentField = 36,
    PeImageSizeField = 56,
    PeHeadersSizeField = 60,
    PeChecksumField = 64,
    PeSubsystemField = 68,
};
// The data directories in the format's order; each entry is an address and a size.
enum : size_t { PeResourceDirectory = 2, PeCertificateDirectory = 4, PeDirectoryEntrySize = 8 };
const size_t peSectionHeaderSize = 40;
const size_t peSymbolSize = 18;
const uint16_t peMachineAmd64 = 0x8664;
const uint16_t peMachineI386 = 0x14C;
const uint16_t peMachineArm64 = 0xAA64;

// Where a section's data lies in memory and in the file.
struct PeSection {
    uint32_t extent;
    uint32_t address;
    uint32_t rawSize;
    uint32_t rawOffset;
};

class PeImage {
public:
    // Reads the DOS header's pointer, the signature, the file header and the optional header
    // up to its directory count. False, with problem() saying what is missing, when the bytes
    // hold no such headers whole: a pointer or size that leads past them is no PE file.
    bool read(const unsigned char* bytes, size_t size);
    const char* problem() const { return failure; }

    uint16_t machine() const { return field16(signature + PeMachineField); }
    // PE32+, the 64-bit layout.
    bool wide() const { return isWide; }
    size_t signatureOffset() const { return signature; }
    size_t optionalHeaderOffset() const { return optional; }
    size_t optionalHeaderSize() const { return optionalSize; }
    // A field of the optional header, or 0 when the header is too short to hold it.
    uint32_t optionalField32(size_t field) const;
    uint16_t optionalField16(size_t field) const;

    // The directories the header both declares and has room for.
    uint32_t directoryCount() const { return directories; }
    // Where directory 'index' lies in the file; only for an index below directoryCount().
    size_t directoryEntryOffset(size_t index) const { return directoryTable + PeDirectoryEntrySize * index; }
    // The directory's address (for the certificate table, a file offset) and size; 0 beyond the count.
    uint32_t directoryAddress(size_t index) const;
    uint32_t directorySize(size_t index) const;

    size_t sectionCount() const { return sections; }
    size_t sectionTableOffset() const { return optional + optionalSize; }
    // True when the whole section table lies within the bytes; section() needs it.
    bool sectionTableFits() const;
    PeSection section(size_t index) const;
    // The file offset of 'count' bytes at a memory address, when the section whose file data
    // holds the address holds them all.
    bool fileOffset(uint32_t address, size_t count, size_t& offset) const;

private:
    uint16_t field16(size_t offset) const { return readLittleEndian16(bytes + offset); }
    uint32_t field32(size_t offset) const { return readLittleEndian32(bytes + offset); }
    bool fail(const char* what);

    const unsigned char* bytes = nullptr;
    size_t size = 0;
    const char* failure = "no DOS header";
    size_t signature = 0;
    size_t optional = 0;
    size_t optionalSize = 0;
    bool isWide = false;
    size_t directoryTable = 0;
    uint32_t directories = 0;
    size_t sections = 0;
};
