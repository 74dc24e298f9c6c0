// A PE launcher's resources as a list that can be changed, and their new section written back.
// SPDX-License-Identifier: Apache-2.0
#include "wyr-pack/image/resource_tree.h"

#include <string.h>

#include <algorithm>

#include "formats/pe_resources.h"
#include "wyr-pack/io/byte_order.h"

namespace {

// The format's high bit: in an entry's second word it marks a subdirectory, and in its first a
// name offset rather than a number. The writer sets it for both.
const uint32_t subdirectoryFlag = peResourceSubdirectoryFlag;

// Walks the tree depth first: type, name, then language. One ResourceItem carries the keys met so
// far, and each leaf copies it into the list, so the items come out in the file's entry order. The
// count 'copied' is shared by the whole walk, not kept per directory.
class TreeReader {
public:
    TreeReader(const uint8_t* image, size_t imageSize, const PeResourceTree& resources)
        : bytes(image),
          size(imageSize),
          tree(resources)
    {
    }

    // Reads the directory at 'relative', 'depth' levels below the root, into 'items'.
    bool read(uint32_t relative, int depth, ResourceItem& path, std::vector<ResourceItem>& items, std::string& reason)
    {
        size_t named = 0, count = 0;
        PeDirectoryRead directory = tree.readDirectory(relative, named, count);
        if (directory == PeDirectoryRead::headerOutside)
            return fail(reason, "a resource directory lies past the file");
        if (directory == PeDirectoryRead::entriesOutside)
            return fail(reason, "a resource directory's entries run past the file");
        // Named and numbered entries are read alike; the key records which kind it is.
        for (size_t index = 0; index < count; ++index) {
            PeResourceEntry entry = tree.entry(relative, index);
            ResourceKey key;
            if (!readKey(entry, key, reason))
                return false;
            (depth == 0 ? path.type : depth == 1 ? path.name : path.language) = key;
            // Only the first two levels may point at directories and only the third at data. A
            // directory therefore recurses at most to depth 2, and one that points back at an
            // ancestor fails here instead of looping.
            if (entry.subdirectory != (depth < 2))
                return fail(reason, "the resource tree is not three levels deep");
            if (entry.subdirectory) {
                // The deeper levels write into the same 'path', so each entry's keys replace those
                // of the entry before.
                if (!read(entry.target, depth + 1, path, items, reason))
                    return false;
                continue;
            }
            PeResourceData data;
            if (!tree.data(entry.target, data))
                return fail(reason, "a resource's data lies outside the file's sections");
            // Entries may point at one directory or data many times over; a tree that refers to
            // more than the file holds is no launcher's.
            copied += data.size;
            // Example: a 4096-byte file whose leaves point twice at one 3000-byte blob stops on
            // the second, since 6000 passes 4096. The list is also held below 0xFFFF items.
            if (copied > size || items.size() >= 0xFFFF)
                return fail(reason, "the resource tree refers to more data than the file holds");
            // Each leaf sets both the code page and the data before the copy, so nothing of the
            // previous leaf's data is carried over.
            path.codePage = data.codePage;
            path.data.assign(bytes + data.offset, bytes + data.offset + data.size);
            items.push_back(path);
        }
        return true;
    }

private:
    // A numbered entry keeps its id. A named one is read as the count of UTF-16 units the tree
    // reports, each unit taken through read16.
    bool readKey(const PeResourceEntry& entry, ResourceKey& key, std::string& reason) const
    {
        key = ResourceKey();
        if (!entry.named) {
            key.id = entry.key;
            return true;
        }
        size_t start = 0, units = 0;
        if (!tree.name(entry.key, start, units))
            return fail(reason, "a resource name lies past the file");
        key.named = true;
        for (size_t unit = 0; unit < units; ++unit)
            key.name.push_back(static_cast<char16_t>(read16(bytes + start + 2 * unit)));
        return true;
    }

    // Sets the reason and returns false, so each check ends in a single return statement.
    static bool fail(std::string& reason, const char* what)
    {
        reason = what;
        return false;
    }

