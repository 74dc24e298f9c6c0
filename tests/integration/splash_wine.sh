#!/usr/bin/env bash
# The splash screen under wine64 on the real Windows JDK, from the console and the windowless launcher: the
# archive's image or a -splash: file shows before the VM starts, java.awt.SplashScreen has it, a missing
# image is said.
# SPDX-License-Identifier: Apache-2.0
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/splash_lib.sh"
require_windows_jdk 17
export LC_ALL=C.UTF-8
unset CLASSPATH CLASS_PATH JAVA_HOME JRE_HOME
trap 'stop_screen; settle_wine_helpers; rm -rf "$scratch"' EXIT
start_screen
build_splash_jar

runtime=$(winpath "$windows_jdk/bin/server/jvm.dll")
# pack NAME [wyr-pack flags...]
pack() {
  local name=$1; shift
  "$WYR_LINUX_DIR/wyr-pack" -o "$scratch/$name.exe" --launcher "$WYR_WIN64_DIR/wyr.exe" --no-startup-cache \
    --jvmdll "$runtime" "$@" "$scratch/splash.jar" >/dev/null || fail "packing $name"
}
pack console
pack windowless --gui
pack relative --option -splash:pictures\\disk.png
pack absent --option -splash:pictures\\none.png
mkdir -p "$scratch/elsewhere"
here=$(winpath "$scratch")

# label | executable | colour on the screen | the program's output, lines separated by \n; '@' stands for
# the scratch folder's Windows path, '/@' for it as a URL shows it.
while IFS='|' read -r label name colour expected; do
  expected=$(printf '%b' "$expected")
  expected=${expected//\/@//${here//\\//}}
  expected=${expected//@/$here}
  # shellcheck disable=SC2016 # the inner shell expands its own arguments and WYR_WINE
  watch_splash "$label" "$colour" \
    bash -c 'cd "$1/elsewhere" && exec timeout 120 "$WYR_WINE" "$1/$2.exe" /test "$3\\done" 2>/dev/null' - \
    "$scratch" "$name" "$here"
  expect_eq "$label: status" 0 "$status"
  expect_eq "$label: output" "$expected" "$out"
done <<CASES
the console launcher, the archive's image|console|$archive_colour|splash jar:file:/@/console.exe!/images/splash.png ${splash_width}x$splash_height
the windowless launcher, the archive's image|windowless|$archive_colour|splash jar:file:/@/windowless.exe!/images/splash.png ${splash_width}x$splash_height
a -splash: file beside the executable|relative|$file_colour|splash file:/@/pictures/disk.png ${splash_width}x$splash_height
a missing -splash: file|absent|-|The splash screen image '@\\\\pictures\\\\none.png' was not found; the program starts without it.\nno splash screen
CASES
finish
