// An application folder written as one ZIP or gzip-compressed tar file: stable order, fixed times, Unix modes kept.
// SPDX-License-Identifier: Apache-2.0
#include "wyr-pack/folder/folder_archive.h"

#include <string.h>

#include <algorithm>
#include <vector>

#include "text/text_buffer.h"
#include "wyr-pack/io/byte_order.h"
#include "wyr-pack/zip/deflate.h"
#include "wyr-pack/zip/zip_archive.h"

namespace {

namespace fs = std::filesystem;

// Every tar entry's time: 1980-01-01 00:00 UTC, the time the ZIP records carry, so that the same
// folder makes the same bytes in either form.
const uint32_t fixedUnixTime = 315532800;
// Files are compressed and read in pieces of this size.
const size_t pieceSize = 1 << 20;
// Tar headers and file data take whole blocks of this many bytes. A file's data is padded with
// zeros up to the next multiple, and two zero blocks end the archive.
const size_t tarBlock = 512;

// One file or folder to store: the name it gets in the archive, where its bytes are read from, and
// the permission bits (0755 or 0644) that both writers put into their headers.
struct ArchiveEntry {
    // '/'-separated, below the top folder; folders end in '/'.
    std::string name;
    // Where a file's bytes are read from. For a folder it is only carried along, since no data is
    // written for folders.
    fs::path path;
    bool folder = false;
    // Permission bits only. The ZIP writer adds the file-type bits itself, and the tar writer
    // gives the type in its type flag.
    uint32_t mode = 0;
};

// Matching ignores letter case through startsWithIgnoringCase, so 'App.ZIP' ends with '.zip'. A
// text shorter than the suffix never matches.
bool endsWith(const std::string& text, const char* suffix)
{
    size_t length = strlen(suffix);
    return text.size() >= length &&
           startsWithIgnoringCase(text.c_str() + text.size() - length, suffix, static_cast<int32_t>(length));
}

// Collects the top folder and everything below it, then sorts the entries by name so the archive's
// order does not hang on the order the system lists files in. For example, a file bin/app under
// top 'myapp' becomes 'myapp/bin/app', and its folder becomes 'myapp/bin/'. Listing stops at the
// first entry that is neither a file nor a folder, and at the first listing error.
bool listEntries(const fs::path& folder, const std::string& top, std::vector<ArchiveEntry>& entries,
                 std::string& problem)
{
    // The top folder comes first as an entry of its own, so unpacking recreates it with mode 0755
    // even when nothing is below it.
    entries.push_back({top + "/", folder, true, 0755});
    std::error_code error;
    // The iterator reports errors through 'error' instead of throwing. The loop ends on the first
    // one, and the check after the loop turns it into the problem.
    for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        std::error_code kind;
        // A link counts as what it leads to, which a reader on any system can unpack.
        fs::file_status status = entry->status(kind);
        // lexically_relative drops the folder's own path and leaves only the part below it.
        std::string name = top + "/" + narrowName(entry->path().lexically_relative(folder));
        // Windows paths separate their parts with backslashes, but archive names use '/'
        // everywhere.
        std::replace(name.begin(), name.end(), '\\', '/');
        if (fs::is_directory(status)) {
            entries.push_back({name + "/", entry->path(), true, 0755});
        } else if (fs::is_regular_file(status)) {
            // Only the owner's execute bit decides: such a file is stored as 0755, and any other
            // file as 0644, whatever its other bits are.
            bool executable = (status.permissions() & fs::perms::owner_exec) != fs::perms::none;
            entries.push_back({name, entry->path(), false, executable ? 0755u : 0644u});
        } else {
            problem = "'" + narrowName(entry->path()) + "' is no file or folder";
            return false;
        }
    }
    if (error) {
        problem = "cannot list '" + narrowName(folder) + "': " + error.message();
        return false;
    }
    // Sorting by full name puts each folder before its contents, because 'a/' is a prefix of 'a/b'
    // and sorts first.
    std::sort(entries.begin(), entries.end(),
              [](const ArchiveEntry& left, const ArchiveEntry& right) { return left.name < right.name; });
    return true;
}

