// Finds the service texts' string block in a wyr launcher file (PE or ELF) and rewrites it.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "config/limits.h"

// Units of the service block as the launcher reserves it: 16 lengths and the room of the
// service name, display name, description and dependencies, each in the room the limits give it.
const size_t serviceBlockUnits = 16 + serviceNameRoom + displayNameRoom + descriptionRoom + dependenciesRoom;
const size_t serviceTextCount = 4;
extern const size_t serviceTextRoom[serviceTextCount];
extern const char* const serviceTextLabels[serviceTextCount];

struct ServiceBlock {
    uint16_t language = 0;
    size_t offset = 0;
};

struct LauncherImage {
    bool portableExecutable = false;
    // Every language's copy of the block, in file order.
    std::vector<ServiceBlock> serviceBlocks;
    // Where the executable's own bytes end: headers, sections, symbols, signature. Anything
    // after them was appended.
    size_t imageSize = 0;
    // The PE optional header's CheckSum field; 0 for ELF.
    size_t checksumOffset = 0;
    // The application manifest resource (type 24, name 1); size 0 when there is none.
    size_t manifestOffset = 0;
    size_t manifestSize = 0;
};

// False, with the reason, when 'bytes' is not a wyr launcher: a PE with wyr's version record
// or an ELF with wyr's string table, each holding the service block at its reserved size. A
// packaged file may carry the application's version record instead: 'packaged' accepts any.
bool findServiceBlocks(const uint8_t* bytes, size_t size, LauncherImage& image, std::string& reason,
                       bool packaged = false);

// The PE checksum of a file, its CheckSum field at 'fieldOffset' counted as 0: the 16-bit
// one's complement style sum of its words plus the file's length. Taken piece by piece, in file
// order, as the file is written.
class PortableExecutableChecksum {
public:
    explicit PortableExecutableChecksum(size_t fieldOffset) : checksumOffset(fieldOffset) {}
    void add(const uint8_t* bytes, size_t count);
    uint32_t value() const;

private:
    size_t checksumOffset;
    uint64_t position = 0;
    uint64_t sum = 0;
};

// The 16 texts of a block, each as UTF-16 units. False when the lengths run past the block.
bool readStringBlock(const uint8_t* block, size_t unitCount, std::vector<std::u16string>& texts);

// Writes the 16 texts into the block, the rest of the block zero. False when they need more
// than 'unitCount' units.
bool writeStringBlock(uint8_t* block, size_t unitCount, const std::vector<std::u16string>& texts);
