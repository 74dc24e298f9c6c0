#!/usr/bin/env bash
# The Windows x86_64 launcher as a service of Wine's service manager on a real Windows Java runtime.
# SPDX-License-Identifier: Apache-2.0
source "$(dirname "$0")/lib.sh"
require_windows_jdk 17
export LC_ALL=C.UTF-8
probe=$WYR_WIN64_DIR/tests/fixtures/service_probe/service_probe.exe
[ -f "$probe" ] || { fail "no service probe at $probe"; finish; }

keep_wine_services
here=$(winpath "$scratch")
jvm="$(winpath "$windows_jdk")\\bin\\server\\jvm.dll"

"$WYR_JDK_HOME/bin/javac" --release 17 -Xlint:-removal -cp "$WYR_LINUX_DIR/bridge/classes" -d "$scratch/classes" \
  "$WYR_SOURCE_DIR"/tests/fixtures/windows_service/svctest/*.java || fail "the test service does not compile"
"$WYR_JDK_HOME/bin/jar" cf "$scratch/app.jar" -C "$scratch/classes" . || fail "jar"

service_log() { cat "$scratch/$1.log" 2>/dev/null; }
# await_log NAME LINE: waits up to 30 s for the program to log LINE.
await_log() {
  local waited=0
  until grep -qxF -- "$2" "$scratch/$1.log" 2>/dev/null; do
    [ $waited -lt 300 ] || { fail "$1: no '$2' in the log: $(service_log "$1")"; return 1; }
    sleep 0.1
    waited=$((waited + 1))
  done
}

# install_service NAME SCENARIO [wyr-pack flags...]: packed, registered, and taken away again when
# the script ends. The manager starts it with an environment of its own, so its settings travel
# as properties.
install_service() {
  local name=$1 scenario=$2; shift 2
  "$WYR_LINUX_DIR/wyr-pack" -o "$scratch/$name.exe" --launcher "$WYR_WIN64_DIR/wyr.exe" --jvmdll "$jvm" \
    --service-name "$name$suffix" --display-name "wyr jdk test $name$suffix" --property "svc.log=$here\\$name.log" \
    --property "svc.scenario=$scenario" "$@" "$scratch/app.jar" >/dev/null || fail "packing $name"
  installed+=("$scratch/$name.exe")
  run "$name" /install
  # Wine's manager refuses the flag that counts non-crash failures; /install says so on a line of its own.
  expect_eq "$name: installed" "0 Service '$name$suffix' installed successfully." "$status $(head -1 <<<"$out")"
}

# --- a handler: start parameters, pause, continue and stop reach it; with the bridge's own load of
# the executable, and with that load refused so that only the launcher's binding serves -------------
# label | wyr-pack flags | the program's own load of the executable
while IFS='|' read -r name flags loaded; do
  eval "install_service $name handler --mainclass svctest.WindowsService $flags"
  run "$name" /start first "second word"
  expect_eq "$name: /start" "0 Service '$name$suffix' is running." "$status $out"
  await_log "$name" "main returns"
  expect_contains "$name: service mode is set before main, the start parameters follow the name" \
    $'main isRunAsService=true args=2 [first] [second word]\n' "$(service_log "$name")"
  expect_contains "$name: System.load of the executable" "System.load of the executable: $loaded" "$(service_log "$name")"
  ask status "$name"
  expect_eq "$name: pause and continue accepted once the handler registered" "state 4 accepted 259 exit 0 specific 0" "$answer"
  # Wine's sc pause does not deliver the control; the launcher's own commands do.
  for step in "pause|paused|onPause" "continue|running|onContinue"; do
    IFS='|' read -r command state call <<<"$step"
    run "$name" "/$command"
    expect_eq "$name: /$command" "0 Service '$name$suffix' is $state." "$status $out"
    await_log "$name" "$call"
  done
  run "$name" /stop
  expect_eq "$name: /stop" "0 Service '$name$suffix' is stopped." "$status $out"
  ask wait "$name" 1 30
  expect_eq "$name: stopped cleanly" "state 1 accepted 3 exit 0 specific 0" "$answer"
  await_log "$name" "shutdown"
  expect_eq "$name: the handler's calls, then the program ends through System.exit" "canPause
onPause
onContinue
onStop
shutdown" "$(grep -E '^(can|on|shutdown)' "$scratch/$name.log")"
done <<CASES
bridge||loaded
denied|--option -Djava.security.manager=svctest.DenyLoad|SecurityException
CASES
expect_eq "denied: the bridge's load was refused before main" "link refused: $here\\denied.exe" "$(head -1 "$scratch/denied.log")"

# --- no handler: only stop is accepted, and stop still ends the program --------------------------
# A workdir beside the executable and an env line reach the program in service mode too.
mkdir -p "$scratch/work"
install_service plain plain --mainclass svctest.WindowsService --workdir work --env 'SVC_ENV=set in %SystemRoot%'
run plain /start
await_log plain "main returns"
expect_eq "service mode: workdir and env" "user.dir=$here\\work
env SVC_ENV=set in C:\\windows" "$(grep -E '^(user.dir|env )' "$scratch/plain.log")"
run plain /pause
expect_eq "no handler: /pause refused" "1 Service 'plain$suffix' does not accept this request in its present state." \
  "$status $out"
run plain /stop
ask wait plain 1 30
expect_eq "no handler: stopped" "state 1 accepted 1 exit 0 specific 0" "$answer"
await_log plain "shutdown"
expect_not_contains "no handler: no handler call" "onStop" "$(service_log plain)"

# --- main returns while a worker runs: the service runs until the worker ends, then stops --------
install_service worker plain --mainclass svctest.WindowsService --property "svc.release=$here\\release"
run worker /start
await_log worker "main returns"
# Without a workdir the program runs where the service manager started it: Wine's starts its
# services in C:\windows, Windows' in System32.
expect_eq "service mode without workdir: the manager's folder" "user.dir=c:\\windows" \
  "$(grep '^user.dir=' "$scratch/worker.log" | tr '[:upper:]' '[:lower:]')"
# A launcher that ended the service with main would stop it within moments: wait for that, in vain.
ask wait worker 1 3
expect_eq "worker: still running after main returned" "state 4 accepted 257 exit 0 specific 0" "$answer"
: >"$scratch/release"
ask wait worker 1 30
expect_eq "worker: stopped once the worker ended" "state 1 accepted 1 exit 0 specific 0" "$answer"
expect_contains "worker: the worker finished its work" "worker done" "$(service_log worker)"

# --- a launch that fails: stopped with 1066 and the launch outcome ---------------------------------
# label | wyr-pack flags | outcome
while IFS='|' read -r name flags outcome; do
  eval "install_service $name plain $flags"
  run "$name" /start
  ask wait "$name" 1 30
  expect_eq "$name: stopped with 1066 and outcome $outcome" "state 1 accepted 1 exit 1066 specific $outcome" "$answer"
done <<'CASES'
nomain|--mainclass svctest.Missing|7
noworkdir|--mainclass svctest.WindowsService --workdir none|9
badvm|--mainclass svctest.WindowsService --option -Xss100g|4
CASES

finish
