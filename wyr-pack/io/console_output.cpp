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

std::string printable(const std::string& text)
{
    static const char digits[] = "0123456789abcdef";
    std::string shown;
    auto escape = [&](unsigned char byte) {
        shown += "\\x";
        shown += digits[byte >> 4];
        shown += digits[byte & 15];
    };
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t at = 0; at < text.size();) {
        unsigned char lead = bytes[at];
        size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        bool whole = at + length <= text.size();
        for (size_t index = 1; whole && index < length; ++index)
            whole = (bytes[at + index] & 0xC0) == 0x80;
        // C1 controls, U+0080 to U+009F, are C2 80 to C2 9F in UTF-8, and in an 8-bit character set
        // the bytes 80 to 9F alone; terminals obey both. Other bytes pass as they are.
        bool control = lead < 0x20 || lead == 0x7F || (length == 1 && lead >= 0x80 && lead <= 0x9F) ||
                       (whole && lead == 0xC2 && bytes[at + 1] <= 0x9F);
        size_t count = whole ? length : 1;
        for (size_t index = 0; index < count; ++index) {
            if (control)
                escape(bytes[at + index]);
            else
                shown += text[at + index];
        }
        at += count;
    }
    return shown;
}

std::string inQuotes(const std::string& text) { return "'" + printable(text) + "'"; }

int failure(const std::string& message)
{
    printError("wyr-pack: %s\n", printable(message).c_str());
    return 1;
}
