// The bounded queue of captured output: whole lines kept, lines dropped and counted when it is full.
// SPDX-License-Identifier: Apache-2.0
#include "platform/output_queue.h"

#include <string.h>

#include "text/lines.h"

void OutputQueue::put(const char* bytes, size_t count)
{
    if (!overflowing && midLostLine) {
        // The rest of a line that lost a part before the last take.
        const char* lineEnd = static_cast<const char*>(memchr(bytes, '\n', count));
        size_t rest = lineEnd != nullptr ? static_cast<size_t>(lineEnd - bytes) + 1 : count;
        countLostLines(bytes, rest, dropped, midLostLine);
        bytes += rest;
        count -= rest;
    }
    size_t accepted = 0;
    if (!overflowing) {
        size_t room = capacity > static_cast<size_t>(queued.length) ? capacity - static_cast<size_t>(queued.length) : 0;
        accepted = count;
        if (count > room) {
            // What fits, up to its last line break: the program's lines stay whole.
            accepted = 0;
            for (size_t index = room; index > 0; --index) {
                if (bytes[index - 1] == '\n') {
                    accepted = index;
                    break;
                }
            }
        }
        if (accepted > 0 && !queued.Append(bytes, static_cast<int32_t>(accepted)))
            accepted = 0;
    }
    if (accepted < count) {
        overflowing = true;
        countLostLines(bytes + accepted, count - accepted, dropped, midLostLine);
    }
}

uint64_t OutputQueue::take(ByteArray& target)
{
    // Bytes that cannot be moved stay queued, with the lost lines after them, for the next take.
    if (!target.Append(queued))
        return 0;
    queued.Truncate(0);
    uint64_t lines = dropped;
    dropped = 0;
    overflowing = false;
    return lines;
}