    const uint8_t* bytes;
    size_t size;
    const PeResourceTree& tree;
    // Leaf bytes copied over the whole walk. It is 64-bit, so a sum of many 32-bit sizes cannot
    // wrap.
    uint64_t copied = 0;
};

// The headers and a section table that lies within the file, or why not.
bool readLayout(const uint8_t* bytes, size_t size, PeImage& layout, std::string& reason)
{
    if (!layout.read(bytes, size)) {
        reason = layout.problem();
        return false;
    }
    if (!layout.sectionTableFits()) {
        reason = "the section table runs past the file";
        return false;
    }
    return true;
}

// Rounds up to a multiple of 'alignment', which need not be a power of two; zero leaves the value
// as it is. Example: 13 at 8 gives 16, and 16 stays 16.
uint64_t alignUp(uint64_t value, uint64_t alignment)
{
    return alignment == 0 ? value : (value + alignment - 1) / alignment * alignment;
}

// Windows finds resources by binary search: names first, in upper-case order, then numbers.
std::u16string upperCase(const std::u16string& name)
{
    // Only the ASCII letters are folded; every other unit, accented letters included, compares by
    // its raw value.
    std::u16string upper = name;
    for (char16_t& unit : upper) {
        if (unit >= u'a' && unit <= u'z')
            unit = static_cast<char16_t>(unit - u'a' + u'A');
    }
    return upper;
}

// One directory of the tree being written: its keys, each with the index of its subdirectory
// or, at the third level, of its item.
struct Directory {
    // The order of the entries is the sorted order of the items that fill them, so named keys
    // already come before numbered ones.
    std::vector<std::pair<ResourceKey, size_t>> entries;
};

// Builds the section in two passes. 'write' sorts the items and groups them into directories, then
// 'layOut' places each part and fills in the bytes. It holds a reference to the items, which must
// outlive it.
class TreeWriter {
public:
    explicit TreeWriter(const std::vector<ResourceItem>& resources) : items(resources) {}

