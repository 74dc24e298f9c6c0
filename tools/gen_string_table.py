#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Turns resources/messages.tsv into the same 16-entry string table blocks for Windows (.rc) and Linux (C++),
and into the names of the message ids for the code (a C++ header)."""
import os
import re
import sys

LANGUAGES = (1033, 2052)
# Block 17 carries the application's service texts; the packager rewrites them in place, so
# the block is padded to hold the longest texts it accepts (in UTF-16 units). Their rooms are
# those of the limits header the launcher and wyr-pack compile with: each id names its constant.
LIMITS_HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "config", "limits.h")
SERVICE_ROOM_NAMES = {256: "serviceNameRoom", 257: "displayNameRoom", 258: "descriptionRoom", 259: "dependenciesRoom"}
SERVICE_BLOCK = 17
# The texts of block 66 (ids 1040 to 1055) also form the message table that the Windows event
# log reads its events' texts from (the executable is the service's event message file): each
# text under its id, which is the event's id.
EVENT_BLOCK = 66
# Ids the table must carry even when no text is given, so that their blocks exist.
REQUIRED_BLOCKS = (1, 17, 18, 65)


def read_messages(path):
    # The texts by (id, language) and the names by id; an id has one name, a name one id.
    texts, names = {}, {}
    with open(path, encoding="utf-8") as source:
        for number, line in enumerate(source, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t", 3)
            if len(fields) != 4 or not fields[0].isdigit() or not fields[1].isidentifier() or not fields[2].isdigit():
                sys.exit("%s:%d: not 'id<TAB>name<TAB>language<TAB>text'" % (path, number))
            ident, name, language, text = int(fields[0]), fields[1], int(fields[2]), fields[3]
            if names.get(ident, name) != name or any(n == name and i != ident for i, n in names.items()):
                sys.exit("%s:%d: id %d and name %s do not match the lines before" % (path, number, ident, name))
            names[ident] = name
            texts[(ident, language)] = text.replace("\\n", "\n")
    return texts, names


def read_service_room(path):
    """The rooms of the service texts by id, from the header's "const TYPE NAME = DIGITS;" lines."""
    constants = {}
    with open(path, encoding="utf-8") as header:
        for line in header:
            match = re.match(r"\s*const\s+\w+\s+(\w+)\s*=\s*(\d+)\s*;", line)
            if match:
                constants[match.group(1)] = int(match.group(2))
    missing = [name for name in SERVICE_ROOM_NAMES.values() if name not in constants]
    if missing:
        sys.exit("%s: no line 'const TYPE NAME = DIGITS;' for %s" % (path, ", ".join(missing)))
    return {ident: constants[name] for ident, name in SERVICE_ROOM_NAMES.items()}


def units_of(text):
    data = text.encode("utf-16-le")
    return [int.from_bytes(data[i:i + 2], "little") for i in range(0, len(data), 2)]


