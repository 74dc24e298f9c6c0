#!/usr/bin/env bash
# The launcher as a systemd notify service on a real JVM: datagrams, signals as controls, the Java handler.
# SPDX-License-Identifier: Apache-2.0
. "$(dirname "$0")/lib.sh"

pack="$WYR_LINUX_DIR/wyr-pack"
"$WYR_JDK_HOME/bin/javac" -cp "$WYR_LINUX_DIR/bridge/classes" -d "$scratch/classes" \
  "$WYR_SOURCE_DIR/tests/fixtures/service_app/ServiceApp.java" || fail "test service does not compile"
(cd "$scratch/classes" && "$WYR_JDK_HOME/bin/jar" --create --file "$scratch/app.jar" .)
"$pack" -o "$scratch/app" --launcher "$WYR_LINUX_DIR/wyr" --mainclass ServiceApp --service-name wyr-test "$scratch/app.jar" \
  || fail "packing the test service"
# A stop timeout of one second: a stuck onStop gives way to System.exit, a stuck exit to the process's own end.
"$pack" -o "$scratch/quick" --launcher "$WYR_LINUX_DIR/wyr" --mainclass ServiceApp --service-name wyr-test \
  --stop-timeout 1 "$scratch/app.jar" || fail "packing the service with a short stop timeout"
# Stop timeouts of two and five seconds, for how long a stop may take.
for seconds in 2 5; do
  "$pack" -o "$scratch/timeout$seconds" --launcher "$WYR_LINUX_DIR/wyr" --mainclass ServiceApp --service-name wyr-test \
    --stop-timeout $seconds "$scratch/app.jar" || fail "packing the service with a stop timeout of $seconds s"
done
"$pack" -o "$scratch/broken" --launcher "$WYR_LINUX_DIR/wyr" --mainclass NoSuchClass "$scratch/app.jar" \
  || fail "packing the broken service"
export JAVA_HOME="$WYR_JDK_HOME"

# wait_lines file count: until the file has that many lines, 30 seconds at most.
wait_lines() {
  local waited=0
  while [ "$(wc -l < "$1" 2>/dev/null || echo 0)" -lt "$2" ]; do
    sleep 0.1
    waited=$((waited + 1))
    [ $waited -lt 300 ] || return 1
  done
}

wait_for_line() { # file line [other-line]: until either line is there
  local waited=0
  until grep -qxF -e "$2" -e "${3:-$2}" "$1" 2>/dev/null; do
    sleep 0.1
    waited=$((waited + 1))
    [ $waited -lt 300 ] || return 1
  done
}

R="READY=1|STATUS=running"
P="STATUS=paused"
S="STOPPING=1"
# The stop under way: the manager hears that the service stops, and stopped once the process ends.
T="STOPPING=1|STATUS=stopping"

# run_service name executable scenario steps expected-datagrams expected-log [exit-status]
# Steps: TSTP, CONT, TERM, INT send the signal and wait for the next datagram; quiet:SIG sends
# one that must change nothing, then waits a moment; quick:SIG sends one and goes on; release checks that nothing has reported a
# stop yet and then lets the held worker end.
# With steps the program first has to get ready, or, held after main, to return from main.
# stop_elapsed_ms is left as the milliseconds from the last signal sent to the process's end.
run_service() {
  local name=$1 executable=$2 scenario=$3 steps=$4 datagrams=$5 log=$6 expected_status=${7:-0}
  local folder="$scratch/$name"
  mkdir -p "$folder"
  python3 "$WYR_SOURCE_DIR/tests/integration/notify_listener.py" "$folder/notify" "$folder/datagrams" &
  local listener=$!
  local waited=0
  until [ -S "$folder/notify" ] || [ $waited -ge 100 ]; do sleep 0.1; waited=$((waited + 1)); done
  : > "$folder/log"
  NOTIFY_SOCKET="$folder/notify" SERVICE_SCENARIO=$scenario SERVICE_LOG="$folder/log" \
    SERVICE_RELEASE="$folder/release" "$executable" > "$folder/stdout" 2> "$folder/stderr" &
  local service=$!
  if [ -n "$steps" ]; then
    wait_for_line "$folder/log" ready "main returns" || fail "$name: the program never got ready"
  fi
  # Datagrams sent so far: the service main's and those of the handler registrations.
  sleep 0.5
  local seen
  seen=$(wc -l < "$folder/datagrams")
  local signalled_at
  for step in $steps; do
    [ "$step" = release ] || signalled_at=$(date +%s%N)
    case $step in
      quiet:*)
        kill -"${step#quiet:}" $service
        sleep 1 ;;
      quick:*)
        kill -"${step#quick:}" $service ;;
      release)
        expect_eq "$name: no stop reported while the worker runs" "" "$(grep -F "$S" "$folder/datagrams")"
        : > "$folder/release" ;;
      *)
        kill -"$step" $service
        seen=$((seen + 1))
        wait_lines "$folder/datagrams" $seen || fail "$name: no datagram after $step" ;;
    esac
  done
  local status=0 waited=0
  while kill -0 $service 2>/dev/null && [ $waited -lt 300 ]; do sleep 0.1; waited=$((waited + 1)); done
  stop_elapsed_ms=$((($(date +%s%N) - ${signalled_at:-0}) / 1000000))
  if kill -0 $service 2>/dev/null; then
    fail "$name: service still running"
    kill -KILL $service
  fi
  wait $service || status=$?
  sleep 0.2
  kill $listener
  wait $listener 2>/dev/null
  expect_eq "$name datagrams" "$datagrams" "$(cat "$folder/datagrams")"
  expect_eq "$name Java log" "$log" "$(cat "$folder/log")"
  expect_eq "$name exit status" "$expected_status" "$status"
  # A failed launch or an exception has the runtime's reason on standard error; a clean run nothing.
  [ "$expected_status" != 0 ] || expect_eq "$name standard error" "" "$(grep -v '^WARNING: ' "$folder/stderr")"
}