    std::vector<uint8_t> write(uint32_t sectionAddress)
    {
        // Sorts indices so that 'items' stays untouched and each leaf can still name its item. The
        // stable sort keeps items with the same type, name and language in list order, and each
        // becomes its own language entry.
        std::vector<size_t> order(items.size());
        for (size_t index = 0; index < order.size(); ++index)
            order[index] = index;
        std::stable_sort(order.begin(), order.end(), [&](size_t first, size_t second) {
            const ResourceItem& a = items[first];
            const ResourceItem& b = items[second];
            if (!(a.type == b.type))
                return a.type < b.type;
            if (!(a.name == b.name))
                return a.name < b.name;
            return a.language < b.language;
        });
        // Directories in the order they are laid out: the root, the types' name directories,
        // then the names' language directories.
        directories.assign(1, Directory());
        std::vector<size_t> nameDirectories;
        // Indices rather than references: adding a directory moves the others.
        for (size_t index : order) {
            const ResourceItem& item = items[index];
            // Sorting puts equal types next to each other, so a type that differs from the last
            // root entry starts a new name directory. Example: types 3, 3, 14 give the root
            // entries 3→1 and 14→2.
            if (directories[0].entries.empty() || !(directories[0].entries.back().first == item.type)) {
                directories.push_back(Directory());
                directories[0].entries.push_back({item.type, directories.size() - 1});
                nameDirectories.push_back(directories.size() - 1);
            }
        }
        // The second pass appends the language directories after all the name directories. That is
        // why the first language directory's index is the type count plus one: with two types, 0
        // is the root, 1–2 hold names, and languages start at 3.
        size_t typeIndex = 0;
        for (size_t position = 0; position < order.size(); ++position) {
            const ResourceItem& item = items[order[position]];
            // The types are sorted, so this index only moves forward.
            while (!(directories[0].entries[typeIndex].first == item.type))
                ++typeIndex;
            size_t names = directories[0].entries[typeIndex].second;
            if (directories[names].entries.empty() || !(directories[names].entries.back().first == item.name)) {
                directories.push_back(Directory());
                directories[names].entries.push_back({item.name, directories.size() - 1});
            }
            // At this level the second value is the item's index, not a directory's.
            directories[directories[names].entries.back().second].entries.push_back({item.language, order[position]});
        }
        return layOut(sectionAddress, nameDirectories.size() + 1);
    }

private:
    // Lays out, in order: every directory with its entries, one data entry per item, each distinct
    // name once, then each item's data on an 8-byte boundary. Offsets count from the section's
    // start; only the leaves' data addresses add 'sectionAddress'.
    std::vector<uint8_t> layOut(uint32_t sectionAddress, size_t firstLanguageDirectory)
    {
        std::vector<size_t> directoryOffsets;
        size_t at = 0;
        for (const Directory& directory : directories) {
            directoryOffsets.push_back(at);
            at += peResourceDirectorySize + peResourceEntrySize * directory.entries.size();
        }
        size_t dataEntries = at;
        at += peResourceDataEntrySize * items.size();
        std::vector<std::pair<std::u16string, size_t>> nameOffsets;
        for (const Directory& directory : directories) {
            for (const auto& entry : directory.entries) {
                // A name shared by several entries is stored once; findName gives SIZE_MAX for a
                // name not yet placed.
                if (!entry.first.named || findName(nameOffsets, entry.first.name) != SIZE_MAX)
                    continue;
                nameOffsets.push_back({entry.first.name, at});
                // A count word and then the units, unpadded: a 5-unit name takes 12 bytes. Every
                // name's length is even, so what follows stays 2-aligned until the data is aligned
                // to 8.
                at += 2 + 2 * entry.first.name.size();
            }
        }
        std::vector<size_t> dataOffsets(items.size());
        for (size_t index = 0; index < items.size(); ++index) {
            // A place in the section being built in memory: it fits size_t.
            at = static_cast<size_t>(alignUp(at, 8));
            dataOffsets[index] = at;
            at += items[index].data.size();
        }
        std::vector<uint8_t> section(static_cast<size_t>(alignUp(at, 8)), 0);
        // Data entries are numbered in the order the walk meets leaves, which is the sorted order.
        // The data itself is laid out in list order, so an entry's number and its item's index can
        // differ.
        size_t entryIndex = 0;
        for (size_t index = 0; index < directories.size(); ++index) {
            uint8_t* header = &section[directoryOffsets[index]];
            size_t named = 0;
            for (const auto& entry : directories[index].entries)
                named += entry.first.named ? 1 : 0;
            // Both counts are 16-bit fields; the named entries come first because operator< sorts
            // names before numbers.
            write16(header + PeResourceNamedCountField, static_cast<uint32_t>(named));
            write16(header + PeResourceIdCountField, static_cast<uint32_t>(directories[index].entries.size() - named));
            uint8_t* slot = header + peResourceDirectorySize;
            for (const auto& entry : directories[index].entries) {
                const ResourceKey& key = entry.first;
                // A named key is stored as its string's offset with the high bit set, and a
                // numbered one as its number.
                write32(slot,
                        key.named ? subdirectoryFlag | static_cast<uint32_t>(findName(nameOffsets, key.name)) : key.id);
                // The root and the name directories point at subdirectories; only the language
                // directories point at data entries.
                if (index < firstLanguageDirectory) {
                    write32(slot + 4, subdirectoryFlag | static_cast<uint32_t>(directoryOffsets[entry.second]));
                } else {
                    size_t leaf = dataEntries + peResourceDataEntrySize * entryIndex++;
                    const ResourceItem& item = items[entry.second];
                    write32(slot + 4, static_cast<uint32_t>(leaf));
                    // The data's address as loaded, not its offset in the file. Example: with the
                    // section at 0x5000 and the data at 0x1A8, it is 0x51A8.
                    write32(&section[leaf + PeResourceDataAddressField],
                            sectionAddress + static_cast<uint32_t>(dataOffsets[entry.second]));
                    write32(&section[leaf + PeResourceDataSizeField], static_cast<uint32_t>(item.data.size()));
                    write32(&section[leaf + PeResourceCodePageField], item.codePage);
                    // Empty data is skipped, so no copy is made from an empty vector's data
                    // pointer.
                    if (!item.data.empty())
                        memcpy(&section[dataOffsets[entry.second]], item.data.data(), item.data.size());
                }
                slot += peResourceEntrySize;
            }
        }
        for (const auto& name : nameOffsets) {
            write16(&section[name.second], static_cast<uint32_t>(name.first.size()));
            for (size_t unit = 0; unit < name.first.size(); ++unit)
                write16(&section[name.second + 2 + 2 * unit], name.first[unit]);
        }
        return section;
    }

