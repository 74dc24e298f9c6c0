// The launcher's console on POSIX, where every launcher keeps the descriptors it was started with.
#include "platform/console.h"

#include <fcntl.h>
#include <stdio.h>

namespace {

void writeStandardStream(FILE* stream, const char* text, int32_t length)
{
    if (length > 0)
        fwrite(text, 1, static_cast<size_t>(length), stream);
    fflush(stream);
}

} // namespace

// A terminal here decodes the locale's charset, the one the texts are already in.
void writeStandardOutput(const char* text, int32_t length) { writeStandardStream(stdout, text, length); }

void writeStandardError(const char* text, int32_t length) { writeStandardStream(stderr, text, length); }

bool prepareConsole() { return fcntl(1, F_GETFD) != -1; }

void showFailureBox(const char* title, const char* message)
{
    // No window system is at hand to a launcher here: standard error is the nearest a user looks.
    fprintf(stderr, "%s: %s\n", title, message);
}
