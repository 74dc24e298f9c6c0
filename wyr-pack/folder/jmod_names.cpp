// The entry names of the jmods jlink links from, checked before it runs, since it writes some of them out as files.
// SPDX-License-Identifier: Apache-2.0
#include "wyr-pack/folder/jmod_names.h"

#include <string.h>

#include <algorithm>
#include <filesystem>

#include "wyr-pack/io/console_output.h"
#include "wyr-pack/io/file_io.h"
#include "wyr-pack/zip/zip_archive.h"

namespace {

namespace fs = std::filesystem;

// What the jmod format puts before its ZIP archive: "JM", then version 1.0.
const uint8_t jmodHeader[] = {'J', 'M', 1, 0};

bool isJmodFile(const fs::path& path)
{
    std::error_code error;
    return path.extension() == ".jmod" && fs::is_regular_file(path, error);
}

bool checkOneJmod(const fs::path& path, std::string& problem)
{
    std::string name = narrowName(path);
    InputFile file;
    std::string reason;
    uint8_t header[sizeof jmodHeader];
    if (!file.open(name, reason) || !file.read(0, sizeof header, header)) {
        problem = "cannot read the jmod " + inQuotes(name) + ": " + (reason.empty() ? file.readProblem() : reason);
        return false;
    }
    if (memcmp(header, jmodHeader, sizeof header) != 0) {
        problem = inQuotes(name) + " is not a jmod file: it does not start with a jmod header";
        return false;
    }
    ZipListing listing;
    if (readZipListing(file, listing, reason) != ZipProblem::none) {
        problem = "cannot read the jmod " + inQuotes(name) + ": " + reason;
        return false;
    }
    for (const ZipEntry& entry : listing.entries) {
        if (!isPlainJmodEntryName(entry.name)) {
            problem = "the jmod " + inQuotes(name) + " holds the entry " + inQuotes(entry.name) +
                      ", a name that could lead out of the runtime jlink writes; no runtime is linked from it";
            return false;
        }
    }
    return true;
}

} // namespace

bool isPlainJmodEntryName(const std::string& name)
{
    // A folder's entry ends in '/'; its name is the part before.
    size_t length = !name.empty() && name.back() == '/' ? name.size() - 1 : name.size();
    size_t start = 0;
    while (start <= length) {
        size_t end = std::min(name.find('/', start), length);
        if (end == start || name[end - 1] == '.' || name[end - 1] == ' ')
            return false;
        for (size_t at = start; at < end; ++at) {
            unsigned char c = static_cast<unsigned char>(name[at]);
            if (c < 0x20 || c == 0x7f || strchr("\\:*?\"<>|", c) != nullptr)
                return false;
        }
        start = end + 1;
    }
    return true;
}

bool checkJmodNames(const std::vector<std::string>& places, std::string& problem)
{
    for (const std::string& place : places) {
        fs::path path = nativePath(place);
        std::error_code error;
        std::vector<fs::path> jmods;
        if (fs::is_directory(path, error)) {
            for (fs::directory_iterator entry(path, error), end; !error && entry != end; entry.increment(error)) {
                if (isJmodFile(entry->path()))
                    jmods.push_back(entry->path());
            }
            if (error) {
                problem = "cannot list the jmods in " + inQuotes(place) + ": " + error.message();
                return false;
            }
        } else if (isJmodFile(path)) {
            jmods.push_back(path);
        }
        // In name order, so that of several bad jmods the same one is named each time.
        std::sort(jmods.begin(), jmods.end());
        for (const fs::path& jmod : jmods) {
            if (!checkOneJmod(jmod, problem))
                return false;
        }
    }
    return true;
}
