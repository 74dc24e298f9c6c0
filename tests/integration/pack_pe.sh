#!/usr/bin/env bash
# Service texts rewritten in both Windows launchers, read back from their resource trees.
# SPDX-License-Identifier: Apache-2.0
. "$(dirname "$0")/pack_lib.sh"
cd "$scratch" || exit 1
export LC_ALL=C.UTF-8

make_jar app.jar Hi "hi"
# pe_checksum FILE: the PE checksum computed here, as 8 hex digits: 16-bit words summed with
# their carries folded back, the CheckSum field counted as 0, plus the file's length.
pe_checksum() {
  python3 - "$1" <<'PY'
import struct, sys
raw = open(sys.argv[1], "rb").read()
data = bytearray(raw) + bytes(len(raw) % 2)
field = struct.unpack_from("<I", data, 0x3C)[0] + 24 + 64
data[field:field + 4] = bytes(4)
total = 0
for (word,) in struct.iter_unpack("<H", data):
    total += word
    total = (total & 0xFFFF) + (total >> 16)
print("%08x" % (total + len(raw)))
PY
}
check_stub() { # arch objdump stub
  local arch=$1 objdump=$2 stub=$3
  "$pack" -o "$arch.exe" --launcher "$stub" --mainclass Hi --service-name "svc-$arch" \
    --display-name "显示名称 $arch" --description "Description of $arch" --depends "Tcpip/Dnscache" app.jar
  expect_eq "$arch pack status" 0 $?
  "$objdump" -p "$arch.exe" > dump || fail "$arch: objdump cannot parse the package"
  # Only the checksum changes, to the sum over the whole packaged file.
  expect_eq "$arch headers unchanged" "$("$objdump" -p "$stub" | grep -v 'file format\|^CheckSum')" \
    "$(grep -v 'file format\|^CheckSum' dump)"
  expect_eq "$arch checksum" "$(pe_checksum "$arch.exe")" "$(sed -n 's/^CheckSum\t*//p' dump)"
  expect_eq "$arch stub's own checksum" "$(pe_checksum "$stub")" "$("$objdump" -p "$stub" | sed -n 's/^CheckSum\t*//p')"
  for language in 1033 2052; do
    expect_eq "$arch texts $language" "svc-$arch
显示名称 $arch
Description of $arch
Tcpip/Dnscache" "$(pe_service_texts "$arch.exe" "$language")"
    # The block keeps the size the launcher reserves, and the other blocks are untouched.
    expect_eq "$arch block 65 $language" "$(python3 "$pe_resources" "$stub" 6 65 "$language")" \
      "$(python3 "$pe_resources" "$arch.exe" 6 65 "$language")"
  done
  expect_eq "$arch blocks listed" "$(python3 "$pe_resources" "$stub" 6)" "$(python3 "$pe_resources" "$arch.exe" 6)"
  expect_eq "$arch archive after the image" "PK" "$(tail -c +$(( $(stat -c %s "$stub") + 1 )) "$arch.exe" | head -c 2)"
  expect_eq "$arch java reads it" "hi x" "$("$WYR_JDK_HOME/bin/java" -cp "$arch.exe" Hi x)"
  expect_contains "$arch inspect" "service name: svc-$arch" "$("$pack" --inspect "$arch.exe")"
  expect_contains "$arch bare stub inspect" "archive: none" "$("$pack" --inspect "$stub")"
}
# An icon of bitmaps and PNGs. Editors give each image's planes and bits in the icon file's list;
# other tools leave them 0, and a width of 0 means 256.
python3 - <<'PY'
import struct, zlib
def bitmap(size):
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + bytes([0x20, 0x40, 0x80, 0xFF]) * size * size + bytes(4 * size)
def png(size):
    chunk = lambda kind, data: struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes([0x90, 0x30, 0x10, 0xFF]) * size for _ in range(size))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
# size, image, planes and bits as the list gives them
images = [(16, bitmap(16), 1, 32), (64, png(64), 1, 32), (256, png(256), 0, 0), (32, bitmap(32), 0, 0)]
out, offset = struct.pack("<HHH", 0, 1, len(images)), 6 + 16 * len(images)
for size, data, planes, bits in images:
    out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, planes, bits, len(data), offset)
    offset += len(data)
