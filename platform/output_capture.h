// Capturing the process's standard output and error into the service's log, where the platform keeps no service output.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stddef.h>
#include <stdint.h>

// Where captured output goes. Only the capture's writing thread calls it, one call at a time,
// and it is called until the process ends.
class CapturedOutputSink {
public:
    virtual ~CapturedOutputSink() = default;
    // Bytes as the program wrote them.
    virtual void write(const char* bytes, size_t count) = 0;
    // Lines lost before they reached the sink; 0 only asks that losses not yet told be told.
    virtual void addDropped(uint64_t lines) = 0;
};

// Sends everything written to standard output and error from now on (the process's standard
// handles and descriptors 1 and 2 of the C libraries, the launcher's and the Java runtime's)
// through a thread of its own into 'sink', which must live as long as the process. The program never waits
// for the files: what cannot keep up is dropped and counted. False where nothing is captured:
// on Linux, whose service manager keeps the output, or when the redirection failed.
bool startOutputCapture(CapturedOutputSink& sink);

// Waits, for a few seconds at most, until what was written so far has reached the log; the
// process's end calls it by itself. Returns at once when nothing is captured.
void finishOutputCapture();
