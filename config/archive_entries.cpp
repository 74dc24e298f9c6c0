// Finds entries of the appended archive and attributes of its manifest, without unpacking anything.
// SPDX-License-Identifier: Apache-2.0
#include "config/archive_entries.h"

#include <stdint.h>
#include <string.h>

#include "config/launch_config.h"
#include "formats/zip_layout.h"

const char* const manifestEntryName = "META-INF/MANIFEST.MF";

ArchiveEntry findArchiveEntry(const unsigned char* bytes, size_t size, const char* name)
{
    ArchiveEntry found;
    size_t end = 0;
    size_t commentEnd = 0;
    if (!findEndRecord(bytes, size, end, commentEnd))
        return found;
    ZipEndRecord endRecord = readZipEndRecord(bytes + end);
    uint64_t directoryStart = 0;
    // The offsets count from the archive's first byte, which comes after the launcher.
    uint64_t archiveStart = 0;
    if (!locateZipDirectory(end, endRecord.directorySize, endRecord.directoryOffset, directoryStart, archiveStart))
        return found;
    size_t nameLength = strlen(name);
    ZipCentralRecord record;
    for (size_t at = static_cast<size_t>(directoryStart);
         readZipCentralRecord(bytes, end, at, record) == ZipRecordRead::whole; at += record.recordSize) {
        if (record.nameLength != nameLength || memcmp(record.name, name, nameLength) != 0)
            continue;
        uint64_t local = archiveStart + record.localOffset;
        ZipLocalHeader header;
        if (local + zipLocalHeaderSize > end || !readZipLocalHeader(bytes + static_cast<size_t>(local), header))
            return found;
        uint64_t data = local + header.dataStart;
        uint64_t length = record.compressedSize;
        if (data + length > end)
            return found;
        found.state = record.method == zipMethodStored ? ArchiveEntry::stored : ArchiveEntry::compressed;
        found.data = bytes + static_cast<size_t>(data);
        found.size = static_cast<size_t>(length);
        return found;
    }
    return found;
}

bool findManifestAttribute(const char* text, size_t size, const char* name, TextBuffer& value)
{
    size_t nameLength = strlen(name);
    bool matched = false;
    size_t position = 0;
    while (position < size) {
        size_t lineEnd = position;
        while (lineEnd < size && text[lineEnd] != '\r' && text[lineEnd] != '\n')
            ++lineEnd;
        const char* line = text + position;
        size_t length = lineEnd - position;
        // A line ends in CR LF, LF or CR.
        position = lineEnd + (lineEnd + 1 < size && text[lineEnd] == '\r' && text[lineEnd + 1] == '\n' ? 2 : 1);
        // The main section ends at the first empty line.
        if (length == 0)
            break;
        if (line[0] == ' ') {
            if (matched && !value.Append(line + 1, static_cast<int32_t>(length - 1)))
                return false;
            continue;
        }
        if (matched)
            return true;
        if (length > nameLength && line[nameLength] == ':' &&
            startsWithIgnoringCase(line, name, static_cast<int32_t>(nameLength))) {
            size_t start = nameLength + 1;
            while (start < length && line[start] == ' ')
                ++start;
            value.Truncate(0);
            if (!value.Append(line + start, static_cast<int32_t>(length - start)))
                return false;
            matched = true;
        }
    }
    return matched;
}
