// The splash screen that shows before the VM starts, drawn by the runtime's own splash library.
// SPDX-License-Identifier: Apache-2.0
#pragma once

// True for an option line's value that names the splash screen image ("-splash:FILE"), which
// the launcher takes and the VM never sees.
bool isSplashOption(const char* value);

// Shows the image of the last -splash: option line (a file; relative to the executable's
// folder), else the one the archive's manifest names in SplashScreen-Image (an entry of the
// archive). Called once the runtime's library is loaded: the splash library depends on it. A
// missing image or library is said in a warning; the launch goes on without a splash screen.
// An image the library cannot show goes unsaid, as with java.
void showSplashScreen(const char* jvmPath);
