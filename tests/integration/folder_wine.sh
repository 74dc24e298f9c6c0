#!/usr/bin/env bash
# Windows application folders built on Linux, run under wine in a new prefix with no Java anywhere.
# SPDX-License-Identifier: Apache-2.0
. "$(dirname "$0")/pack_lib.sh"
require_windows_jdk 17
export LC_ALL=C.UTF-8
cd "$scratch" || exit 1
unset CLASSPATH CLASS_PATH JAVA_HOME JRE_HOME

# The folders, built here with the local JDK 17's jlink from the Windows JDK's jmods.
examples=$WYR_LINUX_DIR/examples
folder() { "$pack" --runtime "$windows_jdk" --launcher "$WYR_WIN64_DIR/wyr.exe" "$@"; }
folder -o hello "$examples/hello/hello.jar" || fail "the hello folder"
folder -o desk --gui "$examples/hello/hello.jar" || fail "the windowless folder"
folder -o clock --service-name "wyr-folder-clock-$$" "$examples/clock-service/clock-service.jar" ||
  fail "the clock folder"
[ -e hello/runtime/lib/server/classes.jsa ] || [ -e hello/runtime/bin/server/classes.jsa ] &&
  fail "a class-data archive was linked for a runtime that cannot run here"
inspect=$("$pack" --inspect clock)
expect_contains "--inspect of a Windows folder" "file: clock/clock.exe" "$inspect"
expect_contains "--inspect of a Windows folder: runtime" "  system: Windows x86_64" "$inspect"

# A prefix of its own: no JavaSoft or vendor keys, and no java.exe on its PATH.
export WINEPREFIX="$scratch/prefix" WINEDEBUG=-all
wineserver="$(dirname "$WYR_WINE")/wineserver"
"$WYR_WINE" wineboot -i >/dev/null 2>&1
"$wineserver" -w >/dev/null 2>&1
keep_wine_services
trap 'for exe in "${installed[@]}"; do wine_run "$exe" /stop >/dev/null; wine_run "$exe" /uninstall >/dev/null; done
      settle_wine_helpers; "$wineserver" -k >/dev/null 2>&1; rm -rf "$scratch"' EXIT
bash "$WYR_SOURCE_DIR/tools/settle-wine.sh" "$WYR_WINE" || true
for key in 'HKLM\SOFTWARE\JavaSoft' 'HKLM\SOFTWARE\Eclipse Adoptium' 'HKLM\SOFTWARE\Microsoft\JDK'; do
  wine_run reg query "$key" >/dev/null && fail "the new prefix has $key"
done
expect_eq "no java.exe on the prefix's PATH" "" "$(wine_run cmd /c 'where java.exe' | strip_cr)"

output=$(WYR_DEBUG=1 "$WYR_WINE" hello/hello.exe /test one "two words" 2>&1 | strip_cr)
expect_contains "console: runs" "Hello from wyr with 2 argument(s)" "$output"
expect_contains "console: the folder's runtime" "hello\\runtime\\bin\\server\\jvm.dll: accepted" "$output"
# The runtime has no class-data archive of its own: the first run makes the start-up cache's.
cache=$(wine_cache_folder)
wait_for_cache_helpers "$cache"
[ -n "$(find "$cache" -name '*.jsa' 2>/dev/null)" ] || fail "no start-up archive after the first run: $(ls -A "$cache" 2>&1)"

# The windowless launcher runs the application with all its arguments.
output=$(wine_run desk/desk.exe one two | strip_cr)
expect_contains "windowless: runs" "Hello from wyr with 2 argument(s)" "$output"

# The clock as a service of the new prefix's manager: the manager gives it no environment of ours.
exe_dir=$scratch/clock
installed+=("$scratch/clock/clock.exe")
name=wyr-folder-clock-$$
ticks() { local count; count=$(grep -c '^tick' clock/clock-service.log 2>/dev/null); echo "${count:-0}"; }
seen=0
for step in "install|installed successfully" "start|is running" "pause|is paused" "continue|is running" \
  "stop|is stopped"; do
  IFS='|' read -r command state <<<"$step"
  run clock "/$command"
  expect_contains "service: /$command" "Service '$name' $state" "$out"
  if [ "$command" = start ] || [ "$command" = continue ]; then
    # Its handler of pause is registered before its first tick.
    for _ in $(seq 600); do [ "$(ticks)" -gt "$seen" ] && break; sleep 0.1; done
    [ "$(ticks)" -gt "$seen" ] || fail "service: no tick in its log after /$command"
    seen=$(ticks)
  fi
done
expect_contains "service: the controls reached the program" $'paused\ncontinued' "$(strip_cr < clock/clock-service.log)"
run clock /uninstall
expect_eq "service: /uninstall" 0 "$status"
installed=()

# wyr-pack.exe builds a folder on Windows too, with the Windows JDK's own jlink.
wine_run "$WYR_WIN64_DIR/wyr-pack.exe" --runtime "$(winpath "$windows_jdk")" -o native "$examples/hello/hello.jar"
expect_eq "wyr-pack.exe --runtime: status" 0 $?
expect_contains "wyr-pack.exe --runtime: runs" "Hello from wyr with 1 argument(s)" \
  "$(wine_run native/native.exe /test x | strip_cr)"
expect_contains "wyr-pack.exe --inspect" "  modules: java.base" \
  "$(wine_run "$WYR_WIN64_DIR/wyr-pack.exe" --inspect native | strip_cr)"
finish
