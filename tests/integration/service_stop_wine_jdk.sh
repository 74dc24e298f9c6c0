#!/usr/bin/env bash
# The Windows x86_64 launcher as a service of Wine's service manager on the real Windows JDK: the stop.
# SPDX-License-Identifier: Apache-2.0
source "$(dirname "$0")/lib.sh"
require_windows_jdk 17
export LC_ALL=C.UTF-8
probe=$WYR_WIN64_DIR/tests/fixtures/service_probe/service_probe.exe
[ -f "$probe" ] || { fail "no service probe"; finish; }
keep_wine_services_with_events

"$WYR_JDK_HOME/bin/javac" -cp "$WYR_LINUX_DIR/bridge/classes" -d "$scratch/classes" \
  "$WYR_SOURCE_DIR/tests/fixtures/service_app/ServiceApp.java" || fail "test service does not compile"
(cd "$scratch/classes" && "$WYR_JDK_HOME/bin/jar" --create --file "$scratch/app.jar" .)


# service NAME SCENARIO [wyr-pack flags...]: packed with the scenario as a property (the manager
# starts the service with an environment of its own), installed and started; its log in NAME.log.
service() {
  local name=$1 scenario=$2
  shift 2
  : > "$scratch/$name.log"
  "$WYR_LINUX_DIR/wyr-pack" -o "$scratch/$name.exe" --launcher "$WYR_WIN64_DIR/wyr.exe" --mainclass ServiceApp \
    --jvmdll "$(winpath "$windows_jdk/bin/server/jvm.dll")" --service-name "$name$suffix" \
    --display-name "wyr jdk test $name$suffix" --property "service.scenario=$scenario" \
    --property "service.log=$(winpath "$scratch/$name.log")" "$@" "$scratch/app.jar" > /dev/null || fail "packing $name"
  installed+=("$scratch/$name.exe")
  wine_run "$scratch/$name.exe" /install > /dev/null
  wine_run "$scratch/$name.exe" /start > /dev/null
}

wait_for_line() { # file line: 60 seconds at most
  local waited=0
  until grep -qxF "$2" "$1" 2>/dev/null; do
    sleep 0.2
    waited=$((waited + 1))
    [ $waited -lt 300 ] || return 1
  done
}

main_line="main isRunAsService=true args=0 Xrs=false"
nl=$'\n'

# The stop is pending while onStop and the shutdown hook run, and controls that come meanwhile
# reach no Java code; stopped comes as the process ends.
service hooks hooks
wait_for_line "$scratch/hooks.log" ready || fail "hooks: the program never got ready"
ask control hooks 1
expect_eq "hooks: stop pending while the program ends" "state 3 accepted 259 exit 0 specific 0" "$answer"
ask control hooks 3
ask control hooks 2
ask control hooks 1
ask wait hooks 1 60
expect_eq "hooks: stopped once the process has ended" "state 1 accepted 3 exit 0 specific 0" "$answer"
expect_eq "hooks: onStop once, then the hook; no pause or continue" \
  "$main_line${nl}A.canPause${nl}ready${nl}A.onStop${nl}hook starts${nl}hook ends" "$(strip_cr < "$scratch/hooks.log")"

# onStop that never returns gives way to System.exit(0) after the stop timeout; when a shutdown
# hook never ends either, the process ends itself as long again later, as a failure.
# name|stopped|log after main's line, lines separated by ";"
stuck_cases=(
  "stuck|state 1 accepted 1 exit 0 specific 0|A.canPause;ready;A.onStop"
  "stuckhook|state 1 accepted 1 exit 1066 specific 1|A.canPause;ready;A.onStop;hook starts"
)
for entry in "${stuck_cases[@]}"; do
  IFS='|' read -r name stopped lines <<<"$entry"
  log="$main_line${nl}${lines//;/$nl}"
  service "$name" "$name" --stop-timeout 1
  wait_for_line "$scratch/$name.log" ready || fail "$name: the program never got ready"
  ask control "$name" 1
  ask wait "$name" 1 30
  expect_eq "$name: stopped" "$stopped" "$answer"
  expect_eq "$name: log" "$log" "$(strip_cr < "$scratch/$name.log")"