def build_blocks(texts, service_room):
    numbers = set(REQUIRED_BLOCKS) | {ident // 16 + 1 for ident, _ in texts}
    blocks = {}
    for number in sorted(numbers):
        for language in LANGUAGES:
            units = []
            for entry in range(16):
                text_units = units_of(texts.get(((number - 1) * 16 + entry, language), ""))
                units.append(len(text_units))
                units.extend(text_units)
            if number == SERVICE_BLOCK:
                room = 16 + sum(service_room.values())
                if len(units) > room:
                    sys.exit("service texts exceed their room")
                units.extend([0] * (room - len(units)))
            blocks[(number, language)] = units
    return blocks


def write_resource_script(blocks, texts, path):
    with open(path, "w", encoding="ascii") as out:
        out.write("// Generated from resources/messages.tsv; do not edit.\n")
        for (number, language), units in blocks.items():
            out.write("LANGUAGE 0x%02X, 0x%02X\n" % (language & 0x3FF, language >> 10))
            out.write("%d 6\nBEGIN\n" % number)
            for start in range(0, len(units), 12):
                row = ", ".join("0x%04X" % u for u in units[start:start + 12])
                out.write("  " + row + ("," if start + 12 < len(units) else "") + "\n")
            out.write("END\n")
        write_message_tables(texts, out)


def message_table(texts, language):
    """The message table resource of 'language': its block of the event log's texts, each entry
    a 16-bit length, the flag 1 (UTF-16), the text with a line end, zero-terminated and padded."""
    first = (EVENT_BLOCK - 1) * 16
    idents = sorted(i for i, l in texts if l == language and first <= i < first + 16)
    if not idents:
        return b""
    entries = bytearray()
    for ident in range(idents[0], idents[-1] + 1):
        text = texts.get((ident, language), "")
        data = (text + "\r\n").encode("utf-16-le") + b"\0\0"
        data += b"\0" * (-(len(data) + 4) % 4)
        entries += (len(data) + 4).to_bytes(2, "little") + (1).to_bytes(2, "little") + data
    header = (1).to_bytes(4, "little") + idents[0].to_bytes(4, "little") + idents[-1].to_bytes(4, "little")
    header += (16).to_bytes(4, "little")
    return header + entries


def write_message_tables(texts, out):
    for language in LANGUAGES:
        table = message_table(texts, language)
        if not table:
            continue
        words = [int.from_bytes(table[i:i + 2], "little") for i in range(0, len(table), 2)]
        out.write("LANGUAGE 0x%02X, 0x%02X\n" % (language & 0x3FF, language >> 10))
        out.write("1 11\nBEGIN\n")
        for start in range(0, len(words), 12):
            row = ", ".join("0x%04X" % w for w in words[start:start + 12])
            out.write("  " + row + ("," if start + 12 < len(words) else "") + "\n")
        out.write("END\n")


def write_table_source(blocks, path):
    # Layout: "WYRSTRT1", u32 count, then per block u16 number, u16 language, u32 byte offset
    # from the table's start, u32 byte size; then the blocks' units, little-endian.
    header = bytearray(b"WYRSTRT1") + len(blocks).to_bytes(4, "little")
    offset = len(header) + 12 * len(blocks)
    records, data = bytearray(), bytearray()
    for (number, language), units in blocks.items():
        size = 2 * len(units)
        records += number.to_bytes(2, "little") + language.to_bytes(2, "little")
        records += (offset + len(data)).to_bytes(4, "little") + size.to_bytes(4, "little")
        for u in units:
            data += u.to_bytes(2, "little")
    table = header + records + data
    with open(path, "w", encoding="ascii") as out:
        out.write("// Generated from resources/messages.tsv; do not edit.\n")
        out.write("#include \"platform/posix/string_table_data.h\"\n\n")
        out.write("WYR_STRING_TABLE_SECTION const unsigned char theStringTableData[%d] = {\n" % len(table))
        for start in range(0, len(table), 16):
            out.write("  " + ", ".join(str(b) for b in table[start:start + 16]) + ",\n")
        out.write("};\n")


def write_id_header(names, path):
    with open(path, "w", encoding="ascii") as out:
        out.write("// Generated from resources/messages.tsv; do not edit.\n#pragma once\n\n")
        out.write("// The ids of the texts in the string table, named as the table names them.\n")
        out.write("enum MessageId {\n")
        for ident, name in sorted(names.items()):
            out.write("    Message%s = %d,\n" % (name, ident))
        out.write("};\n")


def main():
    source, resource_script, table_source, id_header = sys.argv[1:5]
    limits = sys.argv[5] if len(sys.argv) > 5 else LIMITS_HEADER
    texts, names = read_messages(source)
    blocks = build_blocks(texts, read_service_room(limits))
    write_resource_script(blocks, texts, resource_script)
    write_table_source(blocks, table_source)
    write_id_header(names, id_header)


if __name__ == "__main__":
    main()
