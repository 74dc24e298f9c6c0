// The launcher's console: where its messages go, and for the windowless launcher, which console it uses and the box that stands in when nobody sees it.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stdint.h>

class TextBuffer;

// Writes 'length' bytes of text in the ANSI code page to standard output, after anything the C
// library still holds for it. A console shows the characters whatever its own code page; a file
// or pipe receives the bytes as they stand.
void writeStandardOutput(const char* text, int32_t length);
// The same for standard error.
void writeStandardError(const char* text, int32_t length);

// The most characters readLineWithoutEcho takes in one line: what one read of a Windows console
// holds, the line end not counted.
const int32_t longestHiddenLine = 510;

enum class HiddenLineOutcome { read, tooLong, unavailable };

// When standard input is a console, shows 'prompt' on standard output and reads one line from
// the console without showing what is typed, its line end left out; 'line' (emptied first) then
// has it in the ANSI code page. A line of more than longestHiddenLine characters is refused whole
// (tooLong, 'line' empty). Either way nothing typed before the call returns is left for the next
// reader, such as the shell the launcher returns to. unavailable: standard input is no console,
// or the read failed.
HiddenLineOutcome readLineWithoutEcho(const char* prompt, TextBuffer& line);

// Run first in the windowless launcher's entry. Standard handles the process already holds
// (redirected by its caller, or inherited as wine hands them on) are kept; the missing ones
// are taken from the console of the process that started it, when it has one. True when
// standard output then reaches somewhere.
bool prepareConsole();

// Shows 'message' in a modal box titled 'title' (both in the ANSI code page; an empty title
// leaves the platform's own) and returns once the user has closed it.
void showFailureBox(const char* title, const char* message);
