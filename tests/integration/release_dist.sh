#!/usr/bin/env bash
# The release files as users get them: the Debian package installed, used and purged on this machine,
# lintian's verdict on it, the archives' layout, and the Windows zip's wyr-pack.exe packaging the
# demo for Linux and for Windows under wine.
# SPDX-License-Identifier: Apache-2.0
. "$(dirname "$0")/lib.sh"
require_windows_jdk 17
build_root=$(dirname "$WYR_LINUX_DIR")
jar="$WYR_LINUX_DIR/examples/hello/hello.jar"
jvmdll=$(winpath "$windows_jdk/bin/server/jvm.dll")
export JAVA_HOME="$WYR_JDK_HOME"
cd "$scratch" || exit 1

if [ "$(id -u)" -ne 0 ]; then
  fail "dpkg -i and dpkg --purge need root: run this test as root, as CI does"
  finish
fi
if dpkg-query -W -f='${Status}' wyr 2>/dev/null | grep -q installed; then
  fail "a package wyr is installed on this machine already; the test would remove it"
  finish
fi

# A build folder without the programs is named, and nothing is written.
mkdir -p unbuilt/linux
message=$(bash "$WYR_SOURCE_DIR/tools/dist.sh" unbuilt "$scratch/no-dist" 2>&1)
expect_eq "dist from an unbuilt folder: status" 1 $?
expect_contains "dist from an unbuilt folder" "$scratch/unbuilt/linux/wyr-pack is not built" "$message"
[ -e no-dist ] && fail "dist from an unbuilt folder left $scratch/no-dist"

