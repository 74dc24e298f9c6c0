// The start-up cache's helper process: waits for the run's start-up, builds the archive from its class list, seals it.
// SPDX-License-Identifier: Apache-2.0
#pragma once

// Runs the helper when 'args' (the words after the program's name) are the ones
// addStartupCacheOptions gave it and name a request it left in the user's cache folder; its exit
// status goes into 'status'. Any other command line that starts with the helper's command is
// refused with a non-zero status of its own; false for the rest, which are ordinary command lines.
bool runStartupCacheHelper(int count, char** args, int& status);
