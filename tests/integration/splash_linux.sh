#!/usr/bin/env bash
# The splash screen on Linux (argument 1: a runtime's home): the archive's image or a -splash: file shows
# before the VM starts, the program's java.awt.SplashScreen has it, and what is missing is said.
# SPDX-License-Identifier: Apache-2.0
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/splash_lib.sh"
runtime_home=$1
export LC_ALL=C.UTF-8
unset CLASSPATH CLASS_PATH JAVA_HOME JRE_HOME
trap 'stop_screen; rm -rf "$scratch"' EXIT
start_screen
build_splash_jar
# The same program, its manifest naming an image the jar does not hold.
printf 'Main-Class: splashtest.Splash\nSplashScreen-Image: images/missing.png\n' >"$scratch/missing.mf"
"$WYR_JDK_HOME/bin/jar" cfm "$scratch/missing.jar" "$scratch/missing.mf" -C "$scratch/classes" splashtest || fail "jar"
# A runtime whose VM library is the real one, but with no splash library above it.
mkdir -p "$scratch/bare/lib"
ln -s "$runtime_home/lib/server" "$scratch/bare/lib/server"

# pack NAME JAR JVM [wyr-pack flags...]
pack() {
  local name=$1 jar=$2 jvm=$3; shift 3
  "$WYR_LINUX_DIR/wyr-pack" -o "$scratch/$name" --launcher "$WYR_LINUX_DIR/wyr" --no-startup-cache --jvmdll "$jvm" \
    "$@" "$scratch/$jar.jar" >/dev/null || fail "packing $name"
}
jvm=$runtime_home/lib/server/libjvm.so
pack archive splash "$jvm"
pack relative splash "$jvm" --option -splash:pictures/disk.png
pack expanded splash "$jvm" --option '-splash:%SPLASH_PICTURES%/disk.png'
pack absent splash "$jvm" --option -splash:pictures/none.png
pack no-image splash "$jvm" --option -splash:splash.mf
pack missing-entry missing "$jvm"
pack no-library splash "$scratch/bare/lib/server/libjvm.so"
pack headless-property splash "$jvm" --property java.awt.headless=true
pack headless-option splash "$jvm" --option -Djava.awt.headless=TRUE
pack headful-again splash "$jvm" --option -Djava.awt.headless=true --property java.awt.headless=false
mkdir -p "$scratch/elsewhere"
export SPLASH_PICTURES=$scratch/pictures

# Each run starts from another folder than the executable's: a relative -splash: file is the
# executable's neighbour. '@' stands for the scratch folder.
# label | executable | colour on the screen | the program's output, lines separated by \n
while IFS='|' read -r label name colour expected; do
  expected=$(printf '%b' "${expected//@/$scratch}")
  # shellcheck disable=SC2016 # the inner shell expands its own arguments
  watch_splash "$label" "$colour" \
    bash -c 'cd "$1/elsewhere" && exec "$1/$2" /test "$1/done"' - "$scratch" "$name"
  expect_eq "$label: status" 0 "$status"
  expect_eq "$label: output" "$expected" "$out"
done <<CASES
the archive's image|archive|$archive_colour|splash jar:file:@/archive!/images/splash.png ${splash_width}x$splash_height
a -splash: file beside the executable|relative|$file_colour|splash file:@/pictures/disk.png ${splash_width}x$splash_height
a -splash: file, %NAME% expanded|expanded|$file_colour|splash file:@/pictures/disk.png ${splash_width}x$splash_height
a missing -splash: file|absent|-|The splash screen image '@/pictures/none.png' was not found; the program starts without it.\nno splash screen
a -splash: file that is no image, unsaid as with java|no-image|-|no splash screen
an image the archive does not hold|missing-entry|-|The splash screen image 'images/missing.png' was not found; the program starts without it.\nno splash screen
a headless program, by a property line|headless-property|-|no display
a headless program, by an option line|headless-option|-|no display
headless undone by a later property line|headful-again|$archive_colour|splash jar:file:@/headful-again!/images/splash.png ${splash_width}x$splash_height
a runtime without the splash library|no-library|-|The Java runtime's splash screen library '@/bare/lib/libsplashscreen.so' cannot be loaded; the program starts without a splash screen.\nno splash screen
CASES

# Without a display (a session over ssh) the library cannot show the image: as with java, nothing is said.
out=$(cd "$scratch/elsewhere" && env -u DISPLAY "$scratch/archive" /test 2>&1)
expect_eq "no display: status" 0 "$?"
expect_eq "no display: only the program speaks" "no display" "$out"
finish
