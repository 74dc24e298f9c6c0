// The class-data options: which a runtime of each version gets, which of the user's shape an archive or keep it out.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "discovery/runtime_release.h"
#include "text/text_buffer.h"

// The Java feature version of the runtime: 17 for "17.0.15", 8 for "1.8.0_412"; 0 when unknown.
int featureVersion(const RuntimeRelease& release);

// How this runtime can keep class data between runs.
enum class CacheMechanism {
    none,
    // A run lists the classes it loads (-XX:DumpLoadedClassList); a helper process writes a static
    // archive of them once the program's start-up is over or it has ended (-Xshare:dump); later runs map it
    // (-XX:SharedArchiveFile). HotSpot 11 and later.
    classListArchive,
};

CacheMechanism cacheMechanismFor(const RuntimeRelease& release);

// What a run on a runtime of 'feature' puts ahead of the user's options: with 'archiveReady' it
// maps the archive at 'file', else its runtime lists the classes it loads into 'file'. False when
// the runtime gets no cache or the options could not all be stored.
bool addRunCacheOptions(TextList& options, int feature, bool archiveReady, const TextBuffer& file);
// What the helper's runtime of 'feature' writes the archive with, after the run's options that
// shape it: the class path, the class list at 'classList', the archive written to 'archive', its
// logging off. False when they could not all be stored.
bool addDumpOptions(TextList& options, int feature, const TextBuffer& classPath, const TextBuffer& classList,
                    const TextBuffer& archive);

// True for a VM option through which the user manages class data sharing or its logging
// (-Xshare:..., -XX:SharedArchiveFile=..., -XX:+AutoCreateSharedArchive, -XX:AOTCache=...), and
// for one that no archive can be made with (-javaagent:..., --patch-module=...): the Windows JDK
// 17.0.7 fails the dump at exit then, with an error line and status 1.
bool isClassDataOption(const char* option);
// True for an environment value that the runtime reads as options and that holds one.
bool mentionsClassDataOption(const char* value);

// True for an option that decides whether an archive fits a run (the collector, the heap's shape,
// the module graph): the helper's runtime writes the archive with it, and it goes into the name.
bool shapesArchive(const char* option);

// The variables whose options the runtime reads as its own, ahead of the launcher's: the helper's
// runtime does not get them, and the archive's name follows the options among them that shape it.
extern const char* const optionVariables[2];
