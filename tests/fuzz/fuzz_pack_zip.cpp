// Fuzzes the packager's readers of untrusted files: the ZIP listing, its entries, its rewrite, the launcher image and its resources.
// SPDX-License-Identifier: Apache-2.0
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "wyr-pack/image/icon_group.h"
#include "wyr-pack/image/resource_tree.h"
#include "wyr-pack/image/stub_strings.h"
#include "wyr-pack/image/version_record.h"
#include "wyr-pack/zip/inflate.h"
#include "wyr-pack/zip/zip_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZipListing listing;
    std::string detail;
    // Raw DEFLATE data never unpacks past its limit.
    std::vector<uint8_t> unpacked;
    if (inflateRaw(data, size, 1 << 16, unpacked) != InflateResult::tooLarge && unpacked.size() > (1 << 16))
        abort();
    if (readZipListing(data, size, listing, detail) == ZipProblem::none) {
        MemorySource source(data, size);
        for (const ZipEntry& entry : listing.entries) {
            if (readEntryData(source, entry, 1 << 16, unpacked, detail) == ZipProblem::none &&
                unpacked.size() != entry.uncompressedSize)
                abort();
        }
        // Whatever the reader accepts, the writer must turn into an archive that reads back
        // with the same entries in the same order.
        ZipWriter writer;
        for (const ZipEntry& entry : listing.entries)
            writer.addCopied(0, listing.directory.data(), entry);
        writer.addStored("added/entry.class", data, size < 64 ? size : 64);
        std::vector<uint8_t> archive, tail;
        std::string reason;
        if (writer.finish("mainclass Fuzz\r\n", tail, reason)) {
            for (const ZipPiece& piece : writer.pieces()) {
                const uint8_t* from = piece.source == ZipWriter::storedSource ? writer.storedRecords().data() : data;
                archive.insert(archive.end(), from + piece.offset, from + piece.offset + piece.size);
            }
            archive.insert(archive.end(), tail.begin(), tail.end());
            ZipListing again;
            if (readZipListing(archive.data(), archive.size(), again, detail) != ZipProblem::none ||
                again.entries.size() != listing.entries.size() + 1)
                abort();
            for (size_t index = 0; index < listing.entries.size(); ++index) {
                if (again.entries[index].name != listing.entries[index].name)
                    abort();
            }
        }
    }
    // Resources that read are written as a section of their own and read back the same; a
    // version record that reads is written and read back with the same texts.
    std::vector<ResourceItem> items;
    std::string problem;
    if (readResources(data, size, items, problem)) {
        describeIconGroup(items);
        std::vector<uint8_t> image(data, data + size);
        std::vector<ResourceItem> again;
        if (appendResourceSection(image, items, problem) &&
            (!readResources(image.data(), image.size(), again, problem) || again.size() != items.size()))
            abort();
        for (const ResourceItem& item : items) {
            VersionRecord record, reread;
            std::vector<uint8_t> written;
            if (readVersionRecord(item.data, record, problem) && writeVersionRecord(record, written, problem) &&
                (!readVersionRecord(written, reread, problem) || reread.texts != record.texts))
                abort();
        }
    }
    LauncherImage image;
    std::string reason;
    if (findServiceBlocks(data, size, image, reason)) {
        for (const ServiceBlock& block : image.serviceBlocks) {
            std::vector<std::u16string> texts;
            if (block.offset + 2 * serviceBlockUnits > size)
                abort();
            readStringBlock(data + block.offset, serviceBlockUnits, texts);
        }
    }
    return 0;
}
