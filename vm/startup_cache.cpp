// The start-up cache's launching side: before the VM starts, maps the archive or asks the helper to build it.
// SPDX-License-Identifier: Apache-2.0
#include "vm/startup_cache.h"

#include <string.h>

#include "config/launch_config.h"
#include "discovery/runtime_release.h"
#include "platform/cache_folder.h"
#include "platform/files.h"
#include "platform/helper_process.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/runtime_files.h"
#include "platform/trace.h"
#include "vm/cache_archive_name.h"
#include "vm/cache_housekeeping.h"
#include "vm/cache_options.h"
#include "vm/jvm_host.h"

namespace {

// Keeps an option that shapes the archive, for the request and in the name's digest 'shape';
// false only when it cannot be kept.
bool noteShapingOption(const char* option, TextList& shaping, RunShapeDigest& shape)
{
    if (!shapesArchive(option))
        return true;
    shape.addText(TextBuffer(option));
    return shaping.Add(option);
}

// Leaves the request beside the class list this run's runtime is to write, and starts the helper
// that will build the archive from them. False, with nothing left behind, when that cannot be done.
bool requestArchive(const TextBuffer& folder, const TextBuffer& archive, const char* jvmPath,
                    const TextBuffer& classPath, const TextList& options, TextBuffer& classList)
{
    uint32_t self = currentProcessNumber();
    TextBuffer request = companionPath(archive, self, ".request");
    if (!classList.Append(companionPath(archive, self, ".classes")))
        return false;
    TextBuffer content;
    if (!writeRequestText(content, jvmPath, classPath, options))
        return false;
    // The runtime would fail loudly if it could not create its list; made here first, it is
    // also this run's own.
    if (!createNewFile(classList.CStr()))
        return false;
    TextList arguments;
    if (writeNewFile(request.CStr(), content) && arguments.Add(startupCacheCommand) &&
        arguments.Add(request.CStr() + folder.length) && startBackgroundHelper(arguments))
        return true;
    discardCacheFile(request.CStr());
    discardCacheFile(classList.CStr());
    return false;
}

bool userManagesClassData(const JvmHost& host)
{
    for (int32_t index = 0; index < host.options.Count(); ++index) {
        if (isClassDataOption(host.options.Item(index)))
            return true;
    }
    for (const char* variable : optionVariables) {
        TextBuffer value;
        if (readEnvironment(variable, value) && mentionsClassDataOption(value.CStr()))
            return true;
    }
    return false;
}

const char classPathPrefix[] = "-Djava.class.path=";
const char modulePathPrefix[] = "--module-path=";

// The value of the path option that begins with 'prefix' (the last one counts, as with the
// runtime) and its entries in order; false when they do not fit in memory.
bool readPathOption(const JvmHost& host, const char* prefix, TextBuffer& text, TextList& entries)
{
    size_t prefixLength = strlen(prefix);
    for (int32_t index = 0; index < host.options.Count(); ++index) {
        const char* cursor = host.options.Item(index);
        if (strncmp(cursor, prefix, prefixLength) != 0)
            continue;
        cursor += prefixLength;
        text.Truncate(0);
        entries.Clear();
        if (!text.Append(cursor, static_cast<int32_t>(strlen(cursor))))
            return false;
        while (*cursor != 0) {
            const char* end = strchr(cursor, classPathSeparator);
            size_t length = end != nullptr ? static_cast<size_t>(end - cursor) : strlen(cursor);
            if (!entries.Add(TextBuffer(cursor, static_cast<int32_t>(length)).CStr()))
                return false;
            cursor += end != nullptr ? length + 1 : length;
        }
    }
    return true;
}

// A folder on the class path cannot be described in an archive: the runtime refuses to write one.
bool classPathHoldsFolder(const TextList& entries)
{
    for (int32_t index = 0; index < entries.Count(); ++index) {
        const char* path = entries.Item(index);
        if (*path != 0 && directoryEntryExists(path) && !isRegularFile(path))
            return true;
    }
    return false;
}

// The class path and what its jars are now. HotSpot checks a jar against an archive by size and
// write time only, and would take a replaced jar's old classes from the archive.
void addClassPathStamp(RunShapeDigest& shape, const TextList& entries)
{
    for (int32_t index = 0; index < entries.Count(); ++index) {
        FileStamp stamp;
        const char* path = entries.Item(index);
        shape.addText(TextBuffer(path));
        shape.addStamp(readFileStamp(path, stamp) ? stamp : FileStamp());
    }
}

// The module path's jars, those of its folders included: the runtime checks them against the
// archive as it checks the class path's, by size and write time only.
bool addModulePathStamp(RunShapeDigest& shape, const JvmHost& host)
{
    TextBuffer text;
    TextList entries;
    if (!readPathOption(host, modulePathPrefix, text, entries))
        return false;
    addClassPathStamp(shape, entries);
    for (int32_t index = 0; index < entries.Count(); ++index) {
        TextBuffer folder(entries.Item(index));
        if (folder.length > 0 && !isFolderSeparator(folder.chars[folder.length - 1]) &&
            !folder.Append(&folderSeparator, 1))
            return false;
        FolderListing listing;
        if (!listing.open(folder.CStr()))
            continue;
        TextList jars;
        TextBuffer name;
        bool isFolder = false;
        while (listing.next(name, isFolder)) {
            if (!isFolder && name.length > 4 && equalsIgnoringCase(name.CStr() + name.length - 4, ".jar") &&
                !jars.Add(Concat(folder, name.CStr()).CStr()))
                return false;
        }
        addClassPathStamp(shape, jars);
    }
    return true;
}

// The run goes on without the cache; the trace says why.
void leaveOut(const char* subject, const char* reason) { trace("cache", subject, "left out: ", reason); }

} // namespace

