// Writes the service's failures into the system's log, where administrators look for them.
// SPDX-License-Identifier: Apache-2.0
#include "service/service_events.h"

#include "platform/messages.h"
#include "platform/service_control.h"

void reportServiceFailure(int messageId, int exitStatus, const char* detail)
{
    TextBuffer name = serviceName();
    TextBuffer format = loadMessageText(static_cast<uint16_t>(messageId));
    TextBuffer text;
    formatText(text, format.CStr(), name.CStr(), exitStatus, detail);
    reportServiceEvent(name.CStr(), text.CStr());
}
