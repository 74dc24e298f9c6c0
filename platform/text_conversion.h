// Whole text buffers converted between the ANSI code page and UTF-16.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stdint.h>

#include "text/text_buffer.h"

// Replaces the content of 'target' by the ANSI conversion of the units; count -1 measures them.
void assignFromWide(TextBuffer& target, const uint16_t* units, int32_t count);

// Replaces the content of 'target' by the UTF-16 conversion of ANSI characters; count -1 measures
// them and then, as the platform conversion does, counts the terminating zero too.
void assignFromNarrow(WideTextBuffer& target, const char* source, int32_t count);
