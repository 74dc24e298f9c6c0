// wyr-pack's own lines on standard output and standard error, legible on a console of any code page.
// SPDX-License-Identifier: Apache-2.0
#include "wyr-pack/io/console_output.h"

#include <stdarg.h>
#include <stdio.h>

#include <string>

#include "platform/console.h"

namespace {

// The format is printOutput's or printError's caller's, passed on whole. No format attribute marks
// them printf-style: MinGW's compiler takes that for Microsoft's rules, which reject the %zu the
// callers use, though wyr-pack prints through MinGW's own printf.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void printTo(void (*write)(const char*, int32_t), const char* format, va_list arguments)
{
    va_list copy;
    va_copy(copy, arguments);
    int needed = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed <= 0)
        return;
    std::string text(static_cast<size_t>(needed) + 1, '\0');
    vsnprintf(&text[0], text.size(), format, arguments);
    write(text.data(), needed);
}
#pragma GCC diagnostic pop

} // namespace

void printOutput(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    printTo(writeStandardOutput, format, arguments);
    va_end(arguments);
}

void printError(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    printTo(writeStandardError, format, arguments);
    va_end(arguments);
}

std::string inQuotes(const std::string& text) { return "'" + text + "'"; }

int failure(const std::string& message)
{
    printError("wyr-pack: %s\n", message.c_str());
    return 1;
}