// Calls 'take' with each piece of the file, the last one flagged.
template <typename Take>
bool readPieces(const fs::path& path, Take take, std::string& problem)
{
    InputFile file;
    if (!file.open(narrowName(path), problem))
        return false;
    // The do-while gives 'take' one empty piece flagged as last even for an empty file, so the
    // deflate writer still gets its final call.
    std::vector<uint8_t> piece;
    uint64_t at = 0;
    do {
        // Each piece is at most pieceSize bytes. For example, a 2.5 MiB file gives pieces of 1
        // MiB, 1 MiB and 0.5 MiB, and only the third is flagged as last.
        size_t size = static_cast<size_t>(std::min<uint64_t>(pieceSize, file.size() - at));
        piece.resize(size);
        if (!file.read(at, size, piece.data())) {
            problem = file.readProblem();
            return false;
        }
        at += size;
        // When 'take' returns false, the read ends with whatever problem 'take' has set.
        if (!take(piece, at == file.size()))
            return false;
    } while (at < file.size());
    return true;
}

// Writes each entry's local header and data as it goes, and collects the central records in memory
// to write after the last entry, followed by the end record. Each file's whole compressed data is
// held in memory before its header is written, because the header carries the CRC and both sizes.
bool writeZip(const std::vector<ArchiveEntry>& entries, OutputFile& output, std::string& problem)
{
    std::vector<uint8_t> central;
    // The byte position of the next local header, which that entry's central record points back
    // to.
    uint64_t offset = 0;
    for (const ArchiveEntry& entry : entries) {
        std::vector<uint8_t> data;
        uint32_t crc = 0;
        uint64_t size = 0;
        // Folders have no data, so their CRC and sizes stay 0.
        if (!entry.folder) {
            DeflateWriter deflate;
            auto take = [&](const std::vector<uint8_t>& piece, bool last) {
                // The CRC covers the uncompressed bytes and is chained from one piece to the next.
                crc = zipCrc32(piece.data(), piece.size(), crc);
                size += piece.size();
                deflate.write(piece.data(), piece.size(), last, data);
                return true;
            };
            if (!readPieces(entry.path, take, problem)) {
                problem = "cannot read '" + narrowName(entry.path) + "': " + problem;
                return false;
            }
        }
        // Each of these values goes into a 32-bit field of the records, so anything larger cannot
        // be written without ZIP64.
        if (size > 0xFFFFFFFFu || data.size() > 0xFFFFFFFFu || offset > 0xFFFFFFFFu) {
            problem = "the folder passes the 4 GiB a ZIP without ZIP64 records holds";
            return false;
        }
        ZipRecord record;
        record.name = entry.name;
        // Made by Unix (3), so that readers take the mode from the upper half of the attributes.
        record.versionMadeBy = (3u << 8) | 20u;
        // 8 is deflate and 0 is stored, the method given to data-less folders.
        record.method = entry.folder ? 0 : 8;
        record.crc = crc;
        record.compressedSize = static_cast<uint32_t>(data.size());
        record.size = static_cast<uint32_t>(size);
        uint32_t type = entry.folder ? 0040000u : 0100000u;
        // For example, an executable file gets (0100000 | 0755) << 16 = 0x81ED0000. A folder gets
        // (0040000 | 0755) << 16 | 0x10 = 0x41ED0010, where the low 0x10 is the DOS folder flag.
        record.externalAttributes = ((type | entry.mode) << 16) | (entry.folder ? 0x10u : 0u);
        record.localOffset = static_cast<uint32_t>(offset);
        std::vector<uint8_t> local;
        appendLocalHeader(local, record);
        appendCentralRecord(central, record);
        if (!output.write(local, problem) || !output.write(data, problem))
            return false;
        offset += local.size() + data.size();
    }
    // The end record's entry count holds at most 65535, and the central directory must start below
    // 4 GiB.
    if (entries.size() > 0xFFFF || offset > 0xFFFFFFFFu) {
        problem = "the folder has more entries or bytes than a ZIP without ZIP64 records holds";
        return false;
    }
    std::vector<uint8_t> end;
    // The central directory starts at 'offset', right after the last entry's data, and the archive
    // has no comment.
    appendEndRecord(end, static_cast<uint32_t>(entries.size()), static_cast<uint32_t>(central.size()),
                    static_cast<uint32_t>(offset), "");
    return output.write(central, problem) && output.write(end, problem);
}