    static size_t findName(const std::vector<std::pair<std::u16string, size_t>>& names, const std::u16string& name)
    {
        for (const auto& entry : names) {
            if (entry.first == name)
                return entry.second;
        }
        return SIZE_MAX;
    }

    const std::vector<ResourceItem>& items;
    std::vector<Directory> directories;
};

} // namespace

// Named keys sort before numbered ones. Names compare by their upper-cased units, so "icon" and
// "ICON" are neither less than the other, although == tells them apart.
bool operator<(const ResourceKey& first, const ResourceKey& second)
{
    if (first.named != second.named)
        return first.named;
    return first.named ? upperCase(first.name) < upperCase(second.name) : first.id < second.id;
}

bool operator==(const ResourceKey& first, const ResourceKey& second)
{
    return first.named == second.named && (first.named ? first.name == second.name : first.id == second.id);
}

// An image without a resource directory is no error and yields an empty list. On a failure,
// 'items' may keep the leaves read before the problem.
bool readResources(const uint8_t* bytes, size_t size, std::vector<ResourceItem>& items, std::string& reason)
{
    items.clear();
    PeImage layout;
    if (!readLayout(bytes, size, layout, reason))
        return false;
    PeResourceTree tree;
    if (!tree.open(layout, bytes, size)) {
        if (!tree.present())
            return true;
        reason = "the resource directory lies outside the file's sections";
        return false;
    }
    ResourceItem path;
    return TreeReader(bytes, size, tree).read(0, 0, path, items, reason);
}

