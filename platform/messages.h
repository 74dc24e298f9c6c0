// The launcher's message texts: lookup by id in the string table, formatting, service texts.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "resources/message_ids.h"
#include "text/text_buffer.h"

// The text of message 'id' in the ANSI code page; empty when its block or entry is missing.
TextBuffer loadMessageText(uint16_t id);

// Clears 'target', then fills it with message 'id'. False when the block is missing.
[[nodiscard]] bool assignMessageText(TextBuffer& target, uint16_t id);

// printf-style formatting into 'target', growing it until the whole result fits.
void formatText(TextBuffer& target, const char* format, ...);

// Adds the system's reason for a failure to the failure's message, as a line of its own; nothing
// when 'reason' is empty. Without memory for it the message stays as it was: the failure is still told.
void appendSystemReason(TextBuffer& message, const TextBuffer& reason);

// Shows one message and a line feed on standard output, legible on a console of any code page.
void showMessageLine(const TextBuffer& text);

TextBuffer serviceName();
TextBuffer serviceDisplayName();
TextBuffer serviceDescription();
TextBuffer serviceDependencies();
