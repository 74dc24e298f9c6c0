#!/usr/bin/env bash
# The example applications, packaged as the demo packages them, on the real JVM and notify socket.
# SPDX-License-Identifier: Apache-2.0
. "$(dirname "$0")/lib.sh"

pack="$WYR_LINUX_DIR/wyr-pack"
examples="$WYR_LINUX_DIR/examples"
export JAVA_HOME="$WYR_JDK_HOME"
"$pack" -o "$scratch/hello" --launcher "$WYR_LINUX_DIR/wyr" --mainclass hello.Hello "$examples/hello/hello.jar" \
  || fail "packing hello"
"$pack" -o "$scratch/clock" --launcher "$WYR_LINUX_DIR/wyr" --mainclass clock.ClockService \
  --service-name wyr-clock-test "$examples/clock-service/clock-service.jar" || fail "packing the clock"
log="$scratch/clock-service.log"

output=$("$scratch/hello" /test first "second word")
expect_eq "hello exit status" 0 $?
expect_eq "hello output" "Hello from wyr with 2 argument(s)
  argument 1: first
  argument 2: second word
wyr.app.path=$scratch/hello
application.home=$scratch/" "$output"

output=$("$scratch/clock" /test 2)
expect_eq "clock /test exit status" 0 $?
expect_eq "clock /test log" "started in the console, writing to $log|tick 1|tick 2|done after 2 ticks" \
  "$(sed 's/ at [0-9:]*$//' "$log" | paste -sd '|')"
expect_contains "clock /test output" "clock-service: done after 2 ticks" "$output"
output=$("$scratch/clock" /test soon 2>&1)
expect_eq "clock usage exit status" 2 $?
expect_contains "clock usage" "usage: clock-service /test [TICKS]" "$output"

# poll command...: until the command succeeds, 30 seconds at most.
poll() {
  local tries=0
  until "$@"; do
    [ $((tries += 1)) -lt 300 ] || return 1
    sleep 0.1
  done
}
# shellcheck disable=SC2317 # poll runs it
logged() { grep -q "$1" "$log" 2>/dev/null; }
# shellcheck disable=SC2317 # poll runs it
ended() { ! kill -0 "$1" 2>/dev/null; }
ticks() { grep -c '^tick ' "$log"; }

rm -f "$log"
python3 "$WYR_SOURCE_DIR/tests/integration/notify_listener.py" "$scratch/notify" "$scratch/datagrams" &
listener=$!
poll test -S "$scratch/notify" || fail "the listener never opened its socket"
NOTIFY_SOCKET="$scratch/notify" "$scratch/clock" > "$scratch/stdout" 2> "$scratch/stderr" &
service=$!
# The first tick comes after the handler's registration, so a pause now reaches it.
poll logged '^tick 1 ' || fail "the service never ticked"
kill -TSTP $service
poll logged '^paused$' || fail "no pause reached the handler"
paused_at=$(ticks)
sleep 2.5
expect_eq "no ticks while paused" "$paused_at" "$(ticks)"
kill -CONT $service
poll logged '^continued$' || fail "no continue reached the handler"
poll logged "^tick $((paused_at + 1)) " || fail "no tick after continuing"
kill -TERM $service
if ! poll ended $service; then
  fail "the service did not stop"
  kill -KILL $service
fi
status=0
wait $service || status=$?
sleep 0.2
kill $listener
wait $listener 2>/dev/null
expect_eq "service exit status" 0 "$status"
expect_eq "service log ends with the worker's last line" "stopped after $(ticks) ticks" "$(tail -n 1 "$log")"
expect_eq "service log start" "started as a service, writing to $log" "$(head -n 1 "$log")"
# Repeated reports of one state say nothing new; the order of the states is what counts.
expect_eq "datagrams" "READY=1|STATUS=running STATUS=paused READY=1|STATUS=running STOPPING=1|STATUS=stopping STOPPING=1" \
  "$(uniq "$scratch/datagrams" | paste -sd ' ')"
expect_eq "service standard error" "" "$(grep -v '^WARNING: ' "$scratch/stderr")"
finish
