// The launcher's console on POSIX, where every launcher keeps the descriptors it was started with.
// SPDX-License-Identifier: Apache-2.0
#include "platform/console.h"

#include <fcntl.h>
#include <stdio.h>
#include <termios.h>
#include <unistd.h>

#include "text/text_buffer.h"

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

bool readLineWithoutEcho(const char* prompt, TextBuffer& line)
{
    line.Truncate(0);
    struct termios previous;
    if (!isatty(0) || tcgetattr(0, &previous) != 0)
        return false;
    // Echo goes before the prompt shows, so that nothing typed at the sight of it is shown.
    struct termios hidden = previous;
    hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    hidden.c_lflag |= ECHONL;
    if (tcsetattr(0, TCSAFLUSH, &hidden) != 0)
        return false;
    writeStandardOutput(prompt, static_cast<int32_t>(TextView(prompt).length));
    bool ended = false;
    char c = 0;
    while (!ended && read(0, &c, 1) == 1) {
        ended = c == '\n';
        if (!ended && !line.Append(&c, 1))
            break;
    }
    c = 0;
    tcsetattr(0, TCSAFLUSH, &previous);
    return ended;
}

bool prepareConsole() { return fcntl(1, F_GETFD) != -1; }

void showFailureBox(const char* title, const char* message)
{
    // No window system is at hand to a launcher here: standard error is the nearest a user looks.
    fprintf(stderr, "%s: %s\n", title, message);
}
