// Looks message texts up in the executable's string table and formats them.
// SPDX-License-Identifier: Apache-2.0
#include "platform/messages.h"

#include <stdarg.h>
#include <stdio.h>

#include "platform/console.h"
#include "platform/string_table.h"
#include "platform/text_conversion.h"

bool assignMessageText(TextBuffer& target, uint16_t id)
{
    target.Truncate(0);
    WideTextView block;
    if (!findStringBlock(static_cast<uint16_t>(id / 16 + 1), block))
        return false;
    int32_t position = 0;
    for (int entry = 0; entry < id % 16; ++entry)
        position = position + block.CharAt(position, 0) + 1;
    int32_t count = block.CharAt(position, 0);
    // A table whose lengths run past its end yields nothing rather than foreign memory.
    if (count == 0 || position + 1 + count > block.length)
        return true;
    assignFromWide(target, block.chars + position + 1, count);
    return true;
}

TextBuffer loadMessageText(uint16_t id)
{
    TextBuffer text;
    if (!assignMessageText(text, id))
        return TextBuffer();
    return text;
}

void formatText(TextBuffer& target, const char* format, ...)
{
    if (target.capacity < 1024) {
        int32_t kept = target.length;
        // Room reserved ahead; without it the loop below grows the text as it needs.
        if (target.SetLength(1024 - 1))
            target.Truncate(kept);
    }
    for (;;) {
        va_list arguments;
        va_start(arguments, format);
        // Every caller's format is a message from the string table, so no compiler can check it
        // against its arguments: here, and only here, a format that is not a literal is the point.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        int needed = vsnprintf(target.chars, static_cast<size_t>(target.capacity), format, arguments);
#pragma GCC diagnostic pop
        va_end(arguments);
        if (needed < 0) {
            // Some C libraries only say that the result did not fit, not how long it is.
            if (target.capacity >= (1 << 20) || !target.SetLength(target.capacity * 2)) {
                target.Truncate(0);
                return;
            }
            continue;
        }
        // Within the capacity there is, so this one cannot fail; a failure would still leave no
        // half text behind.
        if (needed < target.capacity) {
            if (!target.SetLength(needed))
                target.Truncate(0);
            return;
        }
        if (!target.SetLength(needed)) {
            target.Truncate(0);
            return;
        }
    }
}

void appendSystemReason(TextBuffer& message, const TextBuffer& reason)
{
    if (reason.length == 0)
        return;
    TextBuffer line("\n");
    TextBuffer format = loadMessageText(MessageSystemReason);
    TextBuffer text;
    formatText(text, format.CStr(), reason.chars);
    // Added in one piece or not at all, which leaves the message whole either way: a reason that
    // cannot be stored is left out.
    if (!line.Append(text) || !message.Append(line))
        return;
}

void showMessageLine(const TextBuffer& text)
{
    TextBuffer line(text);
    // Without room for the line's end the text still goes out, then its end on its own.
    if (!line.Append("\n", 1)) {
        writeStandardOutput(text.chars, text.length);
        writeStandardOutput("\n", 1);
        return;
    }
    writeStandardOutput(line.chars, line.length);
}

TextBuffer serviceName() { return loadMessageText(MessageServiceName); }
TextBuffer serviceDisplayName() { return loadMessageText(MessageServiceDisplayName); }
TextBuffer serviceDescription() { return loadMessageText(MessageServiceDescription); }
TextBuffer serviceDependencies() { return loadMessageText(MessageServiceDependencies); }
