// The start-up cache's helper process: waits for the run's start-up, builds the archive from its class list, seals it.
// SPDX-License-Identifier: Apache-2.0
#include "vm/cache_helper.h"

#include <stdio.h>
#include <string.h>

#include "discovery/runtime_release.h"
#include "platform/cache_folder.h"
#include "platform/files.h"
#include "platform/helper_process.h"
#include "platform/process.h"
#include "vm/cache_archive_name.h"
#include "vm/cache_housekeeping.h"
#include "vm/cache_options.h"
#include "vm/jvm_host.h"
#include "vm/launch_error.h"

namespace {

// The helper builds once the program has ended, or once its class list has not grown for
// quietSeconds (its start-up is over: a service, a window waiting for the user), and at the
// latest after startupLimitSeconds.
const int32_t quietSeconds = 10;
const int32_t startupLimitSeconds = 120;
const int32_t pollMilliseconds = 250;
// The runtime writing the archive gets this long before it is ended.
const int32_t dumpTimeoutSeconds = 600;

// A helper command line that names no request of this account's: EX_NOPERM, which neither a
// runtime that wrote its archive nor the builder ever ends with.
const int helperRefusedStatus = 77;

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
    TextBuffer shown;
    if (!parseRequestName(name, archiveName, request.program) || !openPrivateCacheFolder(request.folder, shown))
        return false;
    TextBuffer path = Concat(request.folder, name);
    if (!request.name.Append(TextBuffer(name)) || !request.archive.Append(Concat(request.folder, archiveName.CStr())))
        return false;
    TextBuffer content;
    if (!isPrivateFile(path.CStr()) || !readWholeFile(path.CStr(), content))
        return false;
    return readRequestText(content.CStr(), content.length, request.library, request.classPath, request.options);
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
    classes.Truncate(end);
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
    discardCacheFile(list.CStr());
    FileStamp stamp;
    if (ended && status == 0 && readFileStamp(written.CStr(), stamp) && stamp.size > 0 &&
        isPrivateFile(written.CStr()) && setFileModified(written.CStr(), sealedWriteTime(stamp.size)) &&
        replaceFile(written.CStr(), request.archive.CStr()))
        return true;
    discardCacheFile(written.CStr());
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
    discardCacheFile(classList.CStr());
    tidyFamily(request.folder, request.archive, false, built);
    // Last: while its request is there, the helper is at work.
    discardCacheFile(requestPath.CStr());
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
    // The helper runs unseen: its status is all that tells, and the startup cache simply goes without.
    return host.createVm(request.library.CStr()).failure == LaunchOk ? 0 : 1;
}

} // namespace

bool runStartupCacheHelper(int count, char** args, int& status)
{
    if (count < 1 || strcmp(args[0], startupCacheCommand) != 0)
        return false;
    // The command is the helper's alone: refused, it ends with a status of its own rather than as
    // an unrecognised command, whose 0 the builder would take for an archive written.
    bool dumper = count == 4 && strcmp(args[2], "dump") == 0;
    BuildRequest request;
    if ((count != 2 && !dumper) || !readBuildRequest(args[1], request)) {
        status = helperRefusedStatus;
        return true;
    }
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
