// The class-data options: which a runtime of each version gets, which of the user's shape an archive or keep it out.
// SPDX-License-Identifier: Apache-2.0
#include "vm/cache_options.h"

#include <string.h>

#include "discovery/version_check.h"

const char* const optionVariables[2] = {"JAVA_TOOL_OPTIONS", "_JAVA_OPTIONS"};

namespace {

// The options through which a user takes class data into their own hands; each also matches
// with +/- in front (-XX:+AutoCreateSharedArchive) and with anything after it.
const char* const classDataOptionNames[] = {
    "SharedArchiveFile",       "ArchiveClassesAtExit",
    "AutoCreateSharedArchive", "SharedClassListFile",
    "DumpLoadedClassList",     "RecordDynamicDumpInfo",
    "UseSharedSpaces",         "RequireSharedSpaces",
    "SharedBaseAddress",       "AOT",
};

// Options with which HotSpot will not use or write an archive, or with which it warns about class
// data that the cache would then hush.
const char* const optionsWithoutArchive[] = {
    "-javaagent:",
    "-agentlib:",
    "-agentpath:",
    "-Xrun",
    "--patch-module",
    "--limit-modules",
    "--upgrade-module-path",
    "-XX:-UseCompressedClassPointers",
    "-XX:-UseCompressedOops",
    "-Djava.system.class.loader=",
    // Files of options, which may hold any of these.
    "-XX:VMOptionsFile=",
    "-XX:Flags=",
};

// Options that decide whether an archive fits a run: the collector and the heap's shape (with
// ZGC, or a heap too large for compressed pointers, an archive written without them is refused
// whole, and the runtime's own base archive with it) and the module graph. The helper's runtime
// writes the archive with the run's own, and they go into its name.
const char* const archiveShapingOptions[] = {
    "-Xmx",
    "-Xms",
    "-XX:MaxHeapSize=",
    "-XX:InitialHeapSize=",
    "-XX:ObjectAlignmentInBytes=",
    "-XX:+UseCompressed",
    "-XX:+UnlockExperimentalVMOptions",
    "-XX:+UnlockDiagnosticVMOptions",
    "--add-modules",
    "--add-opens",
    "--add-exports",
    "--add-reads",
    "--module-path",
    "--enable-preview",
    "-Djdk.module.",
    "-XX:+UseCompact",
    "-XX:-UseCompact",
};

// Log tags of class data, in -Xlog selections; with any of them the user reads what the runtime
// does with its archives, which the cache would change ("all" and a bare -Xlog include them).
const char* const classDataLogTags[] = {"cds", "aot", "class+path", "all"};

bool selectsClassDataLog(const char* text)
{
    for (const char* tag : classDataLogTags) {
        if (strstr(text, tag) != nullptr)
            return true;
    }
    return false;
}

bool containsIgnoringCase(const char* text, const char* part)
{
    int32_t length = static_cast<int32_t>(strlen(part));
    for (; *text != 0; ++text) {
        if (startsWithIgnoringCase(text, part, length))
            return true;
    }
    return false;
}

bool addOptionText(TextList& list, const char* prefix, const TextBuffer& value)
{
    TextBuffer option(prefix);
    return option.Append(value) && list.Add(option.CStr());
}

// What a runtime gets by its feature version, newest first; one below the last row gets no cache.
struct VersionOptions {
    int fromFeature;
    // Silences the archive's own diagnostics in the run.
    const char* quietLog;
    // What the helper's runtime writes the archive with beyond its files; null for nothing.
    const char* dumpOption;
};

const VersionOptions versionOptions[] = {
    // On 25 the archive's diagnostics also go under aot. Its static archive may also hold the
    // classes linked, which starts Rhino another tenth faster; the runtime takes such an archive
    // only with the module options and the collector it was written with, which is why the run's
    // own go with the request.
    {25, "-Xlog:cds=off,cds+dynamic=off,aot=off", "-XX:+AOTClassLinking"},
    {13, "-Xlog:cds=off,cds+dynamic=off", nullptr},
    // 11 and 12 know no cds+dynamic tag, and an -Xlog selection naming an unknown tag stops the VM
    // from starting. Their static archive takes the application's classes from a class list with
    // no unlocking option (the application class data sharing of 10 needed -XX:+UseAppCDS).
    {11, "-Xlog:cds=off", nullptr},
};

const VersionOptions* optionsForFeature(int feature)
{
    for (const VersionOptions& row : versionOptions) {
        if (feature >= row.fromFeature)
            return &row;
    }
    return nullptr;
}

} // namespace

