// Requests to end while packaging (Ctrl+C, a closed terminal, termination): noted, so that the run stops where it is and removes its temporary file.
// SPDX-License-Identifier: Apache-2.0
#pragma once

// Notes the signals by which the user, the terminal or the system asks the program to end
// (on Windows, Ctrl+C arrives as SIGINT) instead of ending the process; a signal the caller
// set to be ignored stays ignored.
void watchInterruptions();

// The signal that arrived, or 0.
int interruption();

// Ends the process by the signal that arrived, as it would have ended without the watch, so
// that the caller sees how it ended. Returns when none arrived.
void endByInterruption();
