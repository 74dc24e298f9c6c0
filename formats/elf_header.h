// The ELF header's identification, class, byte order and machine, as the launcher and wyr-pack read them.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stddef.h>
#include <stdint.h>

// The identification bytes: the magic, then the class and the byte order.
const unsigned char elfMagic[4] = {0x7F, 'E', 'L', 'F'};
enum : size_t { ElfClassField = 4, ElfByteOrderField = 5, ElfMachineField = 18 };
const unsigned char elfClass32 = 1;
const unsigned char elfClass64 = 2;
const unsigned char elfLittleEndian = 1;
const unsigned char elfBigEndian = 2;
// The whole header of each class.
const size_t elfHeaderSize32 = 0x34;
const size_t elfHeaderSize64 = 0x40;

// The machine numbers of the processors wyr's targets and their runtimes are built for.
const uint16_t elfMachineNone = 0;
const uint16_t elfMachineI386 = 3;
const uint16_t elfMachineArm = 40;
const uint16_t elfMachineAmd64 = 62;
const uint16_t elfMachineAarch64 = 183;

// True when 'bytes' begin with the ELF magic.
bool isElf(const unsigned char* bytes, size_t size);

struct ElfIdentity {
    unsigned char elfClass = 0;
    bool bigEndian = false;
    uint16_t machine = elfMachineNone;
};

// The class, the byte order and the machine, read in the file's own byte order. False when the
// bytes are no ELF file or end before the machine field.
bool readElfIdentity(const unsigned char* bytes, size_t size, ElfIdentity& identity);