// The tar stream, compressed as it comes, with the gzip frame around it.
class GzipStream {
public:
    explicit GzipStream(OutputFile& target) : output(target) {}

    // Must come before any add, since the header has to open the file.
    bool start(std::string& problem)
    {
        // No name, no time, from an unknown system: the same folder makes the same bytes.
        static const uint8_t header[10] = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 255};
        return output.write(header, sizeof header, problem);
    }

    // Updates the CRC and length over the uncompressed bytes and buffers them. Once the buffer
    // reaches pieceSize it is deflated and written, so memory stays near one piece whatever the
    // archive's size.
    bool add(const uint8_t* bytes, size_t size, std::string& problem)
    {
        crc = zipCrc32(bytes, size, crc);
        length += size;
        buffer.insert(buffer.end(), bytes, bytes + size);
        return buffer.size() < pieceSize || flush(false, problem);
    }

    // Deflates whatever is still buffered as the final block, then writes the trailer through
    // append32: the CRC, then the length cut to 32 bits as gzip stores it.
    bool finish(std::string& problem)
    {
        if (!flush(true, problem))
            return false;
        std::vector<uint8_t> trailer;
        append32(trailer, crc);
        append32(trailer, static_cast<uint32_t>(length));
        return output.write(trailer, problem);
    }

private:
    // All flushes go through one DeflateWriter, which keeps its state between calls, so the pieces
    // form a single deflate stream that 'last' closes.
    bool flush(bool last, std::string& problem)
    {
        std::vector<uint8_t> compressed;
        deflate.write(buffer.data(), buffer.size(), last, compressed);
        buffer.clear();
        return output.write(compressed, problem);
    }

    OutputFile& output;
    DeflateWriter deflate;
    std::vector<uint8_t> buffer;
    uint32_t crc = 0;
    // Total uncompressed bytes, for the trailer.
    uint64_t length = 0;
};

// Writes the value as zero-padded octal digits, most significant first, in all but the field's
// last byte, and a NUL in that last byte. For example, width 8 and value 0755 give '0000755' and
// then NUL.
void putOctal(uint8_t* field, size_t width, uint64_t value)
{
    // width - 1 digits and a NUL.
    for (size_t index = width - 1; index-- > 0;) {
        field[index] = static_cast<uint8_t>('0' + (value & 7));
        value >>= 3;
    }
    field[width - 1] = 0;
}

// A ustar header; a name past 100 bytes is split at a '/' into the 155-byte prefix and the name.
bool tarHeader(const ArchiveEntry& entry, uint64_t size, uint8_t (&header)[tarBlock], std::string& problem)
{
    // Fields that are not set below stay zero, such as the owner and group names and the link
    // name.
    memset(header, 0, sizeof header);
    std::string name = entry.name, prefix;
    if (name.size() > 100) {
        // Searches for the first '/' at or after size - 101, which leaves at most 100 bytes after
        // it for the name field. The split is refused when the prefix would pass 155 bytes or the
        // name part would be empty, as it would be for a folder's trailing '/'.
        size_t split = name.find('/', name.size() - 101);
        if (split == std::string::npos || split > 155 || split == name.size() - 1) {
            problem = "the name '" + entry.name + "' is too long for a tar entry";
            return false;
        }
        prefix = name.substr(0, split);
        name = name.substr(split + 1);
    }
    memcpy(header, name.data(), name.size());
    putOctal(header + 100, 8, entry.mode);
    // Owner and group ids are both 0.
    putOctal(header + 108, 8, 0);
    putOctal(header + 116, 8, 0);
    putOctal(header + 124, 12, size);
    putOctal(header + 136, 12, fixedUnixTime);
    // Type '5' marks a folder and '0' a regular file.
    header[156] = entry.folder ? '5' : '0';
    memcpy(header + 257, "ustar", 6);
    memcpy(header + 263, "00", 2);
    memcpy(header + 345, prefix.data(), prefix.size());
    // The checksum is the sum of all 512 bytes with its own eight bytes counted as spaces, so
    // those bytes are filled with spaces before summing.
    memset(header + 148, ' ', 8);
    uint32_t sum = 0;
    for (uint8_t byte : header)
        sum += byte;
    // The checksum takes six octal digits and a NUL, and a space follows in the eighth byte. The
    // largest possible sum, 512 × 255 = 130560, fits in six octal digits.
    putOctal(header + 148, 7, sum);
    header[155] = ' ';
    return true;
}

