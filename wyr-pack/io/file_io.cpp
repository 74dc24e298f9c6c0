// Whole-file reads and the output file that appears at its name only once it is complete.
// SPDX-License-Identifier: Apache-2.0
#include "wyr-pack/io/file_io.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <system_error>

#include "platform/codepage.h"

namespace {

using NativeChar = std::filesystem::path::value_type;

} // namespace

// Where paths hold bytes the name passes unchanged; otherwise it is widened from the ANSI code
// page with a sizing call, then a filling one, and an empty name gives an empty path.
std::filesystem::path nativePath(const std::string& name)
{
    if constexpr (sizeof(NativeChar) == 1) {
        return std::filesystem::path(name);
    } else {
        std::basic_string<NativeChar> wide;
        int32_t count = static_cast<int32_t>(name.size());
        int32_t needed = count > 0 ? convertAnsiToWide(name.data(), count, nullptr, 0) : 0;
        if (needed > 0) {
            std::vector<uint16_t> units(static_cast<size_t>(needed));
            int32_t written = convertAnsiToWide(name.data(), count, units.data(), needed);
            // A failed second conversion (written 0 or less) gives an empty path rather than one
            // of zero units.
            wide.assign(units.begin(), units.begin() + (written > 0 ? written : 0));
        }
        return std::filesystem::path(wide);
    }
}

// The reverse of nativePath; a name with no ANSI form, or an empty one, gives an empty string.
std::string narrowName(const std::filesystem::path& path)
{
    if constexpr (sizeof(NativeChar) == 1) {
        return std::string(path.native().begin(), path.native().end());
    } else {
        std::vector<uint16_t> units(path.native().begin(), path.native().end());
        int32_t count = static_cast<int32_t>(units.size());
        int32_t needed = count > 0 ? convertWideToAnsi(units.data(), count, nullptr, 0) : 0;
        if (needed <= 0)
            return std::string();
        std::string text(static_cast<size_t>(needed), '\0');
        int32_t written = convertWideToAnsi(units.data(), count, &text[0], needed);
        text.resize(written > 0 ? static_cast<size_t>(written) : 0);
        return text;
    }
}

// Opens, sizes and reads the whole file in one read; on any failure 'bytes' is left empty.
bool readFileBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& reason)
{
    bytes.clear();
    InputFile file;
    if (!file.open(path, reason))
        return false;
    bytes.resize(static_cast<size_t>(file.size()));
    if (!file.read(0, bytes.size(), bytes.data())) {
        bytes.clear();
        reason = file.readProblem();
        return false;
    }
    return true;
}

bool sameFile(const std::string& first, const std::string& second)
{
    std::error_code error;
    // An error, such as either name not existing, counts as two different files.
    return std::filesystem::equivalent(nativePath(first), nativePath(second), error) && !error;
}

bool mayReplace(const std::string& target, std::string& reason)
{
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::status(nativePath(target), error);
    // A missing target, one whose status cannot be read, or one that is not a regular file is not
    // refused here.
    if (error || !std::filesystem::is_regular_file(status))
        return true;
    using std::filesystem::perms;
    // All three write bits clear means nobody may write it.
    if ((status.permissions() & (perms::owner_write | perms::group_write | perms::others_write)) == perms::none) {
        reason = "exists and is read-only; remove it or make it writable first";
        return false;
    }
    // Only EACCES refuses; any other error from access lets the replacement go ahead.
    if (access(target.c_str(), W_OK) != 0 && errno == EACCES) {
        reason = "exists and is not writable by you; remove it or make it writable first";
        return false;
    }
    return true;
}

InputFile::~InputFile()
{
    if (stream != nullptr)
        fclose(stream);
}

// Resets stream and length first, so a failed open leaves the object closed with size 0.
bool InputFile::open(const std::string& path, std::string& reason)
{
    if (stream != nullptr)
        fclose(stream);
    stream = nullptr;
    length = 0;
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::status(nativePath(path), error);
    // A status that cannot be read counts as no such file.
    if (!std::filesystem::exists(status)) {
        reason = "no such file";
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        reason = "not a regular file";
        return false;
    }
    stream = fopen(path.c_str(), "rb");
    // The size comes from seeking to the end; each read later seeks back to its own offset.
    if (stream == nullptr || fseeko(stream, 0, SEEK_END) != 0) {
        reason = strerror(errno);
        return false;
    }
    off_t end = ftello(stream);
    if (end < 0) {
        reason = strerror(errno);
        return false;
    }
    length = static_cast<uint64_t>(end);
    return true;
}