open("app.ico", "wb").write(out + b"".join(image[1] for image in images))
PY
# What Debian's pefile, a reader of its own, finds in a package: the checksum it computes, the
# fixed version numbers, the string table's texts, and each icon of the group with its image.
read_desktop() {
  /usr/bin/python3 - "$1" <<'PY'
import struct, sys, pefile
pe = pefile.PE(sys.argv[1])
print("checksum", pe.OPTIONAL_HEADER.CheckSum == pe.generate_checksum())
fixed = pe.VS_FIXEDFILEINFO[0]
split = lambda high, low: "%d.%d.%d.%d" % (high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF)
print("numbers", split(fixed.FileVersionMS, fixed.FileVersionLS), split(fixed.ProductVersionMS, fixed.ProductVersionLS))
for info in pe.FileInfo[0]:
    for table in getattr(info, "StringTable", []):
        for key, value in sorted(table.entries.items()):
            print("text", key.decode(), "=", value.decode("utf-8"))
    for var in getattr(info, "Var", []):
        print("translation", var.entry[b"Translation"])
types = {entry.id: entry for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries}
def data_of(entry):
    leaf = entry.directory.entries[0].data.struct
    return pe.get_data(leaf.OffsetToData, leaf.Size)
icons = {entry.id: data_of(entry) for entry in types[3].directory.entries}
group = data_of(types[14].directory.entries[0])
ico = open("app.ico", "rb").read()
for index in range(struct.unpack_from("<H", group, 4)[0]):
    width, height, _, _, planes, bits, size, number = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * index)
    offset = struct.unpack_from("<I", ico, 6 + 16 * index + 12)[0]
    print("icon", width, height, planes, bits, icons[number] == ico[offset:offset + size])
PY
}
check_desktop() { # arch stub
  local arch=$1 stub=$2
  "$pack" -o "desktop-$arch.exe" --launcher "$stub" --mainclass Hi --service-name "svc-$arch" --icon app.ico \
    --version-info FileVersion=2.5.1 --version-info productversion=7.0.65535.3 \
    --version-info "CompanyName=Plovatek Ltd" --version-info "FileDescription=Hello 桌面 $arch" \
    --version-info ProductName=Hello --version-info "LegalCopyright=(c) 2026" \
    --version-info OriginalFilename=hello.exe --version-info InternalName=hello app.jar 2> err
  expect_eq "$arch desktop pack status" "0 " "$? $(cat err)"
  expect_eq "$arch read back by pefile" "checksum True
numbers 2.5.1.0 7.0.65535.3
text CompanyName = Plovatek Ltd
text FileDescription = Hello 桌面 $arch
text FileVersion = 2.5.1
text InternalName = hello
text LegalCopyright = (c) 2026
text OriginalFilename = hello.exe
text ProductName = Hello
text ProductVersion = 7.0.65535.3
translation 0x0409 0x04b0
icon 16 16 1 32 True
icon 64 64 1 32 True
icon 0 0 1 32 True
icon 32 32 1 32 True" "$(read_desktop "desktop-$arch.exe")"
  # The launcher's own resources move with the tree: its string blocks, with the new texts.
  expect_eq "$arch blocks kept" "$(python3 "$pe_resources" "$stub" 6)" "$(python3 "$pe_resources" "desktop-$arch.exe" 6)"
  expect_eq "$arch service name kept" "svc-$arch" "$(pe_service_texts "desktop-$arch.exe" 2052 | head -1)"
  expect_eq "$arch manifest kept" "$(python3 "$pe_resources" "$stub" manifest)" \
    "$(python3 "$pe_resources" "desktop-$arch.exe" manifest)"
  expect_eq "$arch desktop java reads it" "hi d" "$("$WYR_JDK_HOME/bin/java" -cp "desktop-$arch.exe" Hi d)"
  local inspect
  inspect=$("$pack" --inspect "desktop-$arch.exe")
  expect_contains "$arch inspect icon" "icon: 16x16 32-bit, 64x64 32-bit (PNG), 256x256 32-bit (PNG), 32x32 32-bit" "$inspect"
  expect_contains "$arch inspect numbers" "version record:
  FileVersion (number): 2.5.1.0
  ProductVersion (number): 7.0.65535.3" "$inspect"
  expect_contains "$arch inspect text" "  FileDescription: Hello 桌面 $arch" "$inspect"
  # Only what is given changes: the launcher's own icon and texts stay otherwise.
  "$pack" -o "name-$arch.exe" --launcher "$stub" --version-info ProductName=Only app.jar
  inspect=$("$pack" --inspect "name-$arch.exe")
  expect_contains "$arch one text" "  ProductName: Only" "$inspect"
  expect_contains "$arch launcher's icon kept" "$("$pack" --inspect "$stub" | grep '^icon: ')" "$inspect"
  expect_contains "$arch launcher's description kept" \
    "$("$pack" --inspect "$stub" | grep '^  FileDescription: ')" "$inspect"
}

