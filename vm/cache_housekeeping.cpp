// The start-up cache's housekeeping: room for an archive, leftovers tidied, the build lock and the mark of a failed build.
// SPDX-License-Identifier: Apache-2.0
#include "vm/cache_housekeeping.h"

#include <string.h>
#include <time.h>

#include "platform/cache_folder.h"
#include "platform/files.h"
#include "platform/helper_process.h"
#include "vm/cache_archive_name.h"

namespace {

// An archive takes 10 to 25 MB, and the helper's runtime writes it whole before it can tell.
const int64_t requiredFreeSpace = 256LL * 1024 * 1024;
// A helper's temporary file this old belongs to one that ended without finishing; a failed
// build is tried again after as long.
const int64_t abandonedAfterSeconds = 24 * 60 * 60;
// A build takes seconds; a lock this old was left by a helper that did not finish.
const int64_t lockAbandonedAfterSeconds = 15 * 60;
// Archives of one executable and runtime as they are now, for runs with different class paths or
// options (a CLASSPATH that changes between runs): each is kept, up to this many in all.
const int32_t archivesKeptPerBuild = 4;

// Seconds since the file was last written; false when it is not there.
bool fileAge(const char* path, int64_t& seconds)
{
    FileStamp stamp;
    if (!readFileStamp(path, stamp))
        return false;
    seconds = static_cast<int64_t>(time(nullptr)) - stamp.modified;
    return true;
}

bool isFreshFile(const TextBuffer& path, int64_t maximumAge)
{
    int64_t age = 0;
    return fileAge(path.chars, age) && age < maximumAge;
}

} // namespace

bool isSealedArchive(const char* path)
{
    FileStamp stamp;
    return readFileStamp(path, stamp) && isPrivateFile(path) && isSealed(stamp);
}

namespace {

// How many archives other than 'archiveName' in 'folder' share its build.
int32_t countBuildSiblings(const TextBuffer& folder, const TextBuffer& archiveName)
{
    int32_t count = 0;
    FolderListing listing;
    TextBuffer name;
    bool isFolder = false;
    if (!listing.open(folder.chars))
        return 0;
    while (listing.next(name, isFolder)) {
        if (!isFolder && name.length == archiveName.length && strcmp(name.chars, archiveName.chars) != 0 &&
            strncmp(name.chars, archiveName.chars, static_cast<size_t>(archiveBuildLength)) == 0)
            ++count;
    }
    return count;
}

} // namespace

void tidyFamily(const TextBuffer& folder, const TextBuffer& archive, bool sameEdition, bool archiveBuilt)
{
    TextBuffer archiveName = archive.Mid(folder.length);
    int32_t prefix = sameEdition ? archiveName.length : archiveFamilyLength;
    // Past the limit the other class paths' archives go, and the next run of each makes its own again.
    bool keepSiblings = archiveBuilt && countBuildSiblings(folder, archiveName) < archivesKeptPerBuild;
    FolderListing listing;
    if (!listing.open(folder.chars))
        return;
    TextBuffer name;
    bool isFolder = false;
    while (listing.next(name, isFolder)) {
        if (isFolder || name.length < archiveName.length ||
            strncmp(name.chars, archiveName.chars, static_cast<size_t>(prefix)) != 0 ||
            strcmp(name.chars, archiveName.chars) == 0)
            continue;
        TextBuffer path = Concat(folder, name.CStr());
        int64_t age = 0;
        if (!fileAge(path.CStr(), age))
            continue;
        bool temporary = hasTemporaryEnding(name);
        // The same build's archives of other class paths, and their marks, stay.
        bool sibling = keepSiblings &&
                       strncmp(name.chars, archiveName.chars, static_cast<size_t>(archiveBuildLength)) == 0 &&
                       strncmp(name.chars, archiveName.chars, static_cast<size_t>(archiveName.length)) != 0;
        bool remove = archiveBuilt && !temporary && !sibling;
        if (isLockName(name)) {
            remove = age >= lockAbandonedAfterSeconds;
        } else if (temporary) {
            // ".N.ending" after the archive's name: N is the process that owns the file.
            const char* number = name.chars + archiveName.length;
            uint32_t process = 0;
            const char* rest = nullptr;
            bool owned = *number == '.' && readProcessNumber(number + 1, process, rest);
            ProcessWatch owner;
            remove = age >= abandonedAfterSeconds || (age >= 60 && owned && !owner.open(process));
        }
        if (remove)
            discardCacheFile(path.CStr());
    }
}

void discardCacheFile(const char* path)
{
    // What stays is tidyFamily's to remove, as the header says.
    static_cast<void>(removeFile(path));
}

const char* buildHeldBack(const TextBuffer& archive)
{
    if (isFreshFile(companionPath(archive, 0, ".lock"), lockAbandonedAfterSeconds))
        return "a helper is building it";
    TextBuffer failed = companionPath(archive, 0, ".failed");
    if (isPrivateFile(failed.CStr()) && isFreshFile(failed, abandonedAfterSeconds))
        return "its last build failed less than a day ago";
    return nullptr;
}

void markBuildFailed(const TextBuffer& archive)
{
    // Renewed, so that a build failing again a day later waits another day.
    TextBuffer failed = companionPath(archive, 0, ".failed");
    discardCacheFile(failed.CStr());
    // Without the mark the next run asks for a build again: one build more, no wrong result.
    static_cast<void>(createNewFile(failed.CStr()));
}

bool hasRoomForArchive(const char* folder) { return hasFreeSpace(folder, requiredFreeSpace); }

BuildLock::~BuildLock()
{
    if (held)
        discardCacheFile(path.CStr());
}

bool BuildLock::take(const TextBuffer& archive)
{
    path.Truncate(0);
    if (!path.Append(companionPath(archive, 0, ".lock")))
        return false;
    held = createNewFile(path.CStr());
    // Two helpers may both take over an abandoned lock; each writes files of its own all the same.
    if (!held && !isFreshFile(path, lockAbandonedAfterSeconds) && removeFile(path.CStr()))
        held = createNewFile(path.CStr());
    return held;
}
