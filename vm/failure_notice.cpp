// A launch failure's message in a box, for the windowless launcher started without a console.
#include "vm/failure_notice.h"

#include "platform/console.h"
#include "platform/messages.h"

bool theFailureBoxWanted = false;

void showFailureNotice(TextBuffer& message)
{
    if (!theFailureBoxWanted)
        return;
    TextBuffer title = serviceDisplayName();
    showFailureBox(title.CStr(), message.CStr());
}