bool shapesArchive(const char* option)
{
    for (const char* prefix : archiveShapingOptions) {
        if (strncmp(option, prefix, strlen(prefix)) == 0)
            return true;
    }
    // A collector: -XX:+UseZGC, -XX:-UseG1GC, -XX:+UseShenandoahGC.
    size_t length = strlen(option);
    return (strncmp(option, "-XX:+Use", 8) == 0 || strncmp(option, "-XX:-Use", 8) == 0) && length > 10 &&
           strcmp(option + length - 2, "GC") == 0;
}

int featureVersion(const RuntimeRelease& release)
{
    TextBuffer version(release.version);
    return parseVersion(version.CStr()).major;
}

CacheMechanism cacheMechanismFor(const RuntimeRelease& release)
{
    // A dynamic archive (ArchiveClassesAtExit, AutoCreateSharedArchive) is written by the program's
    // own process as it ends, which made a first run of Clojure take twice as long; the AOT cache
    // of 25 records its configuration at the end as well (two seconds more for Clojure). A class
    // list costs the run next to nothing, the archive made from it maps as fast, and 11 and 12
    // can make one too. Runtimes before 11 are left as they are (the table of versions starts there).
    if (!release.hotspot || optionsForFeature(featureVersion(release)) == nullptr)
        return CacheMechanism::none;
    return CacheMechanism::classListArchive;
}

bool isClassDataOption(const char* option)
{
    if (startsWithIgnoringCase(option, "-Xshare", 7))
        return true;
    for (const char* prefix : optionsWithoutArchive) {
        if (strncmp(option, prefix, strlen(prefix)) == 0)
            return true;
    }
    if (strcmp(option, "-Xlog") == 0 || (strncmp(option, "-Xlog:", 6) == 0 && selectsClassDataLog(option + 6)))
        return true;
    if (strncmp(option, "-XX:", 4) != 0)
        return false;
    const char* name = option + 4;
    if (*name == '+' || *name == '-')
        ++name;
    for (const char* known : classDataOptionNames) {
        if (strncmp(name, known, strlen(known)) == 0)
            return true;
    }
    return false;
}

bool mentionsClassDataOption(const char* value)
{
    if (containsIgnoringCase(value, "-Xshare"))
        return true;
    for (const char* known : classDataOptionNames) {
        if (strstr(value, known) != nullptr)
            return true;
    }
    for (const char* prefix : optionsWithoutArchive) {
        if (strstr(value, prefix) != nullptr)
            return true;
    }
    // Each -Xlog selection in the value, up to the next space.
    for (const char* log = strstr(value, "-Xlog"); log != nullptr; log = strstr(log + 5, "-Xlog")) {
        TextBuffer option(log, static_cast<int32_t>(strcspn(log, " \t")));
        if (isClassDataOption(option.CStr()))
            return true;
    }
    return false;
}

bool addRunCacheOptions(TextList& options, int feature, bool archiveReady, const TextBuffer& file)
{
    const VersionOptions* row = optionsForFeature(feature);
    if (row == nullptr)
        return false;
    // Without the list option the helper finds an empty list, and gives up without a trace.
    // The archive's own diagnostics (a mismatch, a refused mapping) are warnings on the console;
    // the program runs the same without the archive, so they stay silent.
    return addOptionText(options, archiveReady ? "-XX:SharedArchiveFile=" : "-XX:DumpLoadedClassList=", file) &&
           options.Add("-Xshare:auto") && options.Add(row->quietLog);
}

bool addDumpOptions(TextList& options, int feature, const TextBuffer& classPath, const TextBuffer& classList,
                    const TextBuffer& archive)
{
    const VersionOptions* row = optionsForFeature(feature);
    if (row != nullptr && row->dumpOption != nullptr && !options.Add(row->dumpOption))
        return false;
    return addOptionText(options, "-Djava.class.path=", classPath) && options.Add("-Xshare:dump") &&
           addOptionText(options, "-XX:SharedClassListFile=", classList) &&
           addOptionText(options, "-XX:SharedArchiveFile=", archive) && options.Add("-Xlog:disable") &&
           options.Add("-Xlog:all=off");
}