done

# The stop timeout's length under the service manager: an onStop of two seconds under a timeout
# of five finishes its clean-up and the service stops with 0; a stuck one under a timeout of two
# is cut off no sooner than two seconds after the stop was sent.
service slow slowstop --stop-timeout 5
wait_for_line "$scratch/slow.log" ready || fail "slow: the program never got ready"
ask control slow 1
ask wait slow 1 60
expect_eq "slow onStop in time: stopped with 0" "state 1 accepted 1 exit 0 specific 0" "$answer"
expect_eq "slow onStop in time: its clean-up done" "$main_line${nl}A.canPause${nl}ready${nl}A.onStop${nl}A.onStop cleaned up" \
  "$(strip_cr < "$scratch/slow.log")"
service cutoff stuck --stop-timeout 2
wait_for_line "$scratch/cutoff.log" ready || fail "cutoff: the program never got ready"
stop_sent_at=$(date +%s%N)
ask control cutoff 1
ask wait cutoff 1 60
elapsed_ms=$((($(date +%s%N) - stop_sent_at) / 1000000))
expect_eq "stuck onStop: stopped" "state 1 accepted 1 exit 0 specific 0" "$answer"
[ "$elapsed_ms" -ge 2000 ] || fail "stuck onStop under stop_timeout 2 cut off after $elapsed_ms ms"

# 3,000 pause and continue pairs while the program replaces its handler without pause: each
# control is answered, and reaches a handler exactly once.
service churn churn
wait_for_line "$scratch/churn.log" ready || fail "churn: the program never got ready"
ask pairs churn 3000
expect_eq "churn: every pair answered" "pairs 3000" "$answer"
ask control churn 1
ask wait churn 1 60
expect_eq "churn: each control handled once" "$main_line${nl}ready${nl}pauses=3000 continues=3000" \
  "$(strip_cr < "$scratch/churn.log")"

# A stop that comes as main's last worker ends, while the VM may be going away: each run ends
# stopped with 0, by the stop or by itself, and none hangs. The worker sends the stop through the
# probe, which takes a while to start under wine; the settings file beside the executable moves the
# worker's end by 10 ms a run, so that the stop comes before, at and after the end.
race_settings() { # delay
  printf 'property service.probe=%s\r\nproperty service.name=race%s\r\nproperty service.delay=%d\r\n' \
    "$(winpath "$probe")" "$suffix" "$1" > "$scratch/race.cfg"
}
for run in 0 1 2 3 4 5 6 7; do
  race_settings $((run * 10))
  if [ $run = 0 ]; then service race race; else wine_run "$scratch/race.exe" /start > /dev/null; fi
  ask wait race 1 60
  expect_eq "race run $run: stopped cleanly" "state 1 accepted 3 exit 0 specific 0" "$answer"
done

# An exception that escapes main fails the service as it fails /test.
service throws throws
ask wait throws 1 60
expect_eq "throws: 1066 and status 1" "state 1 accepted 1 exit 1066 specific 1" "$answer"
expect_eq "throws: the program ran" "$main_line${nl}ready" "$(strip_cr < "$scratch/throws.log")"

# The event log's three events, written on the real runtime as on the double: a launch that fails,
# an exception out of main, a stop that had to be forced; a clean stop writes none.
service badvm none --option -Xss100g
ask wait badvm 1 60
expect_eq "badvm: the runtime refused to start" "state 1 accepted 1 exit 1066 specific 4" "$answer"
# name | its events
while IFS='|' read -r name events; do
  expect_eq "$name: its events" "$events" "$(events_for "$name")"
done <<CASES
badvm|err:eventlog:ReportEventW L"Service 'badvm$suffix' could not start its program and stopped with exit status 4: Java Virtual Machine starts failed."
throws|err:eventlog:ReportEventW L"Service 'throws$suffix' stopped with exit status 1: an exception escaped the program's main method."
stuckhook|err:eventlog:ReportEventW L"Service 'stuckhook$suffix' was ended with exit status 1: the program did not end within the stop timeout after System.exit."
hooks|
stuck|
CASES
finish
