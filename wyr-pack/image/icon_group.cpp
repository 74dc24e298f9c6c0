// An icon file (.ico) turned into a PE's icon resources: one icon per image and the group that lists them.
// SPDX-License-Identifier: Apache-2.0
#include "wyr-pack/image/icon_group.h"

#include <string.h>

#include "wyr-pack/io/byte_order.h"

namespace {

// Both the file and the group begin with a 6-byte header; the file's entries are 16 bytes and
// end with the image's offset, the group's are 14 and end with the icon's resource number.
const size_t headerSize = 6;
const size_t fileEntrySize = 16;
const size_t groupEntrySize = 14;
const size_t bitmapHeaderSize = 40;

bool isPng(const uint8_t* image, size_t size) { return size >= 8 && memcmp(image, "\x89PNG\r\n\x1A\n", 8) == 0; }

std::string dimension(uint8_t value) { return std::to_string(value == 0 ? 256 : value); }

// Windows chooses the image to show by the group's sizes and bit counts, but some tools leave
// the planes and bits of the icon file's list 0. The image tells them, as resource compilers
// read it: a bitmap's header, and 1 plane of 32 bits for a PNG, the only kind Windows takes.
void fillPlanesAndBits(uint8_t* groupEntry, const uint8_t* image, size_t size)
{
    bool png = isPng(image, size);
    if (read16(groupEntry + 4) == 0)
        write16(groupEntry + 4, png ? 1 : read16(image + 12));
    if (read16(groupEntry + 6) == 0)
        write16(groupEntry + 6, png ? 32 : read16(image + 14));
}

} // namespace

bool replaceIconGroup(std::vector<ResourceItem>& items, const std::vector<uint8_t>& file, std::string& reason)
{
    if (file.size() < headerSize || read16(file.data()) != 0 || read16(file.data() + 2) != 1) {
        reason = "it is not an icon file (no icon header)";
        return false;
    }
    size_t count = read16(file.data() + 4);
    if (count == 0 || !fitsWithin(headerSize, count * fileEntrySize, file.size())) {
        reason = count == 0 ? "it holds no image" : "its image list runs past the file";
        return false;
    }
    ResourceItem group;
    group.type = resourceId(iconGroupType);
    group.name = resourceId(1);
    group.language = resourceId(1033);
    bool groupSeen = false;
    std::vector<ResourceItem> kept;
    for (ResourceItem& item : items) {
        bool isGroup = !item.type.named && item.type.id == iconGroupType;
        if (isGroup && !groupSeen) {
            group.name = item.name;
            group.language = item.language;
            groupSeen = true;
        }
        if (item.type.named || (item.type.id != iconType && !isGroup))
            kept.push_back(std::move(item));
    }
    group.data.assign(file.begin(), file.begin() + headerSize);
    for (size_t index = 0; index < count; ++index) {
        const uint8_t* entry = file.data() + headerSize + fileEntrySize * index;
        size_t size = read32(entry + 8), offset = read32(entry + 12);
        if (size == 0 || !fitsWithin(offset, size, file.size())) {
            reason = "its image " + std::to_string(index + 1) + " lies outside the file";
            return false;
        }
        const uint8_t* image = file.data() + offset;
        if (!isPng(image, size) && (size < bitmapHeaderSize || read32(image) != bitmapHeaderSize)) {
            reason = "its image " + std::to_string(index + 1) + " is neither a PNG nor a bitmap";
            return false;
        }
        ResourceItem icon;
        icon.type = resourceId(iconType);
        icon.name = resourceId(static_cast<uint32_t>(index + 1));
        icon.language = group.language;
        icon.data.assign(image, image + size);
        kept.push_back(std::move(icon));
        group.data.insert(group.data.end(), entry, entry + 12);
        append16(group.data, static_cast<uint32_t>(index + 1));
        fillPlanesAndBits(group.data.data() + group.data.size() - groupEntrySize, image, size);
    }
    kept.push_back(std::move(group));
    items = std::move(kept);
    return true;
}

std::string describeIconGroup(const std::vector<ResourceItem>& items)
{
    for (const ResourceItem& group : items) {
        if (group.type.named || group.type.id != iconGroupType || group.data.size() < headerSize)
            continue;
        size_t count = read16(group.data.data() + 4);
        std::string text;
        for (size_t index = 0; index < count && fitsWithin(headerSize, (index + 1) * groupEntrySize, group.data.size());
             ++index) {
            const uint8_t* entry = group.data.data() + headerSize + groupEntrySize * index;
            text += (index == 0 ? "" : ", ") + dimension(entry[0]) + "x" + dimension(entry[1]) + " " +
                    std::to_string(read16(entry + 6)) + "-bit";
            for (const ResourceItem& icon : items) {
                if (!icon.type.named && icon.type.id == iconType && !icon.name.named &&
                    icon.name.id == read16(entry + 12) && isPng(icon.data.data(), icon.data.size()))
                    text += " (PNG)";
            }
        }
        return text;
    }
    return std::string();
}
