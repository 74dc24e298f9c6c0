// The launcher's message texts: lookup by id in the string table, formatting, service texts.
#pragma once

#include "resources/message_ids.h"
#include "text/text_buffer.h"

// The text of message 'id' in the ANSI code page; empty when its block or entry is missing.
TextBuffer loadMessageText(uint16_t id);

// Clears 'target', then fills it with message 'id'. False when the block is missing.
bool assignMessageText(TextBuffer& target, uint16_t id);

// printf-style formatting into 'target', growing it until the whole result fits.
void formatText(TextBuffer& target, const char* format, ...);

// Shows one message and a line feed on standard output, legible on a console of any code page.
void showMessageLine(const TextBuffer& text);

TextBuffer serviceName();
TextBuffer serviceDisplayName();
TextBuffer serviceDescription();
TextBuffer serviceDependencies();
