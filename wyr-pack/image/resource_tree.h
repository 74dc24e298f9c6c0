// A PE launcher's resources as a list that can be changed, and their new section written back.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "formats/pe_resources.h"

// A type, name or language of the resource tree: a number, or a name of UTF-16 units.
struct ResourceKey {
    bool named = false;
    uint32_t id = 0;
    std::u16string name;
};

bool operator<(const ResourceKey& first, const ResourceKey& second);
bool operator==(const ResourceKey& first, const ResourceKey& second);

inline ResourceKey resourceId(uint32_t id)
{
    ResourceKey key;
    key.id = id;
    return key;
}

struct ResourceItem {
    ResourceKey type;
    ResourceKey name;
    ResourceKey language;
    uint32_t codePage = 0;
    std::vector<uint8_t> data;
};

// Every resource of a PE file, copied out of its tree. False, with the reason, when the file is
// no PE or its tree does not read.
bool readResources(const uint8_t* bytes, size_t size, std::vector<ResourceItem>& items, std::string& reason);

// Writes 'items' as a resource section of their own after the last byte of 'image' and points
// the resource directory at it; the old section stays, unused. Sizes in the headers follow;
// the checksum is left to the caller. False, with the reason, when the headers have no room
// for one more section or the image is signed; 'image' is then of no use.
bool appendResourceSection(std::vector<uint8_t>& image, const std::vector<ResourceItem>& items, std::string& reason);