check_stub x86_64 x86_64-w64-mingw32-objdump "$WYR_WIN64_DIR/wyr.exe"
check_stub i686 i686-w64-mingw32-objdump "$WYR_WIN32_DIR/wyr.exe"
check_stub x86_64-windowless x86_64-w64-mingw32-objdump "$WYR_WIN64_DIR/wyrw.exe"
check_stub i686-windowless i686-w64-mingw32-objdump "$WYR_WIN32_DIR/wyrw.exe"

# --gui: the stub it takes, told by --inspect and by the subsystem objdump reads; or the refusal.
mkdir -p lone misnamed
cp "$WYR_WIN64_DIR/wyr.exe" lone/wyr.exe
cp "$WYR_WIN64_DIR/wyr.exe" misnamed/wyr.exe
cp "$WYR_WIN64_DIR/wyr.exe" misnamed/wyrw.exe
# label | launcher | flags | launcher line of --inspect, or the refusal | subsystem
while IFS='|' read -r label launcher flags expected subsystem; do
  rm -f gui.exe
  # shellcheck disable=SC2086
  message=$("$pack" -o gui.exe --launcher "$launcher" $flags --mainclass Hi app.jar 2>&1)
  status=$?
  if [ -z "$subsystem" ]; then
    expect_eq "$label: status" 1 "$status"
    expect_contains "$label: refusal" "$expected" "$message"
    [ -e gui.exe ] && fail "$label: a refused --gui left gui.exe"
    continue
  fi
  expect_eq "$label: status" 0 "$status"
  expect_eq "$label: inspect" "launcher: $expected" "$("$pack" --inspect gui.exe | sed -n 2p)"
  expect_eq "$label: subsystem" "$subsystem" "$(x86_64-w64-mingw32-objdump -p gui.exe | sed -n 's/^Subsystem\t*\([0-9]*\).*/\1/p')"
done <<CASES
x86_64 console stub|$WYR_WIN64_DIR/wyr.exe|--gui|windowless Windows x86_64 program (GUI subsystem)|00000002
i686 console stub|$WYR_WIN32_DIR/wyr.exe|--gui|windowless Windows i686 program (GUI subsystem)|00000002
windowless stub named|$WYR_WIN32_DIR/wyrw.exe|--gui|windowless Windows i686 program (GUI subsystem)|00000002
windowless stub without --gui|$WYR_WIN64_DIR/wyrw.exe||windowless Windows x86_64 program (GUI subsystem)|00000002
console stub without --gui|$WYR_WIN64_DIR/wyr.exe||console Windows x86_64 program (console subsystem)|00000003
Linux stub|$WYR_LINUX_DIR/wyr|--gui|'$WYR_LINUX_DIR/wyr' is a Linux program; name a Windows launcher with --launcher|
nothing beside|lone/wyr.exe|--gui|there is no 'lone/wyrw.exe'; name one with --launcher|
console stub named wyrw|misnamed/wyr.exe|--gui|needs a windowless launcher, but 'misnamed/wyrw.exe' is a console Windows x86_64 program|
CASES
expect_eq "Linux inspect" "launcher: Linux program" "$("$pack" --inspect "$WYR_LINUX_DIR/wyr" | sed -n 2p)"
check_desktop x86_64 "$WYR_WIN64_DIR/wyr.exe"
check_desktop i686 "$WYR_WIN32_DIR/wyr.exe"

# A PE that is not a wyr launcher (the Windows packager itself) is refused.
if [ -f "$WYR_WIN64_DIR/wyr-pack.exe" ]; then
  expect_contains "other PE refused" "wyr-pack.exe' is not a wyr launcher" \
    "$("$pack" -o other.exe --launcher "$WYR_WIN64_DIR/wyr-pack.exe" app.jar 2>&1)"
  [ -e other.exe ] && fail "a refused launcher left other.exe"
fi
finish
