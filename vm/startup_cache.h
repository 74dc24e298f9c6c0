// The start-up cache: a class-data archive per executable and runtime, made after one run, mapped on the next.
#pragma once

#include <stdint.h>

#include "platform/cache_folder.h"
#include "text/text_buffer.h"

class JvmHost;

// The archive's file name: its start depends on the executable's path and the runtime's only, the
// rest also on what changes when either is replaced (sizes, write times, the Java version), and
// on 'runShape', a digest of the class path, its jars and the options that decide whether an
// archive fits a run.
TextBuffer archiveFileName(const TextBuffer& exePath, const FileStamp& exeStamp, const TextBuffer& runtimePath,
                           const FileStamp& runtimeStamp, const TextBuffer& version, uint64_t runShape);
// The length of the part of archiveFileName shared by every archive of that executable and runtime.
extern const int32_t archiveFamilyLength;

// A finished archive carries a write time derived from its size; a file changed since (truncated,
// overwritten, half copied) no longer matches and is not mapped.
int64_t sealedWriteTime(int64_t size);
bool isSealed(const FileStamp& stamp);

// When the settings ask for the cache (startup_cache auto) and the user's options leave class
// data alone, puts the cache's options before the others for the runtime library at 'jvmPath':
// the archive's when it is there, else those that list the classes this run loads, with the
// helper that will build the archive from them started.
void addStartupCacheOptions(JvmHost& host, const char* jvmPath);

// The command line word of the cache's helper process, never shown to users.
extern const char startupCacheCommand[];

// Runs the helper when 'args' (the words after the program's name) are the ones
// addStartupCacheOptions gave it and name a request it left in the user's cache folder; its exit
// status goes into 'status'. False for anything else, which is then an ordinary command line.
bool runStartupCacheHelper(int count, char** args, int& status);
