// Helper processes on POSIX: posix_spawn of this executable, a second fork to leave the starter, waits by polling.
// SPDX-License-Identifier: Apache-2.0
#include "platform/helper_process.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/handle.h"
#include "platform/process.h"

extern char** environ;

namespace {

const int32_t pollMilliseconds = 50;

struct ArgumentVectorTraits {
    using Type = char**;
    static Type empty() { return nullptr; }
    static void close(Type vector) { free(vector); }
};
using ArgumentVector = ScopedHandle<ArgumentVectorTraits>;

void sleepMilliseconds(int32_t milliseconds)
{
    struct timespec interval;
    interval.tv_sec = milliseconds / 1000;
    interval.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    while (nanosleep(&interval, &interval) != 0 && errno == EINTR) {
    }
}

// Spawns this executable with its standard streams on the null device, no signal blocked and
// the usual ones at their default (a service keeps its control signals blocked; the runtime may
// ignore some, and both would be inherited). 'ownGroup' gives it a process group of its own, out
// of reach of the terminal's Ctrl+C.
bool spawnSelf(const TextList& arguments, bool ownGroup, pid_t& child)
{
    TextBuffer program = executableFilePath();
    if (program.length == 0)
        return false;
    int32_t count = arguments.Count();
    ArgumentVector vector(static_cast<char**>(calloc(static_cast<size_t>(count) + 2, sizeof(char*))));
    if (!vector.valid())
        return false;
    vector.get()[0] = program.chars;
    for (int32_t index = 0; index < count; ++index)
        vector.get()[index + 1] = const_cast<char*>(arguments.Item(index));

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    bool prepared = true;
    for (int stream = 0; stream < 3; ++stream)
        prepared = prepared && posix_spawn_file_actions_addopen(&actions, stream, "/dev/null",
                                                                stream == 0 ? O_RDONLY : O_WRONLY, 0) == 0;
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    static const int usualSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGCHLD, SIGUSR1, SIGUSR2, SIGALRM};
    for (int signal : usualSignals)
        sigaddset(&defaults, signal);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | (ownGroup ? POSIX_SPAWN_SETPGROUP : 0);
    prepared = prepared && posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
               posix_spawnattr_setsigdefault(&attributes, &defaults) == 0 &&
               posix_spawnattr_setpgroup(&attributes, 0) == 0 && posix_spawnattr_setflags(&attributes, flags) == 0;
    bool started = prepared && posix_spawn(&child, program.chars, &actions, &attributes, vector.get(), environ) == 0;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return started;
}

// Descriptors above the standard three that the starter left open without close-on-exec: the
// program's files and sockets, a pipe someone reads to its end. Those this process opened itself
// (close-on-exec, as all of its own are), such as its cache folder, stay.
void closeInheritedDescriptors()
{
    DIR* listing = opendir("/proc/self/fd");
    if (listing == nullptr)
        return;
    int own = dirfd(listing);
    IntArray open;
    for (struct dirent* entry = readdir(listing); entry != nullptr; entry = readdir(listing)) {
        char* end = nullptr;
        long number = strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == 0 && number > 2 && number != own &&
            (fcntl(static_cast<int>(number), F_GETFD) & FD_CLOEXEC) == 0)
            if (!open.Append(static_cast<int32_t>(number)))
                // Closed at once rather than left to the helper; the listing may then skip one.
                close(static_cast<int>(number));
    }
    closedir(listing);
    for (int32_t index = 0; index < open.length; ++index)
        close(open.values[index]);
}

// A process that has ended but not been collected by its parent still answers kill().
bool hasEnded(pid_t process)
{
    if (kill(process, 0) != 0 && errno == ESRCH)
        return true;
    char path[64];
    snprintf(path, sizeof path, "/proc/%ld/stat", static_cast<long>(process));
    FILE* file = fopen(path, "re");
    if (file == nullptr)
        return false;
    char line[512];
    bool zombie = false;
    if (fgets(line, sizeof line, file) != nullptr) {
        const char* close = strrchr(line, ')');
        zombie = close != nullptr && (close[1] == ' ') && (close[2] == 'Z' || close[2] == 'X');
    }
    fclose(file);
    return zombie;
}

} // namespace

bool startBackgroundHelper(const TextList& arguments)
{
    pid_t child = 0;
    if (!spawnSelf(arguments, true, child))
        return false;
    // The child forks at once and leaves; collecting it here keeps no finished process behind.
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

HelperDetach detachBackgroundHelper()
{
    pid_t child = fork();
    if (child < 0)
        return HelperDetach::failed;
    if (child > 0)
        return HelperDetach::starterSide;
    setsid();
    closeInheritedDescriptors();
    return HelperDetach::detached;
}

bool runHelperAndWait(const TextList& arguments, int32_t timeoutSeconds, int& status)
{
    pid_t child = 0;
    if (!spawnSelf(arguments, false, child))
        return false;
    int result = 0;
    for (int64_t waited = 0;; waited += pollMilliseconds) {
        pid_t done = waitpid(child, &result, WNOHANG);
        if (done == child)
            break;
        if (done < 0 && errno != EINTR)
            return false;
        if (waited >= static_cast<int64_t>(timeoutSeconds) * 1000) {
            kill(child, SIGKILL);
            while (waitpid(child, &result, 0) < 0 && errno == EINTR) {
            }
            return false;
        }
        sleepMilliseconds(pollMilliseconds);
    }
    if (!WIFEXITED(result))
        return false;
    status = WEXITSTATUS(result);
    return true;
}

ProcessWatch::~ProcessWatch() = default;

bool ProcessWatch::open(uint32_t process)
{
    number = process;
    ended = process == 0 || hasEnded(static_cast<pid_t>(process));
    return !ended;
}

bool ProcessWatch::waitForEnd(int32_t milliseconds)
{
    for (int32_t waited = 0; !ended && waited < milliseconds; waited += pollMilliseconds) {
        sleepMilliseconds(pollMilliseconds < milliseconds - waited ? pollMilliseconds : milliseconds - waited);
        ended = hasEnded(static_cast<pid_t>(number));
    }
    return ended;
}
