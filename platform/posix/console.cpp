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

HiddenLineOutcome readLineWithoutEcho(const char* prompt, TextBuffer& line)
{
    line.Truncate(0);
    struct termios previous;
    if (!isatty(0) || tcgetattr(0, &previous) != 0)
        return HiddenLineOutcome::unavailable;
    // Echo goes before the prompt shows, so that nothing typed at the sight of it is shown.
    struct termios hidden = previous;
    hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    hidden.c_lflag |= ECHONL;
    if (tcsetattr(0, TCSAFLUSH, &hidden) != 0)
        return HiddenLineOutcome::unavailable;
    writeStandardOutput(prompt, static_cast<int32_t>(TextView(prompt).length));
    bool ended = false;
    bool tooLong = false;
    char c = 0;
    // A line too long is read to its end all the same, so that none of it is left for the shell.
    while (!ended && read(0, &c, 1) == 1) {
        ended = c == '\n';
        tooLong = tooLong || (!ended && line.length >= longestHiddenLine);
        if (!ended && !tooLong && !line.Append(&c, 1))
            break;
    }
    c = 0;
    // TCSAFLUSH drops whatever was typed after the line.
    tcsetattr(0, TCSAFLUSH, &previous);
    if (tooLong) {
        // The part kept was a password's.
        volatile char* at = line.chars;
        for (int32_t i = 0; at != nullptr && i < line.length; ++i)
            at[i] = 0;
        line.Truncate(0);
        return HiddenLineOutcome::tooLong;
    }
    return ended ? HiddenLineOutcome::read : HiddenLineOutcome::unavailable;
}

bool prepareConsole() { return fcntl(1, F_GETFD) != -1; }

void showFailureBox(const char* title, const char* message)
{
    // No window system is at hand to a launcher here: standard error is the nearest a user looks.
    fprintf(stderr, "%s: %s\n", title, message);
}
