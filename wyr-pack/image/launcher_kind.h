// Which kind of program a launcher file is: Linux, or a Windows console or windowless one, and for which processor.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

enum class LauncherKind { unknown, elf, console, windowless };

struct LauncherFacts {
    LauncherKind kind = LauncherKind::unknown;
    // "x86_64", "i686", "aarch64" (ELF only), or the PE or ELF machine number in hexadecimal.
    std::string machine;
};

// Read from the ELF magic, or the PE header's machine and subsystem fields.
LauncherFacts readLauncherFacts(const uint8_t* bytes, size_t size);

// "windowless Windows x86_64 program (GUI subsystem)", "console Windows i686 program (console
// subsystem)", "Linux program", or "program of an unknown kind".
std::string describeLauncher(const LauncherFacts& facts);
