// The maths error handler that MinGW's start-up code names: one that is never installed.
// SPDX-License-Identifier: Apache-2.0

// The start-up code installs _matherr only when the runtime's debugging switch
// (_MINGW_INSTALL_DEBUG_MATHERR) is 1, which no launcher sets, so the C runtime's own handling
// stands. Named all the same, the library's handler would bring its message texts into every
// launcher; this one takes over the name, and would leave each error to the C runtime (0).
extern "C" int _matherr(void* /*error*/) { return 0; }
