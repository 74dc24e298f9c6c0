// Ctrl+C and termination requests while packaging: noted, so that the run stops where it is and removes its temporary file.
// SPDX-License-Identifier: Apache-2.0
#pragma once

// Notes SIGINT and SIGTERM (on Windows, Ctrl+C arrives as SIGINT) instead of
// ending the process; a signal the caller set to be ignored stays ignored.
void watchInterruptions();

// The signal that arrived, or 0.
int interruption();

// Ends the process by the signal that arrived, as it would have ended without the watch, so
// that the caller sees how it ended. Returns when none arrived.
void endByInterruption();
