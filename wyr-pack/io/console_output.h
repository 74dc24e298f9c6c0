// wyr-pack's own lines on standard output and standard error, legible on a console of any code page.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

// printf-style; the texts are in the narrow character set the rest of wyr-pack uses.
void printOutput(const char* format, ...);
void printError(const char* format, ...);

// 'text' with the control characters a terminal would act on (C0, DEL, C1) written as \xNN: every
// name read from an input file is shown through it.
std::string printable(const std::string& text);
// 'text' in single quotes, as wyr-pack's messages name files, folders and values; printable.
std::string inQuotes(const std::string& text);
// Prints "wyr-pack: MESSAGE" on standard error; the exit status of a failed run, 1.
int failure(const std::string& message);
