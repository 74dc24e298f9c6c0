#!/usr/bin/env bash
# The windowless launcher under wine64 on the real Windows JDK: no console of its own, the caller's console
# where there is one (handed on by cmd /c, or attached to), and a failure shown in a box when there is none.
# SPDX-License-Identifier: Apache-2.0
source "$(dirname "$0")/lib.sh"
require_windows_jdk 17
export LC_ALL=C.UTF-8
unset CLASSPATH CLASS_PATH JAVA_HOME JRE_HOME
probe=$WYR_WIN64_DIR/tests/fixtures/console_probe/console_probe.exe
[ -f "$probe" ] || { fail "no console probe at $probe"; finish; }
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { fail "$tool is missing: run tools/install-deps.sh"; finish; }
done

# A display of its own, on the first free number; the box and the console window need one.
box_run=
xvfb=
service_installed=
# shellcheck disable=SC2317 # the EXIT trap runs it
cleanup() {
  [ -n "$service_installed" ] && wine_in_scratch windowless.exe /uninstall >/dev/null
  # A box nobody answered would keep its program, and the probe waiting for it, alive.
  [ -n "$box_run" ] && kill "$box_run" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  release_wine_session
  settle_wine_helpers
  rm -rf "$scratch"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || { fail "Xvfb did not start"; finish; }
DISPLAY=:$(cat "$scratch/display")
export DISPLAY

here=$(winpath "$scratch")
"$WYR_JDK_HOME/bin/javac" --release 11 -d "$scratch/classes" "$WYR_SOURCE_DIR"/tests/integration/desktop_java/desktest/*.java ||
  fail "javac"
"$WYR_JDK_HOME/bin/jar" cf "$scratch/desk.jar" -C "$scratch/classes" . || fail "jar"

# pack NAME STUB-FLAGS...: the desk program with the real runtime, or with none (jvmdll pointing nowhere).
pack() {
  local name=$1; shift
  "$WYR_LINUX_DIR/wyr-pack" -o "$scratch/$name.exe" --launcher "$WYR_WIN64_DIR/wyr.exe" --mainclass desktest.Desk \
    --service-name "desk-$name" --display-name "Desk $name window" "$@" "$scratch/desk.jar" >/dev/null ||
    fail "packing $name"
}
runtime=$(winpath "$windows_jdk/bin/server/jvm.dll")
# Where the program reports when it was started without arguments.
pack console --jvmdll "$runtime" --property "desk.report=$here\\no-arguments.txt"
pack windowless --gui --jvmdll "$runtime" --property "desk.report=$here\\no-arguments.txt"
pack broken --gui --jvmdll 'C:\nowhere\jvm.dll' --jre-order c

# wine_in_scratch ARGS...: wine from the scratch folder, bounded, standard output with LF line ends.
wine_in_scratch() { (cd "$scratch" && timeout 120 "$WYR_WINE" "$@" 2>"$scratch/stderr" | strip_cr; exit "${PIPESTATUS[0]}"); }

# A launcher started without arguments would be handed a pending service start.
hold_wine_session

# --- started as Explorer starts it: the program runs, and only the console launcher gets a console --------
# The program lists its child processes: a console of its own shows as its console host. A double click
# starts the program without arguments: the windowless launcher runs it, the console launcher only
# prints the service hint. '@' stands for the scratch folder's Windows path.
# label | program | arguments | console expected | report file | its text, or nothing when the program did not run
while IFS='|' read -r label name args console file report; do
  rm -f "$scratch/$file"
  report=$(printf '%b' "$report")
  # shellcheck disable=SC2086
  out=$(wine_in_scratch "$probe" detached "$name.exe" ${args//@/"$here"})
  expect_eq "$label: probe" "exit 0
console $console" "$out"
  expect_eq "$label: the program's report" "${report//@/"$here"}" \
    "$([ -f "$scratch/$file" ] && strip_cr <"$scratch/$file")"
done <<'CASES'
console launcher, the control|console|/test @\console.txt word|yes|console.txt|args @\\console.txt word\nchild C:\\windows\\system32\\conhost.exe
windowless launcher|windowless|/test @\windowless.txt word|no|windowless.txt|args @\\windowless.txt word
windowless launcher double-clicked: the program runs|windowless||no|no-arguments.txt|args
console launcher double-clicked: the hint, no program|console||yes|no-arguments.txt|
CASES

# --- from cmd /c, which hands on its standard handles: the program's output and the launcher's messages -----
out=$(wine_in_scratch cmd /c windowless.exe /test "$here\\cmd.txt" word)
expect_eq "cmd: status" 0 "$?"
expect_eq "cmd: standard output" "out word" "$out"
expect_contains "cmd: standard error" "err word" "$(cat "$scratch/stderr")"
expect_eq "cmd: the program's output file" "args $here\\cmd.txt word" "$(strip_cr <"$scratch/cmd.txt" 2>&1)"
# label | program | arguments | output | status
while IFS='|' read -r label name args expected status; do
  # shellcheck disable=SC2086
  out=$(wine_in_scratch cmd /c "$name.exe" $args)
  expect_eq "cmd $label: status" "$status" "$?"
  expect_eq "cmd $label: output" "$expected" "$out"
done <<'CASES'
status|windowless|/status|Service 'desk-windowless' is not installed.|1
launch failure|broken|/test|Java Runtime Environment not found.|1
CASES

# --- from a console, with no standard handles: it attaches to that console --------------------------------
# label | program | arguments | the console's text after the run
while IFS='|' read -r label name args expected; do
  rm -f "$scratch/report.txt"
  # shellcheck disable=SC2086
  wine_in_scratch wineconsole "$probe" attached "$here\\report.txt" "$name.exe" $args >/dev/null
  expect_eq "console $label" "$(printf '%b' "$expected")" "$(strip_cr <"$scratch/report.txt" 2>&1)"
done <<CASES
program output|windowless|/test $here\\attached.txt word|out word\nerr word\nexit 0
status|windowless|/status|Service 'desk-windowless' is not installed.\nexit 1
launch failure, no box|broken|/test|Java Runtime Environment not found.\nexit 1
CASES

# --- with no console at all a launch failure shows in a box titled with the display name --------------------
# Started with /test, and without arguments as a double click starts it; before any service of
# this script is started, so that no start of wine's service manager can be pending then.
title="Desk broken window"
for args in /test ''; do
  label="box, ${args:-no arguments}"
  # shellcheck disable=SC2086
  (cd "$scratch" && timeout 120 "$WYR_WINE" "$probe" detached broken.exe $args 2>/dev/null | strip_cr >"$scratch/box-run") &
  box_run=$!
  # The window as X sees it: mapped on the display, by its title.
  timeout 60 xdotool search --sync --onlyvisible --name "^$title\$" >/dev/null 2>&1 || fail "$label: no window titled '$title'"
  expect_eq "$label: its texts" "text Java Runtime Environment not found.
text OK" "$(wine_in_scratch "$probe" box "$title" | sort)"
  wait "$box_run"
  box_run=
  expect_eq "$label: the program ends once it is closed" "exit 1
console no" "$(cat "$scratch/box-run")"
done

# --- started by the service manager, without arguments, it runs as the service ---------------------------------
# The manager's services live as long as the wineserver: keep it up from here on.
"$(dirname "$WYR_WINE")/wineserver" -p >/dev/null 2>&1 || true
service_installed=yes
# Wine's manager refuses the flag that counts non-crash failures; /install says so on a line of its own.
expect_eq "service: /install" "Service 'desk-windowless' installed successfully." \
  "$(wine_in_scratch windowless.exe /install | head -1)"
rm -f "$scratch/no-arguments.txt"
started=$(wine_in_scratch windowless.exe /start)
# The program writes its report and returns from main, which stops the service: wait for that stop,
# however long a loaded machine makes the start.
service_probe=$WYR_WIN64_DIR/tests/fixtures/service_probe/service_probe.exe
stopped=$(wine_run "$service_probe" wait desk-windowless 1 300 | strip_cr)
expect_eq "service: the program ran as the service (/start said: $started; then: $stopped)" "args
service" "$([ -f "$scratch/no-arguments.txt" ] && strip_cr <"$scratch/no-arguments.txt")"
expect_eq "service: /uninstall" "Service 'desk-windowless' uninstalled successfully." \
  "$(wine_in_scratch windowless.exe /uninstall)"
service_installed=
finish
