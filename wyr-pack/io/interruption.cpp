// Requests to end while packaging (Ctrl+C, a closed terminal, termination): noted, so that the run stops where it is and removes its temporary file.
// SPDX-License-Identifier: Apache-2.0
#include "wyr-pack/io/interruption.h"

#include <signal.h>

#include "platform/process.h"

namespace {

volatile sig_atomic_t arrived = 0;

void note(int signal)
{
    arrived = signal;
    // Some C runtimes reset the handler before calling it; a second signal is noted as well.
    ::signal(signal, note);
}

} // namespace

void watchInterruptions()
{
    for (int index = 0; index < endRequestSignalCount; ++index) {
        int signal = endRequestSignals[index];
        // A signal ignored by whoever started wyr-pack (nohup's SIGHUP) stays ignored.
        if (::signal(signal, note) == SIG_IGN)
            ::signal(signal, SIG_IGN);
    }
}

int interruption() { return arrived; }

void endByInterruption()
{
    int signal = arrived;
    if (signal == 0)
        return;
    ::signal(signal, SIG_DFL);
    raise(signal);
}
