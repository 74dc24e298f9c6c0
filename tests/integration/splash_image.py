#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Splash screen test images: writes a one-colour PNG, and reads the screen that Xvfb keeps in an XWD file.

  splash_image.py png OUT WIDTH HEIGHT RRGGBB   a PNG of one colour
  splash_image.py count SCREEN RRGGBB           how many of the screen's pixels have that colour
  splash_image.py topng SCREEN OUT              the screen as a PNG, to look at
"""
import struct
import sys
import zlib


def write_png(path, width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\0" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def read_screen(path):
    """The screen's rows of RGB bytes, from the XWD file of a 24 or 32-bit TrueColor Xvfb screen."""
    with open(path, "rb") as screen:
        data = screen.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height, byte_order = fields[0], fields[4], fields[5], fields[7]
    bits_per_pixel, bytes_per_line, masks, colours = fields[11], fields[12], fields[14:17], fields[19]
    if bits_per_pixel != 32:
        sys.exit(f"splash_image.py: {path}: {bits_per_pixel} bits per pixel, only 32 are read")
    start = header_size + 12 * colours
    order = "<" if byte_order == 0 else ">"
    shifts = [(mask & -mask).bit_length() - 1 for mask in masks]
    rows = []
    for y in range(height):
        line = data[start + y * bytes_per_line:start + y * bytes_per_line + 4 * width]
        pixels = struct.unpack(f"{order}{width}I", line)
        rows.append(bytes(((p & m) >> s) & 0xFF for p in pixels for m, s in zip(masks, shifts)))
    return width, height, rows


def main(args):
    if args[0] == "png":
        width, height, colour = int(args[2]), int(args[3]), bytes.fromhex(args[4])
        write_png(args[1], width, height, [colour * width] * height)
    elif args[0] == "count":
        _, _, rows = read_screen(args[1])
        colour = bytes.fromhex(args[2])
        print(sum(sum(1 for x in range(0, len(row), 3) if row[x:x + 3] == colour) for row in rows))
    elif args[0] == "topng":
        width, height, rows = read_screen(args[1])
        write_png(args[2], width, height, rows)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