# Xrs: service mode starts the VM with -Xrs.
main_line="main isRunAsService=true args=0 Xrs=true"
nl=$'\n'
run_service pause_continue_stop "$scratch/app" pausable "TSTP CONT TERM" \
  "$R$nl$R$nl$P$nl$R$nl$T$nl$S" "$main_line${nl}A.canPause${nl}ready${nl}A.onPause${nl}A.onContinue${nl}A.onStop"
run_service pause_refused "$scratch/app" refuses "TSTP INT" \
  "$R$nl$R$nl$R$nl$T$nl$S" "$main_line${nl}A.canPause${nl}ready${nl}A.onPause${nl}A.onStop"
run_service second_handler_replaces "$scratch/app" replace "TSTP TERM" \
  "$R$nl$R$nl$R$nl$P$nl$T$nl$S" "$main_line${nl}A.canPause${nl}B.canPause${nl}ready${nl}B.onPause${nl}B.onStop"
# Withdrawn: no pause, no onStop, but the program's own reports of 7 and 4 still pass; 1 does not.
run_service handler_withdrawn "$scratch/app" withdraw "quiet:TSTP TERM" \
  "$R$nl$R$nl$R$nl$P$nl$R$nl$T$nl$S" "$main_line${nl}A.canPause${nl}ready"
run_service not_pausable "$scratch/app" unpausable "quiet:TSTP TERM" \
  "$R$nl$R$nl$T$nl$S" "$main_line${nl}A.canPause${nl}ready${nl}A.onStop"
run_service no_handler "$scratch/app" nohandler "quiet:CONT TERM" \
  "$R$nl$T$nl$S" "$main_line${nl}ready"
run_service throwing_can_pause "$scratch/app" throwing "quiet:TSTP TERM" \
  "$R$nl$R$nl$T$nl$S" "$main_line${nl}caught no answer${nl}ready"
# systemd stops with TERM and then CONT; a pause and a second stop follow while the shutdown hook
# runs: the stop is handled once, and nothing after it reaches the program or reports it running.
run_service stop_then_controls "$scratch/app" hooks "TERM quick:CONT quick:TSTP quick:TERM" \
  "$R$nl$R$nl$T$nl$S" "$main_line${nl}A.canPause${nl}ready${nl}A.onStop${nl}hook starts${nl}hook ends"
# An exception that escapes main fails the service as it fails /test.
run_service main_throws "$scratch/app" throws "" \
  "$R${nl}STOPPING=1|ERRNO=1" "$main_line${nl}ready" 1
# onStop that never returns: after the stop timeout System.exit(0) ends the program.
run_service stop_timeout "$scratch/quick" stuck "TERM" \
  "$R$nl$R$nl$T$nl$S" "$main_line${nl}A.canPause${nl}ready${nl}A.onStop"
# The stop timeout's length: an onStop of two seconds under a timeout of five finishes its
# clean-up and the service ends with 0; a stuck one under a timeout of two is cut off no sooner
# than two seconds after the stop.
run_service slow_stop_in_time "$scratch/timeout5" slowstop "TERM" \
  "$R$nl$R$nl$T$nl$S" "$main_line${nl}A.canPause${nl}ready${nl}A.onStop${nl}A.onStop cleaned up"
run_service stuck_stop_cut_off "$scratch/timeout2" stuck "TERM" \
  "$R$nl$R$nl$T$nl$S" "$main_line${nl}A.canPause${nl}ready${nl}A.onStop"
[ "$stop_elapsed_ms" -ge 2000 ] || fail "stuck onStop under stop_timeout 2 cut off after $stop_elapsed_ms ms"
# A shutdown hook that never ends either: the process ends itself a stop timeout later, as a failure.
run_service stop_forced "$scratch/quick" stuckhook "TERM" \
  "$R$nl$R$nl$T${nl}STOPPING=1|ERRNO=1" "$main_line${nl}A.canPause${nl}ready${nl}A.onStop${nl}hook starts" 1
