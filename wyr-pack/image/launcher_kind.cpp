// Which kind of program a launcher file is, from its ELF magic or its PE machine and subsystem fields.
#include "wyr-pack/image/launcher_kind.h"

#include <stdio.h>
#include <string.h>

#include "platform/pe_image.h"
#include "text/little_endian.h"

namespace {

const uint16_t subsystemWindowsGui = 2;
const uint16_t subsystemWindowsConsole = 3;
// The ELF header's e_machine: at byte 18, in the file's byte order, little-endian on every target.
const size_t elfMachineOffset = 18;
const uint16_t elfMachineI386 = 3;
const uint16_t elfMachineAmd64 = 62;
const uint16_t elfMachineAarch64 = 183;

std::string hexadecimal(uint16_t machine)
{
    char number[16];
    snprintf(number, sizeof number, "0x%x", machine);
    return number;
}

} // namespace

LauncherFacts readLauncherFacts(const uint8_t* bytes, size_t size)
{
    LauncherFacts facts;
    if (size >= 4 && memcmp(bytes,
                            "\x7f"
                            "ELF",
                            4) == 0) {
        facts.kind = LauncherKind::elf;
        if (size < elfMachineOffset + 2)
            return facts;
        uint16_t machine = readLittleEndian16(bytes + elfMachineOffset);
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
    facts.machine = machine == peMachineAmd64 ? "x86_64" : machine == peMachineI386 ? "i686" : hexadecimal(machine);
    uint16_t subsystem = image.optionalField16(PeSubsystemField);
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
