// A launch failure's message where nobody reads standard output: the windowless launcher's box, a service's event.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "text/text_buffer.h"

// Set when the windowless launcher found no console; cleared in service mode, where nobody sits
// at the screen to close a box.
extern bool theFailureBoxWanted;

// Shows 'message' in a box titled with the application's display name when theFailureBoxWanted.
// Returns once the box is closed.
void showFailureNotice(TextBuffer& message);

// The message of the last failure notice, for a service's event; empty before any.
const char* lastFailureNotice();
