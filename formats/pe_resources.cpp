// Reads a PE file's resource tree in place, every offset checked against the file's bytes.
// SPDX-License-Identifier: Apache-2.0
#include "formats/pe_resources.h"

bool PeResourceTree::open(const PeImage& layout, const unsigned char* imageBytes, size_t imageSize)
{
    *this = PeResourceTree();
    // Only a pointer to 'layout' is kept: data() calls its fileOffset later, so the PeImage must
    // outlive the tree.
    image = &layout;
    bytes = imageBytes;
    size = imageSize;
    address = layout.directoryAddress(PeResourceDirectory);
    // The directory holds a memory address, so it is turned into a file offset through the
    // sections; the root's 16-byte header must lie in one section's file data, and 'base' is where
    // every tree offset counts from.
    return address != 0 && layout.fileOffset(address, peResourceDirectorySize, base);
}

PeDirectoryRead PeResourceTree::readDirectory(uint32_t directory, size_t& named, size_t& total) const
{
    size_t at = base + directory;
    if (!fitsWithin(at, peResourceDirectorySize, size))
        return PeDirectoryRead::headerOutside;
    named = readLittleEndian16(bytes + at + PeResourceNamedCountField);
    // Each count is a 16-bit field, so 'total' is at most 131070 and its 8-byte entries cannot
    // overflow the product below.
    total = named + readLittleEndian16(bytes + at + PeResourceIdCountField);
    // The result tells a header outside the file from entries running past it.
    if (!fitsWithin(at + peResourceDirectorySize, total * peResourceEntrySize, size))
        return PeDirectoryRead::entriesOutside;
    return PeDirectoryRead::whole;
}

PeResourceEntry PeResourceTree::entry(uint32_t directory, size_t index) const
{
    // Unchecked: 'directory' must have read whole and 'index' be below its total.
    const unsigned char* at = bytes + base + directory + peResourceDirectorySize + peResourceEntrySize * index;
    uint32_t key = readLittleEndian32(at);
    uint32_t target = readLittleEndian32(at + 4);
    PeResourceEntry found;
    // The high bit marks a name offset in the key and a subdirectory in the target; it is stripped
    // so both count from 'base'.
    found.named = (key & peResourceSubdirectoryFlag) != 0;
    found.key = key & ~peResourceSubdirectoryFlag;
    found.subdirectory = (target & peResourceSubdirectoryFlag) != 0;
    found.target = target & ~peResourceSubdirectoryFlag;
    return found;
}

bool PeResourceTree::name(uint32_t offset, size_t& start, size_t& units) const
{
    size_t at = base + offset;
    if (!fitsWithin(at, 2, size))
        return false;
    // A name is a 16-bit count of UTF-16 units followed by the units: a count of 5 needs 10 bytes
    // after the prefix.
    units = readLittleEndian16(bytes + at);
    start = at + 2;
    return fitsWithin(start, 2 * units, size);
}

bool PeResourceTree::data(uint32_t leaf, PeResourceData& found) const
{
    size_t at = base + leaf;
    if (!fitsWithin(at, peResourceDataEntrySize, size))
        return false;
    found.size = readLittleEndian32(bytes + at + PeResourceDataSizeField);
    found.codePage = readLittleEndian32(bytes + at + PeResourceCodePageField);
    // The data's place is a memory address, not a tree offset, so it goes through the image's
    // sections; size and code page are set even when this fails.
    return image->fileOffset(readLittleEndian32(bytes + at + PeResourceDataAddressField), found.size, found.offset);
}

void visitPeResources(const PeResourceTree& tree, uint32_t type, uint32_t name, bool anyName, PeResourceVisitor visit,
                      void* context)
{
    size_t named = 0, total = 0;
    // Three levels are walked: types at the root, then names, then languages.
    if (tree.readDirectory(0, named, total) != PeDirectoryRead::whole)
        return;
    // Starting at 'named' passes over the named entries, which the directory lists first.
    for (size_t typeIndex = named; typeIndex < total; ++typeIndex) {
        PeResourceEntry typeEntry = tree.entry(0, typeIndex);
        size_t namesNamed = 0, namesTotal = 0;
        if (typeEntry.named || typeEntry.key != type || !typeEntry.subdirectory ||
            tree.readDirectory(typeEntry.target, namesNamed, namesTotal) != PeDirectoryRead::whole)
            continue;
        for (size_t nameIndex = namesNamed; nameIndex < namesTotal; ++nameIndex) {
            PeResourceEntry nameEntry = tree.entry(typeEntry.target, nameIndex);
            size_t languagesNamed = 0, languagesTotal = 0;
            // With 'anyName' every numbered name is accepted; without it only the one whose id is
            // 'name'.
            if ((!anyName && (nameEntry.named || nameEntry.key != name)) || !nameEntry.subdirectory ||
                tree.readDirectory(nameEntry.target, languagesNamed, languagesTotal) != PeDirectoryRead::whole)
                continue;
            for (size_t languageIndex = languagesNamed; languageIndex < languagesTotal; ++languageIndex) {
                PeResourceEntry languageEntry = tree.entry(nameEntry.target, languageIndex);
                PeResourceData data;
                // A language entry that points at a further directory, or whose data falls
                // outside, is skipped; the language id is the key cut to 16 bits.
                if (!languageEntry.subdirectory && tree.data(languageEntry.target, data))
                    visit(context, static_cast<uint16_t>(languageEntry.key), data);
            }
            // Stops after the first name whose language directory read whole, even if it handed
            // 'visit' nothing.
            if (anyName)
                return;
        }
    }
}
