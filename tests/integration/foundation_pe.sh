#!/usr/bin/env bash
# The Windows executables read from their PE files: exports, imports, string tables, version record, manifest.
# SPDX-License-Identifier: Apache-2.0
. "$(dirname "$0")/lib.sh"
version=$1

# The 16 texts of a string table block as resources/messages.tsv gives them, line feeds written \n.
expected_block() { # block language
  awk -F'\t' -v block="$1" -v language="$2" '
    /^#/ || NF < 4 || $3 != language { next }
    int($1 / 16) + 1 == block { text = $0; sub(/^[^\t]*\t[^\t]*\t[^\t]*\t/, "", text); entry[$1 % 16] = text }
    END { for (i = 0; i < 16; i++) print entry[i] }' "$WYR_SOURCE_DIR/resources/messages.tsv"
}

# Vista, 7, 8, 8.1 and 10 (which 11 shares), in that order.
supported_systems='{e2011457-1546-43c5-a5fe-008deee3d3f0}
{35138b9a-5d96-4fbd-8e2d-a2440225f93a}
{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}
{1f676c76-80e1-4239-95bb-83d0f6d0da78}
{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}'

check_pe() { # arch objdump file export1 export2 subsystem
  local arch=$1 objdump=$2 file=$3 subsystem=$6
  local dump
  dump=$("$objdump" -p "$file")
  local names
  names=$(printf '%s\n' "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^\s*\[\s*\([0-9]*\)\] \(.*\)$/\1 \2/p')
  expect_eq "$arch exports, in ordinal order" "0 $4"$'\n'"1 $5" "$names"
  expect_contains "$arch ordinal base" "Ordinal Base 1" "$dump"
  # Each export points into the code: an export the linker could not resolve reads as an address
  # outside every section, and the runtime would find nothing there.
  local text_start text_size rvas rva
  read -r text_start text_size < <("$objdump" -h "$file" | awk '$2 == ".text" { print "0x" $4, "0x" $3 }')
  rvas=$(printf '%s\n' "$dump" | sed -n 's/^\s*\[\s*[0-9]*\] +base\[\s*[0-9]*\] \([0-9a-f]*\) Export RVA$/\1/p')
  [ "$(wc -l <<<"$rvas")" -eq 2 ] || fail "$arch: the export addresses were not read from the dump"
  for rva in $rvas; do
    image_base=$(printf '%s\n' "$dump" | awk '$1 == "ImageBase" { print "0x" $2 }')
    (( 0x$rva + image_base >= text_start && 0x$rva + image_base < text_start + text_size )) ||
      fail "$arch: an export's address 0x$rva lies outside the code"
  done
  local dlls
  dlls=$(printf '%s\n' "$dump" | sed -n 's/^\s*DLL Name: //p' | tr '[:lower:]' '[:upper:]' | sort | tr '\n' ' ')
  for dll in $dlls; do
    case $dll in KERNEL32.DLL|ADVAPI32.DLL|MSVCRT.DLL|USER32.DLL|SHELL32.DLL) ;; *) fail "$arch imports non-system $dll" ;; esac
  done
  expect_contains "$arch imports KERNEL32" "KERNEL32.DLL" "$dlls"
  # Functions that older Windows lacks are looked up at run time: imported, they would keep the
  # executable from starting there at all.
  local functions
  functions=$(printf '%s\n' "$dump" | awk '/^[ \t]*DLL Name:/ { dll = 1 } dll && NF == 3 && $2 ~ /^[0-9]+$/ { print $3 }')
  grep -qx LoadLibraryA <<<"$functions" || fail "$arch: no imported functions read from the dump"
  # SetDllDirectoryA came with XP SP1, AttachConsole with XP, GetFileSizeEx with 2000, the slim
  # locks, condition variables and GetTickCount64 with Vista.
  for name in SetDllDirectoryA AttachConsole GetFileSizeEx GetTickCount64 AcquireSRWLockExclusive \
              ReleaseSRWLockExclusive SleepConditionVariableSRW WakeAllConditionVariable; do
    ! grep -qx "$name" <<<"$functions" || fail "$arch imports $name, which older Windows lacks"
  done
  expect_eq "$arch subsystem" "$subsystem" "$(printf '%s\n' "$dump" | sed -n 's/^Subsystem\t*//p')"
  local resources="$WYR_SOURCE_DIR/tests/integration/pe_resources.py"
  # The string table: blocks 1, 17, 18 and 65, both languages, entry by entry as the message source has them.
  local block language
  for block in 1 17 18 65; do
    for language in 1033 2052; do
      expect_eq "$arch string block $block/$language" "$(expected_block "$block" "$language")" \
        "$(python3 "$resources" "$file" 6 "$block" "$language" 2>&1)"
    done
  done
  # The version record names the product, its licence and the launcher's own file, and carries
  # the project's version, as text and as numbers.
  local key value
  while IFS='|' read -r key value; do
    expect_eq "$arch version record $key" "$value" "$(python3 "$resources" "$file" version "$key" 2>&1)"
  done <<CASES
ProductName|wyr
ProductVersion|$version
FileVersion|$version
LegalCopyright|Copyright the wyr developers; licensed under the Apache License 2.0
OriginalFilename|$(basename "$file")
CASES
  expect_eq "$arch numeric file and product versions" "$version.0"$'\n'"$version.0" \
    "$(python3 "$resources" "$file" fixed-version 2>&1)"
  # The manifest: no elevation, and every Windows from Vista to 10 declared supported.
  local manifest
  manifest=$(python3 "$resources" "$file" manifest 2>&1)
  expect_contains "$arch manifest runs as invoker" '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>' "$manifest"
  expect_eq "$arch manifest supported systems" "$supported_systems" \
    "$(printf '%s\n' "$manifest" | sed -n 's/.*<supportedOS Id="\([^"]*\)".*/\1/p')"
  # UTF-8 as the ANSI code page, for the launcher and for the packager beside it.
  local tool
  for tool in "$file" "$(dirname "$file")/wyr-pack.exe"; do
    expect_contains "$arch $(basename "$tool") code page" \
      '<activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">UTF-8</activeCodePage>' \
      "$(python3 "$resources" "$tool" manifest 2>&1)"
  done
}

# The console launcher and the windowless one differ only in their subsystem.
while IFS='|' read -r launcher subsystem; do
  check_pe "x86_64 $launcher" x86_64-w64-mingw32-objdump "$WYR_WIN64_DIR/$launcher" \
    Java_com_plovatek_wyr_ServiceStatusManager_nativeSetServiceStatus \
    Java_com_plovatek_wyr_ServiceStatusManager_nativeSetServiceStatusHandler "$subsystem"
  check_pe "i686 $launcher" i686-w64-mingw32-objdump "$WYR_WIN32_DIR/$launcher" \
    _Java_com_plovatek_wyr_ServiceStatusManager_nativeSetServiceStatus@12 \
    _Java_com_plovatek_wyr_ServiceStatusManager_nativeSetServiceStatusHandler@12 "$subsystem"
done <<'CASES'
wyr.exe|00000003	(Windows CUI)
wyrw.exe|00000002	(Windows GUI)
CASES

# The Linux launcher exports the same natives, undecorated, as dynamic symbols.
for name in nativeSetServiceStatus nativeSetServiceStatusHandler; do
  expect_contains "linux dynamic symbol $name" "Java_com_plovatek_wyr_ServiceStatusManager_$name" \
    "$(nm -D --defined-only "$WYR_LINUX_DIR/wyr")"
done
finish
