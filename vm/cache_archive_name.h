// The start-up cache's contract between the run and its helper process: names, seal, companion files, the request.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stdint.h>

#include "platform/cache_folder.h"
#include "platform/files.h"
#include "text/text_buffer.h"

// The digest that archiveFileName takes as 'runShape': the class path, its jars and the options
// that decide whether an archive fits a run, in the order they are added.
class RunShapeDigest {
public:
    RunShapeDigest();
    // The length goes in with the text, which keeps "ab" then "c" apart from "a" then "bc".
    void addText(const TextBuffer& text);
    void addStamp(const FileStamp& stamp);
    uint64_t value() const { return hash; }

private:
    uint64_t hash;
};

// The archive's file name, "FAMILY-BUILDSHAPE.jsa": FAMILY depends on the executable's path and the
// runtime's only, BUILD also on what changes when either is replaced (sizes, write times, the Java
// version), SHAPE also on 'runShape'.
TextBuffer archiveFileName(const TextBuffer& exePath, const FileStamp& exeStamp, const TextBuffer& runtimePath,
                           const FileStamp& runtimeStamp, const TextBuffer& version, uint64_t runShape);
// The length of the part of archiveFileName shared by every archive of that executable and runtime.
extern const int32_t archiveFamilyLength;
// The length of the part shared by every archive of the executable and runtime as they are now,
// whatever their class paths and options.
extern const int32_t archiveBuildLength;

// A finished archive carries a write time derived from its size; a file changed since (truncated,
// overwritten, half copied) no longer matches and is not mapped.
int64_t sealedWriteTime(int64_t size);
bool isSealed(const FileStamp& stamp);

// The files of one archive A, each named after it so that they go with it:
//   A.N.classes  the class list that the run of process N has its runtime write;
//   A.N.request  what that run asks of its helper: the runtime library, the class path, the options;
//   A.lock       held by the one helper that builds A;
//   A.N.list     the class list as helper N hands it to the runtime, whole lines only;
//   A.N.tmp      the archive being written by helper N's runtime;
//   A.failed     a build of A failed: none is tried again for a day.
// Numbers of processes keep every file that is written to one writer's own; 0 leaves it out.
TextBuffer companionPath(const TextBuffer& archive, uint32_t process, const char* ending);
// True for a name that ends as one of the files a run or helper works with (all but A.failed).
bool hasTemporaryEnding(const TextBuffer& name);
bool isLockName(const TextBuffer& name);

// A process number in decimal at 'text' (at most ten digits, 1 to 4294967295), as the files'
// names and the helper's command line carry it; 'rest' is what follows. False when there is none.
bool readProcessNumber(const char* text, uint32_t& number, const char*& rest);

// The name of a request, "<16 hex>-<16 hex>.jsa.<process>.request" as archiveFileName and
// companionPath make it, into the archive's name (appended to 'archiveName') and the number of
// the process that left it; false for any other name.
bool parseRequestName(const char* name, TextBuffer& archiveName, uint32_t& program);

// The request's text: a line each for the runtime library, the class path and each option that
// shapes the archive, appended to the empty 'content'. False when a value holds a line break (it
// would make another line of it) or the text does not fit in memory.
bool writeRequestText(TextBuffer& content, const char* library, const TextBuffer& classPath, const TextList& options);
// Reads a request's text back, whole lines only, into empty 'library', 'classPath' and 'options';
// false when it is cut short, holds a zero byte, or names no library.
bool readRequestText(const char* text, int32_t length, TextBuffer& library, TextBuffer& classPath, TextList& options);

// The command line word of the cache's helper process, never shown to users.
extern const char startupCacheCommand[];
