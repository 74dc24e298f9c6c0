// A launch failure's message in a box, for the windowless launcher started without a console; kept for a service's event.
// SPDX-License-Identifier: Apache-2.0
#include "vm/failure_notice.h"

#include "platform/console.h"
#include "platform/messages.h"

bool theFailureBoxWanted = false;

namespace {

TextBuffer theLastNotice;

} // namespace

void showFailureNotice(TextBuffer& message)
{
    // A notice that cannot be kept leaves none rather than half of one; the box still shows it.
    theLastNotice.Truncate(0);
    if (!theLastNotice.Append(message))
        theLastNotice.Truncate(0);
    if (!theFailureBoxWanted)
        return;
    TextBuffer title = serviceDisplayName();
    showFailureBox(title.CStr(), message.CStr());
}

const char* lastFailureNotice() { return theLastNotice.CStr(); }
