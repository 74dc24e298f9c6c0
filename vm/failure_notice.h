// A launch failure's message where nobody reads standard output: the windowless launcher's box.
#pragma once

#include "text/text_buffer.h"

// Set when the windowless launcher found no console; cleared in service mode, where nobody sits
// at the screen to close a box.
extern bool theFailureBoxWanted;

// Shows 'message' in a box titled with the application's display name when theFailureBoxWanted;
// otherwise does nothing. Returns once the box is closed.
void showFailureNotice(TextBuffer& message);