bash "$WYR_SOURCE_DIR/tools/dist.sh" "$build_root" "$scratch/dist" >/dev/null || fail "tools/dist.sh"
expect_eq "dist files, named by the version" "SHA256SUMS
wyr-$WYR_VERSION-linux-x86_64.tar.gz
wyr-$WYR_VERSION-windows-x86_64.zip
wyr_${WYR_VERSION}_amd64.deb" "$(ls dist)"
(cd dist && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the files"

# The layout wyr-pack's lookup expects, and the README with the files its links lead to (the
# guide's chapters among them); the Windows zip has wyr-pack.exe in place of wyr-pack.
layout=$( (printf '%s\n' bin/wyr-pack lib/wyr/linux-x86_64/wyr lib/wyr/windows-i686/wyr.exe lib/wyr/windows-i686/wyrw.exe \
  lib/wyr/windows-x86_64/wyr.exe lib/wyr/windows-x86_64/wyrw.exe share/doc/wyr/ARCHITECTURE.md \
  share/doc/wyr/CHANGES.md share/doc/wyr/CONTRIBUTING.md share/doc/wyr/LICENSE share/doc/wyr/README.md \
  share/java/wyr-bridge.jar share/man/man1/wyr-pack.1
  cd "$WYR_SOURCE_DIR" && printf 'share/doc/wyr/%s\n' docs/*.md) | sort)
expect_eq "tar.gz layout" "$layout" \
  "$(tar -tzf "dist/wyr-$WYR_VERSION-linux-x86_64.tar.gz" | grep -v '/$' | sed 's|^[^/]*/||' | sort)"
expect_eq "zip layout" "$(printf '%s\n' "$layout" | sed 's|^bin/wyr-pack$|bin/wyr-pack.exe|; /share\/man/d' | sort)" \
  "$(unzip -Z1 "dist/wyr-$WYR_VERSION-windows-x86_64.zip" | sed 's|^[^/]*/||' | sort)"

# The licence: Apache 2.0 in Debian's machine-readable copyright, which points to Debian's own copy
# of the text; the archives carry the text itself.
deb="dist/wyr_${WYR_VERSION}_amd64.deb"
copyright=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/wyr/copyright)
expect_contains "copyright: the licence of every file" "Files: *
Copyright: " "$copyright"
expect_contains "copyright: Apache-2.0" "License: Apache-2.0

License: Apache-2.0
 Licensed under the Apache License, Version 2.0" "$copyright"
expect_contains "copyright: Debian's copy of the text" "/usr/share/common-licenses/Apache-2.0" "$copyright"
expect_eq "the .deb holds no LICENSE beside its copyright" "" \
  "$(dpkg-deb -c "$deb" | grep -E 'share/doc/wyr/LICENSE')"
expect_eq "the tar.gz's LICENSE is the tree's" "$(md5sum <"$WYR_SOURCE_DIR/LICENSE")" \
  "$(tar -xzOf "dist/wyr-$WYR_VERSION-linux-x86_64.tar.gz" "wyr-$WYR_VERSION-linux-x86_64/share/doc/wyr/LICENSE" | md5sum)"
# The maintainer: WYR_MAINTAINER, else the documented default; nothing else changes with it.
expect_eq "default maintainer" "wyr maintainers <maintainers@users.noreply.c-seed-b9f3de8b.example>" \
  "$(dpkg-deb -f "$deb" Maintainer)"
WYR_MAINTAINER="Ann Example <ann@example.org>" bash "$WYR_SOURCE_DIR/tools/dist.sh" "$build_root" "$scratch/dist-ann" \
  >/dev/null || fail "tools/dist.sh with WYR_MAINTAINER"
expect_eq "WYR_MAINTAINER" "Ann Example <ann@example.org>" "$(dpkg-deb -f "dist-ann/wyr_${WYR_VERSION}_amd64.deb" Maintainer)"
expect_contains "WYR_MAINTAINER in the copyright" "Upstream-Contact: Ann Example <ann@example.org>" \
  "$(dpkg-deb --fsys-tarfile "dist-ann/wyr_${WYR_VERSION}_amd64.deb" | tar -xOf - ./usr/share/doc/wyr/copyright)"
for archive in "wyr-$WYR_VERSION-linux-x86_64.tar.gz" "wyr-$WYR_VERSION-windows-x86_64.zip"; do
  cmp -s "dist/$archive" "dist-ann/$archive" || fail "WYR_MAINTAINER changed $archive"
done

lint=$(lintian --fail-on error,warning --display-info "dist/wyr_${WYR_VERSION}_amd64.deb" 2>&1)
lint_status=$?
echo "lintian:"
echo "${lint:-  (nothing to say)}"
expect_eq "lintian's verdict" 0 "$lint_status"
expect_eq "lintian errors and warnings" "" "$(grep -E '^[EW]: ' <<<"$lint")"
# Debian's hardening, as lintian's information tags tell it: every symbol bound at start, the
# checked copying and printing functions, no compiler notes left in the programs.
for tag in hardening-no-bindnow hardening-no-fortify-functions binary-has-unneeded-section; do
  expect_eq "lintian: $tag" "" "$(grep -E "^I: wyr: $tag( |$)" <<<"$lint")"
done

# Installed from the package: packages the demo for Windows, which runs under wine; purged, it
# leaves nothing behind.
trap 'dpkg --purge wyr >/dev/null 2>&1; settle_wine_helpers; rm -rf "$scratch"' EXIT
dpkg -i "dist/wyr_${WYR_VERSION}_amd64.deb" >/dev/null || fail "dpkg -i"
files=$(dpkg -L wyr | while read -r path; do [ -d "$path" ] || echo "$path"; done)
expect_contains "--list-targets, installed" "windows-x86_64: /usr/lib/wyr/windows-x86_64 wyr.exe wyrw.exe" \
  "$(/usr/bin/wyr-pack --list-targets)"
/usr/bin/wyr-pack --target windows-x86_64 -o deb-hello.exe --jvmdll "$jvmdll" "$jar" || fail "/usr/bin/wyr-pack"
expect_contains "packaged by the installed wyr-pack, under wine" "Hello from wyr with 1 argument(s)
  argument 1: one" "$(wine_run "$scratch/deb-hello.exe" /test one | strip_cr)"
/usr/bin/wyr-pack --target windows-x86_64 --gui -o deb-desktop.exe "$jar" || fail "/usr/bin/wyr-pack --gui"
expect_contains "--gui from the installed wyr-pack" "launcher: windowless Windows x86_64 program" \
  "$(/usr/bin/wyr-pack --inspect deb-desktop.exe)"
dpkg --purge wyr >/dev/null || fail "dpkg --purge"
[ -n "$files" ] || fail "dpkg -L wyr listed no files"
for path in $files /usr/lib/wyr /usr/share/doc/wyr; do
  [ -e "$path" ] && fail "left after the purge: $path"
done

# The Windows zip: its wyr-pack.exe, under wine, packages the demo for Linux and for Windows.
unzip -q "dist/wyr-$WYR_VERSION-windows-x86_64.zip" -d zip
zip_pack=$(echo zip/*/bin/wyr-pack.exe)
wine_run "$zip_pack" --target linux-x86_64 -o "$(winpath "$scratch/hello")" "$(winpath "$jar")" ||
  fail "wyr-pack.exe --target linux-x86_64"
wine_run "$zip_pack" --target windows-x86_64 -o "$(winpath "$scratch/hello.exe")" --jvmdll "$jvmdll" \
  "$(winpath "$jar")" || fail "wyr-pack.exe --target windows-x86_64"
chmod +x hello
expect_contains "Linux program packaged by wyr-pack.exe" "Hello from wyr with 1 argument(s)
  argument 1: two" "$(./hello /test two)"
expect_contains "Windows program packaged by wyr-pack.exe, under wine" "Hello from wyr with 1 argument(s)
  argument 1: three" "$(wine_run "$scratch/hello.exe" /test three | strip_cr)"
finish
