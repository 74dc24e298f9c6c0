// Running another program on POSIX: posix_spawn with both output streams on one pipe.
// SPDX-License-Identifier: Apache-2.0
#include "platform/program_run.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/posix/descriptor.h"

extern char** environ;

namespace {

struct ArgumentVectorTraits {
    using Type = char**;
    static Type empty() { return nullptr; }
    static void close(Type vector) { free(vector); }
};
using ArgumentVector = ScopedHandle<ArgumentVectorTraits>;

bool spawnWithPipe(const TextList& arguments, int pipeEnd, pid_t& child)
{
    int32_t count = arguments.Count();
    ArgumentVector vector(static_cast<char**>(calloc(static_cast<size_t>(count) + 1, sizeof(char*))));
    if (!vector.valid())
        return false;
    for (int32_t index = 0; index < count; ++index)
        vector.get()[index] = const_cast<char*>(arguments.Item(index));
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    bool prepared = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
                    posix_spawn_file_actions_adddup2(&actions, pipeEnd, 1) == 0 &&
                    posix_spawn_file_actions_adddup2(&actions, pipeEnd, 2) == 0;
    bool started = prepared && posix_spawn(&child, vector.get()[0], &actions, nullptr, vector.get(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return started;
}

} // namespace

bool runProgramForOutput(const TextList& arguments, TextBuffer& output, int& status)
{
    output.Truncate(0);
    if (arguments.Count() == 0)
        return false;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return false;
    Descriptor reading(ends[0]);
    Descriptor writing(ends[1]);
    pid_t child = 0;
    if (!spawnWithPipe(arguments, writing.get(), child))
        return false;
    // Only the child holds the writing end now, so the pipe ends when it does.
    writing.reset();
    char chunk[4096];
    // Output that cannot be kept is still read to its end, so that the program is not held up.
    bool kept = true;
    for (;;) {
        ssize_t got = read(reading.get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        kept = kept && output.Append(chunk, static_cast<int32_t>(got));
    }
    int raw = 0;
    while (waitpid(child, &raw, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
    return kept;
}
