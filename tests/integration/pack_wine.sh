#!/usr/bin/env bash
# The Windows packager under wine64, and the packaged x86_64 launcher naming its new service.
# SPDX-License-Identifier: Apache-2.0
. "$(dirname "$0")/pack_lib.sh"
cd "$scratch" || exit 1

make_jar app.jar Hi "hi"
# wyr-pack.exe finds wyr.exe beside itself.
wine_run "$WYR_WIN64_DIR/wyr-pack.exe" -o packed.exe --mainclass Hi --service-name wine-pack-svc \
  --display-name "Packed under wine" app.jar
expect_eq "wyr-pack.exe status" 0 $?
inspect=$("$pack" --inspect packed.exe)
expect_contains "settings from wyr-pack.exe" "  mainclass Hi" "$inspect"
expect_contains "texts from wyr-pack.exe" "service name: wine-pack-svc
  display name: Packed under wine" "$inspect"
expect_eq "java reads it" "hi w" "$("$WYR_JDK_HOME/bin/java" -cp packed.exe Hi w)"
expect_eq "same bytes as the Linux packager" "$("$pack" -o linux.exe --launcher "$WYR_WIN64_DIR/wyr.exe" \
  --mainclass Hi --service-name wine-pack-svc --display-name "Packed under wine" app.jar && md5sum < linux.exe)" \
  "$(md5sum < packed.exe)"

# A second run replaces the earlier package in place.
wine_run "$WYR_WIN64_DIR/wyr-pack.exe" -o packed.exe --mainclass Other --no-bridge app.jar
expect_eq "wyr-pack.exe over an existing OUT" 0 $?
expect_contains "replaced package" "  mainclass Other" "$("$pack" --inspect packed.exe)"

# With --gui it takes the windowless launcher beside itself.
wine_run "$WYR_WIN64_DIR/wyr-pack.exe" -o gui.exe --gui --mainclass Hi app.jar
expect_eq "wyr-pack.exe --gui status" 0 $?
expect_eq "wyr-pack.exe --gui stub" "launcher: windowless Windows x86_64 program (GUI subsystem)" \
  "$("$pack" --inspect gui.exe | sed -n 2p)"

# Names beyond ASCII, in the ANSI code page throughout: an OUT, a folder of OUT, and the
# packager in such a folder finding the wyr.exe beside it. No temporary file stays behind.
mkdir ü wörk
cp "$WYR_WIN64_DIR/wyr-pack.exe" "$WYR_WIN64_DIR/wyr.exe" wörk/
while IFS='|' read -r tool out; do
  wine_run "$tool" -o "$out" --mainclass Hi app.jar
  expect_eq "$out: status" 0 $?
  expect_contains "$out: packaged" "  mainclass Hi" "$("$pack" --inspect "$out")"
done <<CASES
$WYR_WIN64_DIR/wyr-pack.exe|ü1.exe
$WYR_WIN64_DIR/wyr-pack.exe|ü/x.exe
wörk/wyr-pack.exe|wörk/packed.exe
CASES
expect_eq "no temporary files left" "" "$(find . -name '*wyr-pack-*')"

# Errors from the Windows build: status 1 and nothing left behind.
wine_run "$WYR_WIN64_DIR/wyr-pack.exe" -o bad.exe missing.jar
expect_eq "wyr-pack.exe missing jar status" 1 $?
[ -e bad.exe ] && fail "wyr-pack.exe left bad.exe"
# A read-only OUT (wine shows a file without write permission as read-only) is kept.
cp app.jar locked.exe && chmod 0444 locked.exe
output=$("$WYR_WINE" "$WYR_WIN64_DIR/wyr-pack.exe" -o locked.exe app.jar 2>&1 | strip_cr)
expect_contains "wyr-pack.exe read-only OUT refused" "'locked.exe' exists and is read-only" "$output"
expect_eq "wyr-pack.exe read-only OUT kept" "$(md5sum < app.jar)" "$(md5sum < locked.exe)"

# The icon and version record come out the same from the Windows build.
cp "$WYR_SOURCE_DIR/resources/wyr.ico" app.ico
desktop=(--icon app.ico --version-info FileVersion=3.1 --version-info "FileDescription=Packed app")
wine_run "$WYR_WIN64_DIR/wyr-pack.exe" -o desktop.exe "${desktop[@]}" app.jar
expect_eq "wyr-pack.exe with icon and version record" 0 $?
expect_eq "desktop: same bytes as the Linux packager" \
  "$("$pack" -o desktop-linux.exe --launcher "$WYR_WIN64_DIR/wyr.exe" "${desktop[@]}" app.jar && md5sum < desktop-linux.exe)" \
  "$(md5sum < desktop.exe)"

# Ctrl+C (wine turns SIGINT into it) removes the temporary file; the C runtime then ends the
# program by the signal with status 3.
make_sparse_jar big.jar 512
: > stderr
before=$(listing)
interrupt_while_writing INT big.exe stderr "$WYR_WINE" "$WYR_WIN64_DIR/wyr-pack.exe" -o big.exe --mainclass Big big.jar
expect_eq "Ctrl+C: status" 3 "$interrupted_status"
expect_eq "Ctrl+C: nothing left" "$before" "$(listing)"
expect_contains "Ctrl+C: message" "wyr-pack: interrupted; big.exe was not written" "$(strip_cr < stderr)"
rm -f big.jar stderr

# The launcher reads its string table at run time, also from the resource section that the
# icon and version record move it to: /install names the packaged service.
"$pack" -o named.exe --launcher "$WYR_WIN64_DIR/wyr.exe" --service-name "renamed-by-pack" "${desktop[@]}" app.jar
output=$(wine_run ./named.exe /install | strip_cr)
expect_contains "/install names the new service" "Service 'renamed-by-pack'" "$output"
wine_run ./named.exe /uninstall >/dev/null
finish
