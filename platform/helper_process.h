// Running this executable again as a helper: left to run in the background, or waited for.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stdint.h>

#include "text/text_buffer.h"

// Starts this executable with 'arguments' and does not wait for it. The helper keeps this
// process's current folder and environment but none of its handles or descriptors (its standard
// streams are the null device), and has no console, no window and a process group of its own: it
// outlives this process and a Ctrl+C given to it, and holds nothing open that whoever started
// this process waits on.
bool startBackgroundHelper(const TextList& arguments);

enum class HelperDetach {
    // Go on: this is the helper, on its own.
    detached,
    // Return at once with status 0: this is the short-lived first process, which startBackgroundHelper waits for.
    starterSide,
    failed,
};

// The first thing a helper started by startBackgroundHelper does: leaves its starter for good, so
// that the starter keeps no child behind, finished (POSIX) or running (a program that lists its
// children would see it), through a second process that startBackgroundHelper does not wait
// for; on POSIX it also closes whatever descriptors it inherited.
HelperDetach detachBackgroundHelper();

// Runs this executable with 'arguments' as startBackgroundHelper would and waits at most
// 'timeoutSeconds' for it; one still running then is ended. True, with its exit status in
// 'status', when it ended by itself.
bool runHelperAndWait(const TextList& arguments, int32_t timeoutSeconds, int& status);

// Another process, known by its number, watched until it ends.
class ProcessWatch {
public:
    ProcessWatch() = default;
    ProcessWatch(const ProcessWatch&) = delete;
    ProcessWatch& operator=(const ProcessWatch&) = delete;
    ~ProcessWatch();

    // False when no such process runs (any more).
    bool open(uint32_t process);
    // Waits at most 'milliseconds'; true once the process has ended (or was never found).
    bool waitForEnd(int32_t milliseconds);

private:
    uint32_t number = 0;
    // Only Windows waits on a handle; POSIX asks by the number.
    [[maybe_unused]] void* handle = nullptr;
    bool ended = true;
};
