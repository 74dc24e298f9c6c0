// Reads the ELF header's identification and machine from a file's first bytes.
// SPDX-License-Identifier: Apache-2.0
#include "formats/elf_header.h"

#include <string.h>

bool isElf(const unsigned char* bytes, size_t size)
{
    // The pointer and length are checked before the comparison, so a null or short buffer counts
    // as no ELF file and the magic's four bytes are never read past its end.
    return bytes != nullptr && size >= sizeof elfMagic && memcmp(bytes, elfMagic, sizeof elfMagic) == 0;
}

bool readElfIdentity(const unsigned char* bytes, size_t size, ElfIdentity& identity)
{
    // The machine field is two bytes at offset 18, so at least 20 bytes are needed.
    if (!isElf(bytes, size) || size < ElfMachineField + 2)
        return false;
    identity.elfClass = bytes[ElfClassField];
    identity.bigEndian = bytes[ElfByteOrderField] == elfBigEndian;
    const unsigned char* machine = bytes + ElfMachineField;
    // The two bytes are joined in the order the header's byte-order byte names: 0x3E 0x00 read
    // little-endian give 62.
    identity.machine =
        static_cast<uint16_t>(identity.bigEndian ? machine[0] << 8 | machine[1] : machine[1] << 8 | machine[0]);
    return true;
}
