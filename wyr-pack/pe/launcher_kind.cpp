// Which kind of program a launcher file is, from its ELF magic or its PE machine and subsystem fields.
#include "wyr-pack/pe/launcher_kind.h"

#include <stdio.h>
#include <string.h>

#include "wyr-pack/byte_order.h"

namespace {

// These are the standard PE COFF machine values for x86-64 and x86, and the standard
// optional-header subsystem values for Windows GUI and console programs.
const uint16_t machineAmd64 = 0x8664;
const uint16_t machineI386 = 0x14c;
const uint16_t subsystemWindowsGui = 2;
const uint16_t subsystemWindowsConsole = 3;

} // namespace

LauncherFacts readLauncherFacts(const uint8_t* bytes, size_t size)
{
    LauncherFacts facts;
    // The ELF magic is checked first. Any ELF file is reported as elf, with no machine read.
    if (size >= 4 && memcmp(bytes,
                            "\x7f"
                            "ELF",
                            4) == 0) {
        facts.kind = LauncherKind::elf;
        return facts;
    }
    // 64 bytes cover the DOS header through the 4-byte offset at 60 that points to the PE header.
    if (size < 64 || bytes[0] != 'M' || bytes[1] != 'Z')
        return facts;
    size_t header = read32(bytes + 60);
    // The subsystem field sits 68 bytes into the optional header in both PE32 and PE32+.
    if (header > size || size - header < 24 + 70 || memcmp(bytes + header, "PE\0\0", 4) != 0 ||
        read16(bytes + header + 20) < 70)
        return facts;
    uint16_t machine = read16(bytes + header + 4);
    char number[16];
    snprintf(number, sizeof number, "0x%x", machine);
    // Machines other than these two are shown in hex, as in 0xaa64.
    facts.machine = machine == machineAmd64 ? "x86_64" : machine == machineI386 ? "i686" : number;
    uint16_t subsystem = read16(bytes + header + 24 + 68);
    // Any subsystem other than GUI or console leaves the kind unknown, though the machine is still
    // recorded.
    facts.kind = subsystem == subsystemWindowsGui       ? LauncherKind::windowless
                 : subsystem == subsystemWindowsConsole ? LauncherKind::console
                                                        : LauncherKind::unknown;
    return facts;
}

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