// Each entry becomes a header block, followed for files by their data padded to a whole block, all
// passed through one GzipStream. The size goes into the header before the file is read, and the
// read must give exactly that many bytes.
bool writeTarGzip(const std::vector<ArchiveEntry>& entries, OutputFile& output, std::string& problem)
{
    GzipStream stream(output);
    if (!stream.start(problem))
        return false;
    static const uint8_t zeros[tarBlock] = {};
    for (const ArchiveEntry& entry : entries) {
        std::error_code error;
        uint64_t size = entry.folder ? 0 : fs::file_size(entry.path, error);
        uint8_t header[tarBlock];
        if (error) {
            problem = "cannot read '" + narrowName(entry.path) + "': " + error.message();
            return false;
        }
        if (!tarHeader(entry, size, header, problem) || !stream.add(header, sizeof header, problem))
            return false;
        if (entry.folder)
            continue;
        uint64_t written = 0;
        auto take = [&](const std::vector<uint8_t>& piece, bool) {
            written += piece.size();
            return stream.add(piece.data(), piece.size(), problem);
        };
        // A file that grows or shrinks between file_size and the read would leave its header
        // wrong. The read itself then sets no problem, hence 'it changed'.
        if (!readPieces(entry.path, take, problem) || written != size) {
            problem = "cannot read '" + narrowName(entry.path) + "': " + (problem.empty() ? "it changed" : problem);
            return false;
        }
        // For example, a 1000-byte file gets (512 - 1000 % 512) % 512 = 24 zeros, ending at 1024.
        // A 1024-byte file gets none, since the outer % turns 512 into 0.
        if (!stream.add(zeros, (tarBlock - size % tarBlock) % tarBlock, problem))
            return false;
    }
    // Two zero blocks end the tar archive. finish then closes the deflate stream and writes the
    // gzip trailer.
    return stream.add(zeros, tarBlock, problem) && stream.add(zeros, tarBlock, problem) && stream.finish(problem);
}

} // namespace

// Only the end of the whole text counts, so the suffix must be on the path's last part.
FolderArchiveKind folderArchiveKind(const std::string& output)
{
    if (endsWith(output, ".zip"))
        return FolderArchiveKind::zip;
    if (endsWith(output, ".tar.gz") || endsWith(output, ".tgz"))
        return FolderArchiveKind::tarGzip;
    return FolderArchiveKind::none;
}

// Takes the last part of the path first, so 'out/App.tar.gz' gives 'App' and 'x/App.TGZ' gives
// 'App'. A name with none of the suffixes comes back whole.
std::string folderArchiveStem(const std::string& output)
{
    std::string name = narrowName(nativePath(output).filename());
    for (const char* suffix : {".zip", ".tar.gz", ".tgz"}) {
        if (endsWith(name, suffix))
            return name.substr(0, name.size() - strlen(suffix));
    }
    return name;
}

// The folder is listed in full before anything is written, so a listing failure leaves 'output'
// untouched. Any kind other than zip, none included, gives a tar.gz.
bool writeFolderArchive(const fs::path& folder, const std::string& top, FolderArchiveKind kind, OutputFile& output,
                        std::string& problem)
{
    std::vector<ArchiveEntry> entries;
    if (!listEntries(folder, top, entries, problem))
        return false;
    return kind == FolderArchiveKind::zip ? writeZip(entries, output, problem) : writeTarGzip(entries, output, problem);
}
