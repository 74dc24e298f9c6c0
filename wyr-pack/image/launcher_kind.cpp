// Which kind of program a launcher file is, from its ELF magic or its PE machine and subsystem fields.
// SPDX-License-Identifier: Apache-2.0
#include "wyr-pack/image/launcher_kind.h"

#include <stdio.h>

#include "formats/elf_header.h"
#include "formats/pe_image.h"

namespace {

// The PE optional header's Subsystem values for a Windows GUI program and a character-mode one;
// any other value leaves the kind unknown.
const uint16_t subsystemWindowsGui = 2;
const uint16_t subsystemWindowsConsole = 3;

// Lower-case hexadecimal with a "0x" prefix and no padding, so the number 0x1c4 reads "0x1c4"; 16
// bytes hold the longest, "0xffff".
std::string hexadecimal(uint16_t machine)
{
    char number[16];
    snprintf(number, sizeof number, "0x%x", machine);
    return number;
}

} // namespace

// An ELF file's kind is elf even when its identity cannot be read, and then its machine stays
// empty. Anything else is tried as a PE; when that fails, both fields keep their defaults, unknown
// and empty.
LauncherFacts readLauncherFacts(const uint8_t* bytes, size_t size)
{
    LauncherFacts facts;
    if (isElf(bytes, size)) {
        facts.kind = LauncherKind::elf;
        ElfIdentity identity;
        if (!readElfIdentity(bytes, size, identity))
            return facts;
        uint16_t machine = identity.machine;
        facts.machine = machine == elfMachineAmd64     ? "x86_64"
                        : machine == elfMachineI386    ? "i686"
                        : machine == elfMachineAarch64 ? "aarch64"
                                                       : hexadecimal(machine);
        return facts;
    }
    PeImage image;
    if (!image.read(bytes, size))
        return facts;
    uint16_t machine = image.machine();
    // On the PE side only the two Intel machines get names, so an ARM64 PE shows as its number.
    facts.machine = machine == peMachineAmd64 ? "x86_64" : machine == peMachineI386 ? "i686" : hexadecimal(machine);
    uint16_t subsystem = image.optionalField16(PeSubsystemField);
    facts.kind = subsystem == subsystemWindowsGui       ? LauncherKind::windowless
                 : subsystem == subsystemWindowsConsole ? LauncherKind::console
                                                        : LauncherKind::unknown;
    return facts;
}

// Only the kind chooses the wording, and a Linux program's machine is never named in it.
std::string describeLauncher(const LauncherFacts& facts)
{
    switch (facts.kind) {
    case LauncherKind::elf: return "Linux program";
    case LauncherKind::console: return "console Windows " + facts.machine + " program (console subsystem)";
    case LauncherKind::windowless: return "windowless Windows " + facts.machine + " program (GUI subsystem)";
    case LauncherKind::unknown: break;
    }
    return "program of an unknown kind";
}