// Writes the items as a new section at the file's end rather than over the old one, so no other
// section moves. The old section keeps its bytes, and the resource directory entry is pointed at
// the new one. The checks before the header is written leave 'image' as it was; the final
// read-back runs after it has changed.
bool appendResourceSection(std::vector<uint8_t>& image, const std::vector<ResourceItem>& items, std::string& reason)
{
    PeImage layout;
    if (!readLayout(image.data(), image.size(), layout, reason))
        return false;
    if (layout.directoryCount() <= PeResourceDirectory) {
        reason = "its headers have no resource directory";
        return false;
    }
    // A signature covers the headers and would no longer match; it lies at the file's end,
    // where the new section goes.
    if (layout.directoryAddress(PeCertificateDirectory) != 0) {
        reason = "it is signed; use an unsigned launcher";
        return false;
    }
    uint8_t* optional = image.data() + layout.optionalHeaderOffset();
    uint32_t sectionAlignment = layout.optionalField32(PeSectionAlignmentField);
    uint32_t fileAlignment = layout.optionalField32(PeFileAlignmentField);
    // Starts at the headers' size and is then lowered to the first file offset a section's raw
    // data uses, which bounds the room left for another section header.
    size_t headersEnd = layout.optionalField32(PeHeadersSizeField);
    // The format's own bounds: powers of two, the file's from 512 bytes to 64 KiB.
    auto powerOfTwo = [](uint32_t value) { return value != 0 && (value & (value - 1)) == 0; };
    if (!powerOfTwo(fileAlignment) || fileAlignment < 512 || fileAlignment > 0x10000 || !powerOfTwo(sectionAlignment) ||
        sectionAlignment < fileAlignment) {
        reason = "its headers give alignments outside the format's bounds";
        return false;
    }
    // The new header's slot follows right after the last section header.
    size_t newHeader = layout.sectionTableOffset() + layout.sectionCount() * peSectionHeaderSize;
    uint64_t nextAddress = 0;
    const uint8_t* oldResources = nullptr;
    uint32_t oldAddress = layout.directoryAddress(PeResourceDirectory);
    for (size_t index = 0; index < layout.sectionCount(); ++index) {
        PeSection section = layout.section(index);
        uint32_t extent = std::max(section.extent, section.rawSize);
        if (section.rawSize != 0)
            headersEnd = std::min<size_t>(headersEnd, section.rawOffset);
        // Example: a section at 0x3000 whose extent is 0x1234, with 0x1000 alignment, ends at
        // 0x4234, so the next section can start at 0x5000.
        nextAddress = std::max<uint64_t>(nextAddress, alignUp(uint64_t{section.address} + extent, sectionAlignment));
        // Unsigned subtraction. The section containing the old directory's address is found, and
        // when several contain it, the last one wins.
        if (oldAddress >= section.address && oldAddress - section.address < extent)
            oldResources = image.data() + layout.sectionTableOffset() + index * peSectionHeaderSize;
    }
    // The 40-byte header must fit both before the first section's data and inside the file. The
    // section count is 16-bit and is about to grow by one.
    if (newHeader + peSectionHeaderSize > headersEnd || newHeader + peSectionHeaderSize > image.size() ||
        layout.sectionCount() >= 0xFFFF) {
        reason = "its headers have no room for another section";
        return false;
    }
    // Written at its final address, so the leaves already hold the data addresses it will have
    // when loaded.
    std::vector<uint8_t> section = TreeWriter(items).write(static_cast<uint32_t>(nextAddress));
    if (nextAddress + alignUp(section.size(), sectionAlignment) > 0xFFFFFFFFu) {
        reason = "its sections leave no address room for another";
        return false;
    }
    // Example: a file of 0x3A10 bytes with 0x200 alignment gets the section at 0x3C00.
    size_t rawOffset = static_cast<size_t>(alignUp(image.size(), fileAlignment));
    size_t rawSize = static_cast<size_t>(alignUp(section.size(), fileAlignment));
    uint8_t* header = image.data() + newHeader;
    // Zeroing first pads the 5-byte name to its 8 bytes and clears the relocation and line-number
    // fields.
    memset(header, 0, peSectionHeaderSize);
    memcpy(header, ".rsrc", 5);
    // These fields are, in order, the virtual size (unpadded), the address, the padded raw size
    // and the raw offset.
    write32(header + 8, static_cast<uint32_t>(section.size()));
    write32(header + 12, static_cast<uint32_t>(nextAddress));
    write32(header + 16, static_cast<uint32_t>(rawSize));
    write32(header + 20, static_cast<uint32_t>(rawOffset));
    // Initialised, readable data, as the linker marks a resource section.
    write32(header + 36, oldResources != nullptr ? read32(oldResources + 36) : 0x40000040u);
    // The old section keeps its bytes under another name, so that a reader going by names
    // finds the one in use.
    if (oldResources != nullptr)
        memcpy(image.data() + (oldResources - image.data()), ".rsrc~\0\0", 8);
    // The section count lives in the file header, after the signature.
    write16(image.data() + layout.signatureOffset() + PeSectionCountField,
            static_cast<uint32_t>(layout.sectionCount() + 1));
    // The initialised-data total grows by the padded raw size.
    write32(optional + PeInitializedDataField,
            read32(optional + PeInitializedDataField) + static_cast<uint32_t>(rawSize));
    // The image size is the end of the new section, rounded up to the section alignment.
    write32(optional + PeImageSizeField,
            static_cast<uint32_t>(alignUp(nextAddress + section.size(), sectionAlignment)));
    uint8_t* resourceEntry = image.data() + layout.directoryEntryOffset(PeResourceDirectory);
    write32(resourceEntry, static_cast<uint32_t>(nextAddress));
    write32(resourceEntry + 4, static_cast<uint32_t>(section.size()));
    // The first resize fills the gap up to the aligned offset with zeros, and the last pads the
    // data to its raw size.
    image.resize(rawOffset, 0);
    image.insert(image.end(), section.begin(), section.end());
    image.resize(rawOffset + rawSize, 0);
    // Headers of unusual shape (overlapping sections, say) could hide the new section from a
    // reader; what is written must read back.
    std::vector<ResourceItem> written;
    std::string problem;
    // Only the number of items is compared, which shows that the new directory is the one a reader
    // finds.
    if (!readResources(image.data(), image.size(), written, problem) || written.size() != items.size()) {
        reason = "its section layout does not let the new resource section be found";
        return false;
    }
    return true;
}
