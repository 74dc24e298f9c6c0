// The start-up cache's housekeeping: room for an archive, leftovers tidied, the build lock and the mark of a failed build.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "text/text_buffer.h"

// True for an archive that is the user's own and still carries its seal.
bool isSealedArchive(const char* path);

// Tidies the archive's family in 'folder': removes the files that runs and helpers left behind
// (those of processes that ended without taking them, killed or holding their list open, once not
// written for a minute, so that a helper still about to read a list it waited for keeps it; locks
// abandoned; anything temporary a day old), and once 'archiveBuilt' the family's other archives
// left from before a repackaging or a runtime update, and the mark of a failed build. Those of the
// same build made for other class paths or options stay, up to four archives in all.
// 'sameEdition' limits it to the archive's own files.
void tidyFamily(const TextBuffer& folder, const TextBuffer& archive, bool sameEdition, bool archiveBuilt);

// Removes a file of the archive's family that is no longer wanted, when it can. One that stays
// (held open by a running program on Windows, or gone already) is no failure of the caller:
// tidyFamily removes what is left behind.
void discardCacheFile(const char* path);

// Why no build of the archive is to be asked for now: another run's helper is building it, or a
// build failed not long ago. Null when a build may be asked for.
const char* buildHeldBack(const TextBuffer& archive);
// Leaves the mark that keeps further runs from building the archive for a day.
void markBuildFailed(const TextBuffer& archive);

// True when the folder has room for an archive to be written.
bool hasRoomForArchive(const char* folder);

// Held by the one helper that builds an archive; released by its destructor.
class BuildLock {
public:
    BuildLock() = default;
    BuildLock(const BuildLock&) = delete;
    BuildLock& operator=(const BuildLock&) = delete;
    ~BuildLock();

    bool take(const TextBuffer& archive);

private:
    TextBuffer path;
    bool held = false;
};
