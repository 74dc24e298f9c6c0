// The WYR_DEBUG trace, written through the console writer so that a path beyond the console's code page shows as it is.
// SPDX-License-Identifier: Apache-2.0
#include "platform/trace.h"

#include <string.h>

#include "platform/console.h"
#include "platform/process.h"
#include "text/text_buffer.h"

bool traceWanted()
{
    TextBuffer debug;
    return readEnvironment("WYR_DEBUG", debug) && debug.length > 0;
}

void trace(const char* topic, const char* subject, const char* verdict) { trace(topic, subject, verdict, ""); }

void trace(const char* topic, const char* subject, const char* verdict, const char* reason)
{
    if (!traceWanted())
        return;
    TextBuffer line("wyr: ");
    const char* const parts[] = {topic, " ", subject, ": ", verdict, reason, "\n"};
    // A line that cannot be stored whole is left out rather than cut short.
    for (const char* part : parts)
        if (!line.Append(part, static_cast<int32_t>(strlen(part))))
            return;
    writeStandardError(line.chars, line.length);
}
