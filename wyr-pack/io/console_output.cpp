// wyr-pack's own lines on standard output and standard error, legible on a console of any code page.
#include "wyr-pack/io/console_output.h"

#include <stdarg.h>
#include <stdio.h>

#include <string>

#include "platform/console.h"

namespace {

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