# The wall clock set back while the stop waits changes nothing: its deadlines keep to a clock that
# never goes back, shown here by a wall clock an hour ahead of the one the waits end by.
clock_ahead="$WYR_LINUX_DIR/tests/fixtures/clock_ahead/libclock_ahead.so"
[ -f "$clock_ahead" ] || fail "no clock library at $clock_ahead"
# Only the service gets it; a sanitized launcher is told that its runtime need not come first.
# shellcheck disable=SC2016 # the variables are the wrapper's, expanded when it runs
printf '#!/bin/sh\nLD_PRELOAD="%s" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" exec "%s"\n' \
  "$clock_ahead" "$scratch/quick" > "$scratch/quick_clock_ahead"
chmod +x "$scratch/quick_clock_ahead"
run_service stop_timeout_clock_set_back "$scratch/quick_clock_ahead" stuck "TERM" \
  "$R$nl$R$nl$T$nl$S" "$main_line${nl}A.canPause${nl}ready${nl}A.onStop"
# The VM outlives main while the worker runs: the stop comes only after the worker has ended.
run_service worker_outlives_main "$scratch/app" worker "release" \
  "$R$nl$S" "$main_line${nl}main returns${nl}worker done"
# The failed launch's outcome is also the exit status, which systemd's restart rules read.
run_service failed_launch "$scratch/broken" nohandler "" \
  "$R${nl}STOPPING=1|ERRNO=7" "" 7
expect_contains "failed launch message" "The main startup class could not be found." "$(cat "$scratch/failed_launch/stdout")"

# A stop or pause that comes as main's last worker ends, while the VM may be going away: every
# run ends by itself or through the stop, none hangs. Four runs at a time, each bounded.
race_run() { # index signal delay
  local folder="$scratch/race/$1"
  mkdir -p "$folder"
  : > "$folder/log"
  NOTIFY_SOCKET="$folder/none" SERVICE_SCENARIO=race SERVICE_LOG="$folder/log" SERVICE_SIGNAL=$2 SERVICE_DELAY=$3 \
    timeout -s KILL 30 "$scratch/app" > /dev/null 2> "$folder/stderr"
  echo $? > "$folder/status"
}
for batch in 0 4 8 12 16 20 24 28 32 36; do
  for index in $batch $((batch + 1)) $((batch + 2)) $((batch + 3)); do
    signals=(TERM TSTP)
    race_run "$index" "${signals[$((index % 2))]}" "$((index / 2 % 4))" &
  done
  wait
done
for index in $(seq 0 39); do
  expect_eq "race run $index: ended cleanly (137: it hung)" 0 "$(cat "$scratch/race/$index/status")"
done

# 3,000 pause and continue pairs while the program replaces its handler without pause: each
# control reaches a handler exactly once.
: > "$scratch/churn.log"
SERVICE_SCENARIO=churn SERVICE_LOG="$scratch/churn.log" \
  python3 "$WYR_SOURCE_DIR/tests/integration/control_pairs.py" "$scratch/churn.socket" 3000 "$scratch/app" \
  > /dev/null 2> "$scratch/churn.stderr"
expect_eq "churn: exit status" 0 $?
expect_eq "churn: every control handled once" \
  "main isRunAsService=true args=0 Xrs=true${nl}ready${nl}pauses=3000 continues=3000" "$(cat "$scratch/churn.log")"
expect_eq "churn: no exception" "" "$(grep -v '^WARNING: ' "$scratch/churn.stderr")"

# A notify socket that nobody reads holds no report for more than a moment: the program that
# floods it with registrations still stops at once.
python3 -c 'import socket, sys, time
s = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
s.bind(sys.argv[1])
time.sleep(120)' "$scratch/deaf.socket" &
deaf=$!
waited=0
until [ -S "$scratch/deaf.socket" ] || [ $waited -ge 100 ]; do sleep 0.1; waited=$((waited + 1)); done
: > "$scratch/deaf.log"
NOTIFY_SOCKET="$scratch/deaf.socket" SERVICE_SCENARIO=churn SERVICE_LOG="$scratch/deaf.log" "$scratch/app" \
  > /dev/null 2>&1 &
service=$!
wait_for_line "$scratch/deaf.log" ready || fail "deaf listener: the program never got ready"
kill -TERM $service
waited=0
while kill -0 $service 2>/dev/null && [ $waited -lt 200 ]; do sleep 0.1; waited=$((waited + 1)); done
kill -0 $service 2>/dev/null && { fail "deaf listener: the stop hangs"; kill -KILL $service; }
wait $service
expect_eq "deaf listener: exit status" 0 $?
expect_eq "deaf listener: onStop ran" "pauses=0 continues=0" "$(tail -n 1 "$scratch/deaf.log")"
kill $deaf
wait $deaf 2>/dev/null

# Without a notify socket the process is no service: the hint, and no Java program at all.
: > "$scratch/console.log"
output=$(env -u NOTIFY_SOCKET SERVICE_SCENARIO=nohandler SERVICE_LOG="$scratch/console.log" "$scratch/app")
expect_eq "console start exit status" 0 $?
expect_eq "console start output" $'Service type application.\n\nUse /install to install service.' "$output"
expect_eq "console start runs no Java" "" "$(cat "$scratch/console.log")"
finish
