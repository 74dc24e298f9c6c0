// What MinGW's start-up code calls or names that no program of this project needs from its library.
// SPDX-License-Identifier: Apache-2.0

// The start-up code installs _matherr, through __mingw_setusermatherr, only when the runtime's
// debugging switch (_MINGW_INSTALL_DEBUG_MATHERR) is 1, which no launcher sets, so the C
// runtime's own handling stands. Named all the same, the library's handler would bring its
// message texts into every launcher, and its installer an import; these take over the names. The
// installer's library file also holds what the maths functions report through: a program that
// used them would bring that file in, and the linker would refuse the second installer.
extern "C" int _matherr(void* /*error*/) { return 0; }
extern "C" void __mingw_setusermatherr(int (* /*handler*/)(void*)) {}

// The start-up code runs the relocator over the pseudo-relocations the linker writes for data
// imported from a DLL without dllimport. Every Windows program here is linked with
// --disable-auto-import and --disable-runtime-pseudo-reloc, so the linker refuses such an import
// and the list is always empty: the library's relocator would walk it, with its section and
// memory-protection code and messages (4 KiB of an x86_64 launcher), and change nothing.
extern "C" void _pei386_runtime_relocator() {}
