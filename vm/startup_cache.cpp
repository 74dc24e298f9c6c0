// The start-up cache's rules: when it applies, which archive, how it is made, checked and replaced.
#include "vm/startup_cache.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

#include "config/launch_config.h"
#include "discovery/runtime_release.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/runtime_files.h"
#include "platform/helper_process.h"
#include "vm/cache_archive_name.h"
#include "vm/cache_housekeeping.h"
#include "vm/cache_options.h"
#include "vm/jvm_host.h"
#include "vm/launch_sequence.h"

namespace {

// The helper builds once the program has ended, or once its class list has not grown for
// quietSeconds (its start-up is over: a service, a window waiting for the user), and at the
// latest after startupLimitSeconds.
const int32_t quietSeconds = 10;
const int32_t startupLimitSeconds = 120;
const int32_t pollMilliseconds = 250;
// The runtime writing the archive gets this long before it is ended.
const int32_t dumpTimeoutSeconds = 600;

// Keeps an option that shapes the archive, for the request and in the name's digest 'shape';
// false only when it cannot be kept.
bool noteShapingOption(const char* option, TextList& shaping, RunShapeDigest& shape)
{
    if (!shapesArchive(option))
        return true;
    shape.addText(TextBuffer(option));
    return shaping.Add(option);
}

// TextBuffer keeps no assignment: its storage stays where it is.
bool assignText(TextBuffer& target, const TextBuffer& source)
{
    target.SetLength(0);
    return target.Append(source);
}

// Leaves the request beside the class list this run's runtime is to write, and starts the helper
// that will build the archive from them. False, with nothing left behind, when that cannot be done.
bool requestArchive(const TextBuffer& folder, const TextBuffer& archive, const char* jvmPath,
                    const TextBuffer& classPath, const TextList& options, TextBuffer& classList)
{
    uint32_t self = currentProcessNumber();
    TextBuffer request = companionPath(archive, self, ".request");
    if (!assignText(classList, companionPath(archive, self, ".classes")))
        return false;
    // A line each: the runtime library, the class path, then the options that shape the archive.
    TextBuffer content(jvmPath);
    bool complete = content.Append("\n", 1) && content.Append(classPath) && content.Append("\n", 1);
    for (int32_t index = 0; complete && index < options.Count(); ++index)
        complete = content.Append(options.Item(index), static_cast<int32_t>(strlen(options.Item(index)))) &&
                   content.Append("\n", 1);
    // A line break inside one would make another line of it.
    int32_t lines = 0;
    for (int32_t index = 0; index < content.length; ++index)
        lines += content.chars[index] == '\n' ? 1 : 0;
    if (!complete || lines != options.Count() + 2)
        return false;
    // The runtime would fail loudly if it could not create its list; made here first, it is
    // also this run's own.
    if (!createNewFile(classList.CStr()))
        return false;
    TextList arguments;
    if (writeNewFile(request.CStr(), content) && arguments.Add(startupCacheCommand) &&
        arguments.Add(request.CStr() + folder.length) && startBackgroundHelper(arguments))
        return true;
    removeFile(request.CStr());
    removeFile(classList.CStr());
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

// The class path option's value (the last one counts, as with the runtime) and its entries in
// order; false when they do not fit in memory.
bool readClassPath(const JvmHost& host, TextBuffer& text, TextList& entries)
{
    for (int32_t index = 0; index < host.options.Count(); ++index) {
        const char* cursor = host.options.Item(index);
        if (strncmp(cursor, classPathPrefix, sizeof classPathPrefix - 1) != 0)
            continue;
        cursor += sizeof classPathPrefix - 1;
        text.SetLength(0);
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

} // namespace

void addStartupCacheOptions(JvmHost& host, const char* jvmPath)
{
    TextBuffer setting = theLaunchConfig->getValue(TextBuffer("startup_cache"), false);
    TextList classPath;
    TextBuffer classPathText;
    if (!equalsIgnoringCase(setting.CStr(), "auto") || userManagesClassData(host) ||
        !readClassPath(host, classPathText, classPath) || classPathHoldsFolder(classPath))
        return;
    TextBuffer releaseText;
    if (!readRuntimeRelease(jvmPath, releaseText))
        return;
    RuntimeRelease release = parseRuntimeRelease(releaseText.CStr());
    if (cacheMechanismFor(release) == CacheMechanism::none)
        return;
    FileStamp exeStamp, runtimeStamp;
    TextBuffer runtimePath(jvmPath);
    if (!readFileStamp(theLaunchConfig->exePath.chars, exeStamp) || !readFileStamp(jvmPath, runtimeStamp))
        return;
    TextBuffer folder;
    if (!openPrivateCacheFolder(folder))
        return;
    TextList shaping;
    RunShapeDigest shape;
    addClassPathStamp(shape, classPath);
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
    // Room for the longest of the files that go with it.
    if (archive.length + 24 >= pathBufferSize)
        return;

    bool archiveReady = isSealedArchive(archive.CStr());
    TextBuffer classList;
    if (archiveReady) {
        tidyFamily(folder, archive, true, false);
    } else {
        // Whatever stands there unsealed is left to the helper, which replaces it under its lock: a
        // helper may have put a good archive there since it was looked at.
        if (buildUnderWayOrRefused(archive))
            return;
        if (!hasRoomForArchive(folder.CStr()) ||
            !requestArchive(folder, archive, jvmPath, classPathText, shaping, classList))
            return;
    }
    TextList cacheOptions;
    bool complete =
        addRunCacheOptions(cacheOptions, featureVersion(release), archiveReady, archiveReady ? archive : classList);
    // Ahead of the user's options, so that their own -Xlog selections still win.
    for (int32_t index = 0; complete && index < host.options.Count(); ++index)
        complete = cacheOptions.Add(host.options.Item(index));
    // Otherwise the user's options stay as they were; the run goes on without the cache.
    if (!complete)
        return;
    host.options.Clear();
    for (int32_t index = 0; index < cacheOptions.Count(); ++index)
        host.addOption(cacheOptions.Item(index));
}

// --- the helper ---------------------------------------------------------------------------------

namespace {

// What one run asked of its helper, read back from the request it left.
struct BuildRequest {
    TextBuffer folder;
    TextBuffer name;
    TextBuffer archive;
    uint32_t program = 0;
    TextBuffer library;
    TextBuffer classPath;
    TextList options;
};

// The request named 'name' in the user's cache folder, when it is there and is the user's own.
bool readBuildRequest(const char* name, BuildRequest& request)
{
    TextBuffer archiveName;
    if (!parseRequestName(name, archiveName, request.program) || !openPrivateCacheFolder(request.folder))
        return false;
    TextBuffer path = Concat(request.folder, name);
    if (!assignText(request.name, TextBuffer(name)) ||
        !assignText(request.archive, Concat(request.folder, archiveName.CStr())))
        return false;
    TextBuffer content;
    if (!isPrivateFile(path.CStr()) || !readWholeFile(path.CStr(), content))
        return false;
    // Whole lines only: the runtime library, the class path, the options.
    const char* text = content.CStr();
    if (content.length == 0 || text[content.length - 1] != '\n' || strlen(text) != static_cast<size_t>(content.length))
        return false;
    int32_t line = 0;
    for (const char* end = strchr(text, '\n'); end != nullptr; text = end + 1, end = strchr(text, '\n'), ++line) {
        TextBuffer value(text, static_cast<int32_t>(end - text));
        bool stored = line == 0 ? request.library.Append(value)
                                : (line == 1 ? request.classPath.Append(value) : request.options.Add(value.CStr()));
        if (!stored && value.length > 0)
            return false;
    }
    return line >= 2 && request.library.length > 0;
}

// Returns once the program has ended, its class list has stopped growing, or it has run long enough.
void waitForProgramStart(ProcessWatch& program, TextBuffer& classList)
{
    int64_t lastSize = -1;
    int32_t quiet = 0;
    for (int32_t waited = 0; waited < startupLimitSeconds * 1000; waited += pollMilliseconds) {
        if (program.waitForEnd(pollMilliseconds))
            return;
        FileStamp stamp;
        int64_t size = readFileStamp(classList.CStr(), stamp) ? stamp.size : -1;
        if (size != lastSize) {
            lastSize = size;
            quiet = 0;
        } else if ((quiet += pollMilliseconds) >= quietSeconds * 1000 && size > 0) {
            return;
        }
    }
}

// Has a runtime of its own write the archive from the class list's whole lines, then seals it and
// puts it in place; true once it is there. A runtime that fails leaves the mark that keeps
// further runs from trying.
bool buildArchive(BuildRequest& request, TextBuffer& classList)
{
    TextBuffer classes;
    if (!readWholeFile(classList.CStr(), classes))
        return false;
    // The program may still be writing its list; a line cut short would fail the build.
    int32_t end = classes.length;
    while (end > 0 && classes.chars[end - 1] != '\n')
        --end;
    if (end == 0 || !hasRoomForArchive(request.folder.CStr()))
        return false;
    classes.SetLength(end);
    uint32_t self = currentProcessNumber();
    TextBuffer list = companionPath(request.archive, self, ".list");
    TextBuffer written = companionPath(request.archive, self, ".tmp");
    if (!writeNewFile(list.CStr(), classes))
        return false;
    char number[16];
    snprintf(number, sizeof number, "%u", self);
    TextList arguments;
    int status = 1;
    bool ended = arguments.Add(startupCacheCommand) && arguments.Add(request.name.CStr()) && arguments.Add("dump") &&
                 arguments.Add(number) && runHelperAndWait(arguments, dumpTimeoutSeconds, status);
    removeFile(list.CStr());
    FileStamp stamp;
    if (ended && status == 0 && readFileStamp(written.CStr(), stamp) && stamp.size > 0 &&
        isPrivateFile(written.CStr()) && setFileModified(written.CStr(), sealedWriteTime(stamp.size)) &&
        replaceFile(written.CStr(), request.archive.CStr()))
        return true;
    removeFile(written.CStr());
    // A runtime that was ended (the service stopping, a timeout) says nothing about the next try.
    if (!ended)
        return false;
    markBuildFailed(request.archive);
    return false;
}

int runBuilder(BuildRequest& request)
{
    TextBuffer requestPath = Concat(request.folder, request.name.CStr());
    TextBuffer classList = companionPath(request.archive, request.program, ".classes");
    for (const char* variable : optionVariables)
        removeEnvironment(variable);
    ProcessWatch program;
    program.open(request.program);
    waitForProgramStart(program, classList);
    bool built = false;
    {
        BuildLock lock;
        if (lock.take(request.archive) && !isSealedArchive(request.archive.CStr()))
            built = buildArchive(request, classList);
    }
    // Windows keeps a file that a running program holds open: a later run or helper removes the
    // list once the program has ended.
    removeFile(classList.CStr());
    tidyFamily(request.folder, request.archive, false, built);
    // Last: while its request is there, the helper is at work.
    removeFile(requestPath.CStr());
    return 0;
}

// The runtime that writes the archive, in a process of its own: some runtimes end the process
// once the archive is written, others return from creating the VM.
int runDumper(BuildRequest& request, const char* builder)
{
    uint32_t self = 0;
    const char* rest = nullptr;
    if (!readProcessNumber(builder, self, rest) || *rest != 0)
        return 1;
    JvmHost host;
    bool complete = true;
    for (int32_t index = 0; complete && index < request.options.Count(); ++index)
        complete = host.addOption(request.options.Item(index));
    TextBuffer releaseText;
    int feature = readRuntimeRelease(request.library.CStr(), releaseText)
                      ? featureVersion(parseRuntimeRelease(releaseText.CStr()))
                      : 0;
    complete = complete &&
               addDumpOptions(host.options, feature, request.classPath, companionPath(request.archive, self, ".list"),
                              companionPath(request.archive, self, ".tmp"));
    if (!complete)
        return 1;
    return host.createVm(request.library.CStr()) == LaunchOk ? 0 : 1;
}

} // namespace

bool runStartupCacheHelper(int count, char** args, int& status)
{
    bool dumper = count == 4 && strcmp(args[2], "dump") == 0;
    if ((count != 2 && !dumper) || strcmp(args[0], startupCacheCommand) != 0)
        return false;
    BuildRequest request;
    if (!readBuildRequest(args[1], request))
        return false;
    if (dumper) {
        status = runDumper(request, args[3]);
        return true;
    }
    switch (detachBackgroundHelper()) {
    case HelperDetach::starterSide: status = 0; return true;
    case HelperDetach::failed: status = 1; return true;
    case HelperDetach::detached: break;
    }
    status = runBuilder(request);
    return true;
}