void addStartupCacheOptions(JvmHost& host, const char* jvmPath)
{
    TextBuffer setting = theLaunchConfig->settingValue(SettingsKey::startupCache);
    TextList classPath;
    TextBuffer classPathText;
    if (!equalsIgnoringCase(setting.CStr(), "auto"))
        return leaveOut("startup_cache", setting.length > 0 ? "not auto" : "not set");
    if (userManagesClassData(host))
        return leaveOut("options", "they manage class data themselves");
    if (!readPathOption(host, classPathPrefix, classPathText, classPath))
        return leaveOut("class path", "out of memory");
    if (classPathHoldsFolder(classPath))
        return leaveOut("class path", "it holds a folder, which an archive cannot describe");
    TextBuffer releaseText;
    if (!readRuntimeRelease(jvmPath, releaseText))
        return leaveOut(jvmPath, "no release file tells the runtime's version");
    RuntimeRelease release = parseRuntimeRelease(releaseText.CStr());
    if (cacheMechanismFor(release) == CacheMechanism::none)
        return leaveOut(jvmPath, "this runtime keeps no class data between runs (HotSpot 11 and later do)");
    FileStamp exeStamp, runtimeStamp;
    TextBuffer runtimePath(jvmPath);
    if (!readFileStamp(theLaunchConfig->exePath.chars, exeStamp) || !readFileStamp(jvmPath, runtimeStamp))
        return leaveOut(jvmPath, "the executable's or the runtime's size and time cannot be read");
    // The folder stays open for the rest of the run: its runtime writes the class list through it.
    TextBuffer folder, shownFolder;
    if (!openPrivateCacheFolder(folder, shownFolder))
        return leaveOut("folder", "missing and cannot be made, or another account owns it or may write it");
    TextList shaping;
    RunShapeDigest shape;
    addClassPathStamp(shape, classPath);
    if (!addModulePathStamp(shape, host))
        return leaveOut("module path", "out of memory");
    for (int32_t index = 0; index < host.options.Count(); ++index) {
        if (!noteShapingOption(host.options.Item(index), shaping, shape))
            return;
    }
    // The helper's runtime does not get these variables (it would open their log and recording
    // files, and write its own lines into them); the options among them that shape the archive
    // go with the request instead.
    for (const char* variable : optionVariables) {
        TextBuffer value;
        if (!readEnvironment(variable, value))
            continue;
        for (const char* cursor = value.CStr(); *cursor != 0;) {
            size_t length = strcspn(cursor, " \t\r\n");
            TextBuffer option(cursor, static_cast<int32_t>(length));
            if (length > 0 && !noteShapingOption(option.CStr(), shaping, shape))
                return;
            cursor += length;
            cursor += strspn(cursor, " \t\r\n");
        }
    }
    TextBuffer archive = Concat(folder, archiveFileName(theLaunchConfig->exePath, exeStamp, runtimePath, runtimeStamp,
                                                        release.version, shape.value())
                                            .CStr());
    // What the trace names: the folder as the user knows it.
    TextBuffer shownArchive = Concat(shownFolder, archive.CStr() + folder.length);
    // Room for the longest of the files that go with it.
    if (archive.length + 24 >= pathBufferSize)
        return leaveOut(shownArchive.CStr(), "the path is too long");

    bool archiveReady = isSealedArchive(archive.CStr());
    TextBuffer classList;
    if (archiveReady) {
        tidyFamily(folder, archive, true, false);
    } else {
        // Whatever stands there unsealed is left to the helper, which replaces it under its lock: a
        // helper may have put a good archive there since it was looked at.
        if (const char* reason = buildHeldBack(archive))
            return leaveOut(shownArchive.CStr(), reason);
        if (!hasRoomForArchive(folder.CStr()))
            return leaveOut(shownFolder.CStr(), "too little free space for an archive");
        if (!requestArchive(folder, archive, jvmPath, classPathText, shaping, classList))
            return leaveOut(shownArchive.CStr(), "the build could not be asked for");
    }
    TextList cacheOptions;
    bool complete =
        addRunCacheOptions(cacheOptions, featureVersion(release), archiveReady, archiveReady ? archive : classList);
    // Ahead of the user's options, so that their own -Xlog selections still win.
    for (int32_t index = 0; complete && index < host.options.Count(); ++index)
        complete = cacheOptions.Add(host.options.Item(index));
    // Otherwise the user's options stay as they were; the run goes on without the cache.
    if (!complete)
        return leaveOut(shownArchive.CStr(), "out of memory");
    // A run that maps the archive writes no class list.
    TextBuffer shownFile = archiveReady ? shownArchive : Concat(shownFolder, classList.CStr() + folder.length);
    trace("cache", shownFile.CStr(),
          archiveReady ? "used" : "this run lists its classes; a helper builds the archive from them afterwards");
    host.options.Clear();
    for (int32_t index = 0; index < cacheOptions.Count(); ++index)
        host.addOption(cacheOptions.Item(index));
}
