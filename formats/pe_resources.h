// A PE file's resource tree as it lies in the file: its directories, names and data, and the walk to a type and name.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "formats/pe_image.h"

// The resource types wyr's launchers carry, by the numbers Windows gives them.
const uint32_t iconType = 3;
const uint32_t stringType = 6;
const uint32_t iconGroupType = 14;
const uint32_t versionType = 16;
const uint32_t manifestType = 24;

// A directory: a header of 16 bytes, whose last two fields count its named entries and then its
// numbered ones, followed by 8 bytes per entry: the key (an id, or with the flag the offset of a
// name) and the target (with the flag the offset of a directory, else of a data entry). Data
// entries hold the data's address, size and code page. Offsets count from the tree's first byte.
const size_t peResourceDirectorySize = 16;
const size_t peResourceEntrySize = 8;
const size_t peResourceDataEntrySize = 16;
const uint32_t peResourceSubdirectoryFlag = 0x80000000u;
enum : size_t { PeResourceNamedCountField = 12, PeResourceIdCountField = 14 };
enum : size_t { PeResourceDataAddressField = 0, PeResourceDataSizeField = 4, PeResourceCodePageField = 8 };

struct PeResourceEntry {
    bool named = false;
    // The id, or for a named entry its name's offset.
    uint32_t key = 0;
    bool subdirectory = false;
    // The offset of the subdirectory or of the data entry.
    uint32_t target = 0;
};

// Where a resource's data lies in the file.
struct PeResourceData {
    size_t offset = 0;
    size_t size = 0;
    uint32_t codePage = 0;
};

enum class PeDirectoryRead { whole, headerOutside, entriesOutside };

class PeResourceTree {
public:
    // Finds the tree that the resource directory of 'image', read over 'bytes', points at. False
    // when the image names none (present() tells) or its first bytes lie outside the file's sections.
    bool open(const PeImage& image, const unsigned char* bytes, size_t size);
    bool present() const { return address != 0; }

    // The directory at 'directory': how many entries it has, the named ones first.
    PeDirectoryRead readDirectory(uint32_t directory, size_t& named, size_t& total) const;
    // Entry 'index' of a directory that read whole, below its 'total'.
    PeResourceEntry entry(uint32_t directory, size_t index) const;
    // A named key's UTF-16 units: where in the file they start and how many there are.
    bool name(uint32_t offset, size_t& start, size_t& units) const;
    // The data that the data entry at 'leaf' describes, when both lie within the file.
    bool data(uint32_t leaf, PeResourceData& found) const;

private:
    const PeImage* image = nullptr;
    const unsigned char* bytes = nullptr;
    size_t size = 0;
    uint32_t address = 0;
    size_t base = 0;
};

// Receives each language's data of a resource found by type and name.
typedef void (*PeResourceVisitor)(void* context, uint16_t language, const PeResourceData& data);

// Hands 'visit' the data of every language of the resource of numbered 'type' and 'name' (with
// 'anyName', of the first name whose languages read), in the tree's order. Named keys, and
// entries that do not read or lie outside the file, are passed over.
void visitPeResources(const PeResourceTree& tree, uint32_t type, uint32_t name, bool anyName, PeResourceVisitor visit,
                      void* context);