bool InputFile::read(uint64_t offset, size_t count, uint8_t* out)
{
    if (stream == nullptr) {
        lastReadProblem = "the file is not open";
        return false;
    }
    // With length 10, offset 8 and count 4, 4 > 2 refuses the read with "byte 12 lies past its end
    // at 10".
    if (offset > length || count > length - offset) {
        lastReadProblem = "byte " + std::to_string(offset + count) + " lies past its end at " + std::to_string(length);
        return false;
    }
    // A zero-length read within bounds succeeds without touching the stream or 'out'.
    if (count == 0)
        return true;
    // Cleared so that a short read below can tell an error with its own errno from an end of file.
    errno = 0;
    if (fseeko(stream, static_cast<off_t>(offset), SEEK_SET) != 0) {
        lastReadProblem = strerror(errno);
        return false;
    }
    size_t got = fread(out, 1, count, stream);
    if (got == count)
        return true;
    // A short read without an error is a file that shrank since it was opened.
    lastReadProblem = ferror(stream) && errno != 0
                          ? std::string(strerror(errno))
                          : "it ends at byte " + std::to_string(offset + got) + ", shorter than the " +
                                std::to_string(length) + " bytes it had when opened";
    return false;
}

// An uncommitted file is closed and its temporary removed.
OutputFile::~OutputFile() { discard(); }

void OutputFile::discard()
{
    if (stream != nullptr)
        fclose(stream);
    stream = nullptr;
    // After commit 'temporary' is empty, so a committed file is never removed.
    if (!temporary.empty()) {
        std::error_code error;
        std::filesystem::remove(nativePath(temporary), error);
    }
    temporary.clear();
}

bool OutputFile::create(const std::string& name, std::string& reason)
{
    // Drops any earlier uncommitted temporary before making a new one.
    discard();
    target = name;
    std::error_code error;
    if (std::filesystem::is_directory(nativePath(target), error)) {
        reason = "it is a folder";
        return false;
    }
    // A short name of its own in the target's folder: one derived from the target's name would
    // pass the file system's limit for names near it.
    std::filesystem::path folder = nativePath(target).parent_path();
    std::random_device random;
    // Up to 16 random eight-hex-digit names are tried; only a name that exists moves on to the
    // next try, and any other error stops at once.
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[16];
        snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
        std::string candidate = narrowName(folder / nativePath(std::string(".wyr-pack-") + suffix + ".tmp"));
        // Exclusive, so that a file someone else made under that name is never written through.
        int descriptor =
            open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | WYR_PACK_BINARY_OPEN, S_IREAD | S_IWRITE);
        if (descriptor < 0 && errno == EEXIST)
            continue;
        if (descriptor < 0) {
            reason = strerror(errno);
            return false;
        }
        temporary = candidate;
        // On success the stream owns the descriptor, and fclose closes both.
        stream = fdopen(descriptor, "wb");
        if (stream == nullptr) {
            reason = strerror(errno);
            // Closed directly because no stream took it; discard then removes the file already
            // created.
            close(descriptor);
            discard();
            return false;
        }
        return true;
    }
    reason = "no free temporary name beside it";
    return false;
}

bool OutputFile::write(const uint8_t* bytes, size_t count, std::string& reason)
{
    // Nothing to write may come as no buffer at all, which fwrite must not be handed.
    if (stream != nullptr && count == 0)
        return true;
    // No open stream, or fewer bytes written than asked, fails the call.
    if (stream == nullptr || fwrite(bytes, 1, count, stream) != count) {
        reason = strerror(errno);
        return false;
    }
    return true;
}

bool OutputFile::patch(uint64_t offset, const uint8_t* bytes, size_t count, std::string& reason)
{
    // Seeks to 'offset', overwrites, then seeks back to the end so that later write calls append
    // after everything written.
    if (stream == nullptr || fseeko(stream, static_cast<off_t>(offset), SEEK_SET) != 0 ||
        fwrite(bytes, 1, count, stream) != count || fseeko(stream, 0, SEEK_END) != 0) {
        reason = strerror(errno);
        return false;
    }
    return true;
}

bool OutputFile::commit(std::filesystem::perms permissions, std::string& reason)
{
    if (stream == nullptr) {
        reason = "not open";
        return false;
    }
    // Every byte must have reached the file before its name is taken: a write error that the
    // buffer still hides would otherwise leave a short executable at the target.
    bool flushed = fflush(stream) == 0 && !ferror(stream);
    // Saved before fclose can change errno, so a flush failure reports its own cause.
    int flushError = errno;
    int closed = fclose(stream);
    stream = nullptr;
    if (!flushed || closed != 0) {
        reason = strerror(flushed ? errno : flushError);
        return false;
    }
    std::error_code error;
    // Permissions are set on the temporary before the rename, so the target never appears with
    // other ones.
    std::filesystem::permissions(nativePath(temporary), permissions, error);
    if (error) {
        reason = error.message();
        return false;
    }
    // The rename puts the complete file at the target's name in one step, replacing an existing
    // file there.
    std::filesystem::rename(nativePath(temporary), nativePath(target), error);
    if (error) {
        reason = error.message();
        return false;
    }
    // Cleared only after the rename succeeds, so any failure before it leaves discard to remove
    // the temporary.
    temporary.clear();
    return true;
}
