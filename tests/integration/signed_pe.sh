#!/usr/bin/env bash
# Authenticode-signed Windows executables: a signed package keeps its settings for the launcher's own
# reading code, and a signed launcher loses its signature when it is packaged.
# SPDX-License-Identifier: Apache-2.0
. "$(dirname "$0")/signing_lib.sh"
cd "$scratch" || exit 1
export LC_ALL=C.UTF-8
probe="$WYR_LINUX_DIR/tests/fixtures/config_probe/config_probe"

make_jar app.jar Hi "hi"
make_signing_certificate

# The probe's spelling of bytes: control bytes and bytes above 126 as <HH>.
escaped() {
  python3 -c 'import sys; d=sys.stdin.buffer.read(); sys.stdout.write("".join(chr(b) if 32 <= b <= 126 else "<%02X>" % b for b in d))'
}
# holds_end_signature FILE OFFSET: whether PK 05 06 occurs in FILE from OFFSET on.
# security_directory FILE: the file offset and size its security directory gives.
security_directory() {
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
header = struct.unpack_from("<I", data, 0x3C)[0]
optional = header + 24
directories = optional + (112 if struct.unpack_from("<H", data, optional)[0] == 0x20B else 96)
print(*struct.unpack_from("<II", data, directories + 4 * 8))
PY
}
holds_end_signature() { python3 -c 'import sys; sys.exit(0 if b"PK\x05\x06" in open(sys.argv[1], "rb").read()[int(sys.argv[2]):] else 1)' "$1" "$2"; }

for arch in win64 win32; do
  [ "$arch" = win32 ] && stub="$WYR_WIN32_DIR/wyr.exe" || stub="$WYR_WIN64_DIR/wyr.exe"
  # case | settings text size | osslsigncode options
  while IFS='|' read -r case size options; do
    settings_text "$case.txt" "$size" "mainclass Hi" "property case=$case"
    "$pack" -o "$arch-$case.exe" --launcher "$stub" --settings "$case.txt" --no-startup-cache app.jar || fail "$arch $case: pack"
    # shellcheck disable=SC2086
    sign "$arch-$case.exe" "$arch-$case-signed.exe" $options
    verify "$arch-$case-signed.exe" || fail "$arch $case: osslsigncode does not verify the signature"
    unsigned_size=$(stat -c %s "$arch-$case.exe")
    signed_size=$(stat -c %s "$arch-$case-signed.exe")
    [ $((signed_size - unsigned_size)) -gt 2070 ] || fail "$arch $case: the signature is too small to hide the settings"
    # The launcher's reading code, run by the probe on the signed file: the settings, nothing more.
    run=$("$probe" "file:$PWD/$arch-$case-signed.exe")
    expect_eq "$arch $case: settings of the signed file" "file:$PWD/$arch-$case-signed.exe=$(escaped < "$case.txt")" \
      "$(printf '%s\n' "$run" | grep '^file:')"
    inspect=$("$pack" --inspect "$arch-$case-signed.exe")
    table_start=$(( (unsigned_size + 7) / 8 * 8 ))
    expect_contains "$arch $case: --inspect reports the signature" \
      "signature: $((signed_size - table_start)) bytes (certificate table at byte $table_start)" "$inspect"
    expect_contains "$arch $case: --inspect reads the settings" "  property case=$case" "$inspect"
    expect_contains "$arch $case: unsigned, no signature" "signature: none" "$("$pack" --inspect "$arch-$case.exe")"
    if [ "$case" = url ]; then
      holds_end_signature "$arch-$case-signed.exe" "$table_start" ||
        fail "$arch $case: the signature was meant to hold PK 05 06"
    fi
  done <<CASES
short|40|
longest|2048|
url|200|-i http://PK$(printf '\005\006').example/ -n wyr
CASES

  # A signed launcher packages exactly as the unsigned one: no signature, a checksum of its own; also
  # with an icon and version record, whose new resource section the signature would have covered.
  sign "$stub" "$arch-signed-stub.exe"
  for flags in "" "--icon $WYR_SOURCE_DIR/resources/wyr.ico --version-info ProductName=Signed"; do
    label="$arch${flags:+ with an icon and version record}"
    # shellcheck disable=SC2086
    "$pack" -o "$arch-from-signed.exe" --launcher "$arch-signed-stub.exe" $flags --mainclass Hi app.jar ||
      fail "$label: signed stub"
    # shellcheck disable=SC2086
    "$pack" -o "$arch-from-unsigned.exe" --launcher "$stub" $flags --mainclass Hi app.jar
    cmp -s "$arch-from-signed.exe" "$arch-from-unsigned.exe" ||
      fail "$label: packaging a signed launcher differs from packaging the unsigned one"
    expect_contains "$label: the copied signature is gone" "signature: none" "$("$pack" --inspect "$arch-from-signed.exe")"
  done
  expect_contains "$arch: a bare signed launcher" "archive: none" "$("$pack" --inspect "$arch-signed-stub.exe")"
  # Bytes appended after signing leave a signature that no longer ends the launcher: still no
  # signature the package may claim.
  { cat "$arch-signed-stub.exe"; printf 'appended after signing'; } > "$arch-stale-stub.exe"
  [ "$(security_directory "$arch-stale-stub.exe")" != "0 0" ] || fail "$arch: the stale launcher lost its directory"
  "$pack" -o "$arch-from-stale.exe" --launcher "$arch-stale-stub.exe" --mainclass Hi app.jar || fail "$arch: stale stub"
  expect_eq "$arch: no stale signature in the package" "0 0" "$(security_directory "$arch-from-stale.exe")"
done
finish
