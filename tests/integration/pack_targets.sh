#!/usr/bin/env bash
# wyr-pack --target, --gui and --list-targets in an installed layout and in the build tree; the one
# version number.
# SPDX-License-Identifier: Apache-2.0
. "$(dirname "$0")/pack_lib.sh"
cd "$scratch" || exit 1
make_jar app.jar Hi "hi"

changes_version=$(sed -n 's/^## //p' "$WYR_SOURCE_DIR/CHANGES.md" | head -1)
expect_eq "CHANGES.md's top entry is the project's version" "$WYR_VERSION" "$changes_version"
expect_eq "wyr-pack --version" "wyr-pack $WYR_VERSION" "$("$pack" --version)"

# The installed layout, laid out by hand so that the sanitized build's wyr-pack runs in it too;
# i686 without its windowless launcher.
installed_root=$scratch/prefix
mkdir -p "$installed_root/bin" "$installed_root/lib/wyr/linux-x86_64" "$installed_root/lib/wyr/windows-x86_64" \
  "$installed_root/lib/wyr/windows-i686"
cp "$pack" "$installed_root/bin/"
cp "$WYR_LINUX_DIR/wyr" "$installed_root/lib/wyr/linux-x86_64/"
cp "$WYR_WIN64_DIR/wyr.exe" "$WYR_WIN64_DIR/wyrw.exe" "$installed_root/lib/wyr/windows-x86_64/"
cp "$WYR_WIN32_DIR/wyr.exe" "$installed_root/lib/wyr/windows-i686/"
# Only wyr-pack, and no build folders beside it.
bare=$scratch/bare
mkdir -p "$bare/bin"
cp "$pack" "$bare/bin/"
build_root=$(dirname "$WYR_LINUX_DIR")

# label | wyr-pack | flags | status | launcher line of --inspect, or the refusal
while IFS='|' read -r label tool flags expected_status expected; do
  rm -f out.exe
  # shellcheck disable=SC2086
  message=$("$tool" -o out.exe $flags app.jar 2>&1)
  status=$?
  expect_eq "$label: status" "$expected_status" "$status"
  if [ "$status" -ne 0 ]; then
    expect_contains "$label: refusal" "$expected" "$message"
    [ -e out.exe ] && fail "$label: a refused package left out.exe"
    continue
  fi
  expect_eq "$label: inspect" "launcher: $expected" "$("$pack" --inspect out.exe | sed -n 2p)"
done <<CASES
installed, no target|$installed_root/bin/wyr-pack||0|Linux program
installed linux-x86_64|$installed_root/bin/wyr-pack|--target linux-x86_64|0|Linux program
installed windows-x86_64|$installed_root/bin/wyr-pack|--target windows-x86_64|0|console Windows x86_64 program (console subsystem)
installed windows-x86_64 --gui|$installed_root/bin/wyr-pack|--target=windows-x86_64 --gui|0|windowless Windows x86_64 program (GUI subsystem)
installed windows-i686|$installed_root/bin/wyr-pack|--target windows-i686|0|console Windows i686 program (console subsystem)
installed windows-i686 --gui, none there|$installed_root/bin/wyr-pack|--target windows-i686 --gui|1|there is no '$installed_root/lib/wyr/windows-i686/wyrw.exe'
installed linux-x86_64 --gui|$installed_root/bin/wyr-pack|--target linux-x86_64 --gui|1|'$installed_root/lib/wyr/linux-x86_64/wyr' is a Linux program
build tree windows-i686 --gui|$pack|--target windows-i686 --gui|0|windowless Windows i686 program (GUI subsystem)
build tree, no target|$pack||0|Linux program
no launcher for the default|$bare/bin/wyr-pack||1|no launcher for linux-x86_64: there is no wyr in '$bare/lib/wyr/linux-x86_64', '$bare/bin', '$bare/linux'; name one with --launcher
no launcher for a target|$bare/bin/wyr-pack|--target windows-x86_64|1|no launcher for windows-x86_64: there is no wyr.exe in '$bare/lib/wyr/windows-x86_64', '$bare/win64'
unknown target|$pack|--target macos-arm64|2|--target takes linux-x86_64, windows-x86_64 or windows-i686, not 'macos-arm64'
target and launcher|$pack|--target windows-x86_64 --launcher $WYR_WIN64_DIR/wyr.exe|2|--target and --launcher both choose the launcher
CASES
expect_contains "--inspect takes no --target" "--inspect takes only the file to inspect" \
  "$("$pack" --inspect out.exe --target linux-x86_64 2>&1)"

expect_eq "--list-targets, installed" \
  "linux-x86_64 (default): $installed_root/lib/wyr/linux-x86_64 wyr
windows-x86_64: $installed_root/lib/wyr/windows-x86_64 wyr.exe wyrw.exe
windows-i686: $installed_root/lib/wyr/windows-i686 wyr.exe" "$("$installed_root/bin/wyr-pack" --list-targets)"
expect_eq "--list-targets, build tree" \
  "linux-x86_64 (default): $WYR_LINUX_DIR wyr
windows-x86_64: $build_root/win64 wyr.exe wyrw.exe
windows-i686: $build_root/win32 wyr.exe wyrw.exe" "$("$pack" --list-targets)"
expect_contains "--list-targets, nothing there" \
  "windows-i686: missing, no wyr.exe in '$bare/lib/wyr/windows-i686', '$bare/win32'" "$("$bare/bin/wyr-pack" --list-targets)"
finish
