#!/usr/bin/env bash
# The Windows x86_64 launcher as a service of Wine's service manager, on the runtime double.
# SPDX-License-Identifier: Apache-2.0
source "$(dirname "$0")/lib.sh"
export LC_ALL=C.UTF-8
unset CLASSPATH CLASS_PATH JAVA_HOME JRE_HOME JVM_DOUBLE_SCRIPT JVM_DOUBLE_LOG
doubles=$WYR_WIN64_DIR/tests/fixtures/jvm_double
probe=$WYR_WIN64_DIR/tests/fixtures/service_probe/service_probe.exe
{ [ -f "$doubles/plain/jvm.dll" ] && [ -f "$probe" ]; } || { fail "no runtime double or service probe"; finish; }

keep_wine_services

echo "not a class" >"$scratch/readme.txt"
(cd "$scratch" && zip -q app.jar readme.txt) || fail "zip"
# The folder has a space in its name, so the registered path shows whether it is quoted.
app_dir="$scratch/My App"
exe_dir=$app_dir
mkdir -p "$app_dir"

# pack NAME [wyr-pack flags...]: NAME.exe in the app folder, its runtime the double in rt-NAME.
# The manager refuses a second service with the same display name: each gets its own.
pack() {
  local name=$1; shift
  mkdir -p "$scratch/rt-$name"
  cp "$doubles/plain/jvm.dll" "$scratch/rt-$name/jvm.dll"
  "$WYR_LINUX_DIR/wyr-pack" -o "$app_dir/$name.exe" --launcher "$WYR_WIN64_DIR/wyr.exe" \
    --jvmdll "$(winpath "$scratch/rt-$name/jvm.dll")" --service-name "$name$suffix" "$@" "$scratch/app.jar" \
    >/dev/null || fail "packing $name"
}

# script NAME LINES: the double's script beside its jvm.dll (";" separates lines). The service
# manager starts the process with its own environment, so the script cannot come from ours.
script() { tr ';' '\n' <<<"$2" >"$scratch/rt-$1/jvm-double.txt"; }
double_log() { cat "$scratch/rt-$1/jvm-double.log" 2>/dev/null; }


# Which log line comes first: prints the line numbers of two patterns.
line_of() { grep -n -m1 -F -- "$1" <<<"$2" | cut -d: -f1; }

# install_service NAME SCRIPT [wyr-pack flags...]: NAME packed with a display name of its own, its
# runtime double scripted with SCRIPT, registered, and taken away again when the script ends.
install_service() {
  local name=$1 lines=$2; shift 2
  pack "$name" "$@" --display-name "wyr test $name$suffix"
  installed+=("$app_dir/$name.exe")
  script "$name" "$lines"
  run "$name" /install
}

# --- registration: demand start, quoted path, dependencies, description; auto; twice; removal --------
pack reg --mainclass app.Main --display-name "Registration test $suffix" --description "Registered by the tests" --depends "AlphaSvc/BetaSvc"
installed+=("$app_dir/reg.exe")
run reg /install
# Wine refuses to count non-crash failures: the installation says so.
expect_eq "install: message" "Service 'reg$suffix' installed successfully.
Service 'reg$suffix' will be restarted only after a crash: the service manager refused to count other failures." "$out"
expect_eq "install: status" 0 "$status"
ask config reg
expect_eq "install: registration" "type 0x10
start 3
error 0
path \"$(winpath "$app_dir/reg.exe")\"
display Registration test $suffix
account LocalSystem
dependency AlphaSvc
dependency BetaSvc
description Registered by the tests" "$answer"

# run_traced NAME ARGS...: as run, and trace holds the WYR_DEBUG lines on the service manager.
run_traced() {
  local name=$1; shift
  out=$(WYR_DEBUG=1 "$WYR_WINE" "$app_dir/$name.exe" "$@" 2>"$scratch/trace" | strip_cr; exit "${PIPESTATUS[0]}")
  status=$?
  trace=$(grep '^wyr: service manager' "$scratch/trace" | strip_cr)
}
run_traced reg /install auto
expect_eq "second install: message" "Service 'reg$suffix' install failed.
The system's reason: error 1073: Service exists." "$out"
expect_eq "second install: status" 1 "$status"
expect_eq "second install: the manager's refusal" "wyr: service manager CreateService: refused (error 1073)" "$trace"
ask config reg
expect_contains "second install: the first registration stays" $'start 3\n' "$answer"

run reg /uninstall
expect_eq "uninstall: message" "Service 'reg$suffix' uninstalled successfully." "$out"
expect_eq "uninstall: status" 0 "$status"
ask config reg
expect_contains "uninstall: the service is gone" "OpenServiceA failed 1060" "$answer"
run_traced reg /uninstall
expect_eq "second uninstall: message" "Service 'reg$suffix' uninstall failed.
The system's reason: error 1060: Service does not exist." "$out"
expect_eq "second uninstall: status" 1 "$status"
expect_eq "second uninstall: the manager's refusal" "wyr: service manager OpenService: refused (error 1060)" "$trace"

# What /install asks of the service manager beyond the service, and its answers: Wine 8 takes
# the failure actions (without keeping them) and refuses the non-crash flag and the delayed
# start; the installation stands and says what could not be set. The event source and the time
# the system's shutdown waits for the stop come last.
run_traced reg /install delayed
expect_eq "install delayed: status" 0 "$status"
expect_eq "install delayed: what could not be set" "Service 'reg$suffix' installed successfully.
Service 'reg$suffix' will be restarted only after a crash: the service manager refused to count other failures.
Service 'reg$suffix' starts without delay: the service manager refused the delayed start." "$out"
expect_eq "install delayed: asked of the service manager" "wyr: service manager description: accepted
wyr: service manager failure actions: restart after 10, 30, 60 s, reset after 86400 s: accepted
wyr: service manager failure actions on non-crash failures: refused (error 87)
wyr: service manager delayed automatic start: refused (error 87)
wyr: service manager event source: accepted
wyr: service manager preshutdown timeout: accepted" "$trace"
ask config reg
expect_contains "install delayed: automatic start" $'start 2\n' "$answer"
run reg /uninstall
pack norestart --mainclass app.Main --display-name "No restart test $suffix" --restart no
installed+=("$app_dir/norestart.exe")
run_traced norestart /install
expect_eq "--restart no: installed without a word more" "Service 'norestart$suffix' installed successfully." "$out"
expect_eq "--restart no: no failure actions asked for" "wyr: service manager description: accepted
wyr: service manager event source: accepted
wyr: service manager preshutdown timeout: accepted" "$trace"
run norestart /uninstall

run reg /install auto
expect_eq "install auto: status" 0 "$status"
ask config reg
expect_contains "install auto: automatic start" $'start 2\n' "$answer"
run reg /uninstall

# A path too long for the 260-byte module-name buffer leaves no path to register: refused.
long_dir=$scratch
for _ in 1 2 3 4; do long_dir+=/$(printf '%060d' 0); done
mkdir -p "$long_dir"
"$WYR_LINUX_DIR/wyr-pack" -o "$long_dir/long.exe" --launcher "$WYR_WIN64_DIR/wyr.exe" --service-name "long$suffix" \
  --mainclass app.Main --display-name "Long path test $suffix" "$scratch/app.jar" >/dev/null || fail "packing long"
installed+=("$long_dir/long.exe")
out=$(wine_run "$long_dir/long.exe" /install | strip_cr; exit "${PIPESTATUS[0]}")
status=$?
expect_eq "path too long: message" "Service 'long$suffix' install failed." "$out"
expect_eq "path too long: status" 1 "$status"
ask config long
expect_contains "path too long: nothing registered" "OpenServiceA failed 1060" "$answer"

# The reserved words on a service that is not there.
for word in /start /pause /continue /stop /status; do
  run reg "$word"
  expect_eq "$word, not installed: message" "Service 'reg$suffix' is not installed." "$out"
  expect_eq "$word, not installed: status" 1 "$status"
done

# --- a pausable handler: start parameters, pause and continue, the program's own report, stop -------
manager='class com/plovatek/wyr/ServiceStatusManager;field isRunAsService Z'
handler_methods='method onPause ()Z;method onContinue ()Z;method onStop ()Z'
install_service run "$manager;class app/Main;main print handler app/Handler status 7 wait;class app/Handler;method canPause ()Z;$handler_methods" --mainclass app.Main
run run /start first "second word"
# The program reports paused as soon as main runs, which may come before /start asks for the
# state: either answer is right here (the refuse service below shows /start's running).
case $out in
  "Service 'run$suffix' is running." | "Service 'run$suffix' is paused.") ;;
  *) fail "start: message: $out" ;;
esac
expect_eq "start: status" 0 "$status"
ask wait run 7 20
expect_eq "the program's own report of paused, with pause and continue accepted" \
  "state 7 accepted 259 exit 0 specific 0" "$answer"
log=$(double_log run)
expect_contains "main receives the start parameters without the service name" "main: 2 arguments
main: argument 0 [first]
main: argument 1 [second word]" "$log"
expect_contains "the bridge loads the executable itself" \
  "bridge: System.load $(winpath "$app_dir/run.exe") -> loaded" "$log"
expect_contains "both natives bind to the executable's exports" \
  "bridge: nativeSetServiceStatus bound, nativeSetServiceStatusHandler bound" "$log"
expect_contains "the launcher binds the same functions by name as well" \
  "RegisterNatives com/plovatek/wyr/ServiceStatusManager.nativeSetServiceStatus (I)V -> bound, the same as the export
RegisterNatives com/plovatek/wyr/ServiceStatusManager.nativeSetServiceStatusHandler (Lcom/plovatek/wyr/ServiceStatusHandler;)V -> bound, the same as the export" "$log"
marked=$(line_of "SetStaticBooleanField com/plovatek/wyr/ServiceStatusManager.isRunAsService 1" "$log")
main_called=$(line_of "CallStaticVoidMethod app/Main.main" "$log")
{ [ -n "$marked" ] && [ -n "$main_called" ] && [ "$marked" -lt "$main_called" ]; } ||
  fail "isRunAsService is set before main begins (lines '$marked' and '$main_called')"
expect_contains "the handler is asked once whether it can pause" "CallBooleanMethod app/Handler.canPause -> true" "$log"

ask control run 3
expect_eq "continue: running" "state 4 accepted 259 exit 0 specific 0" "$answer"
ask control run 2
expect_eq "pause: paused" "state 7 accepted 259 exit 0 specific 0" "$answer"
ask control run 4
expect_eq "interrogate: the record unchanged" "state 7 accepted 259 exit 0 specific 0" "$answer"
run run /status
expect_eq "/status while paused" "Service 'run$suffix' is paused." "$out"
run run /continue
expect_eq "/continue" "Service 'run$suffix' is running." "$out"
log=$(double_log run)
expect_contains "pause asks onPause" "CallBooleanMethod app/Handler.onPause -> true" "$log"
expect_contains "continue asks onContinue" "CallBooleanMethod app/Handler.onContinue -> true" "$log"

run run /stop
expect_eq "/stop: message" "Service 'run$suffix' is stopped." "$out"
ask wait run 1 20
expect_eq "stopped: exit codes 0, the accepted controls as they were" "state 1 accepted 3 exit 0 specific 0" "$answer"
log=$(double_log run)
expect_contains "stop calls onStop, then System.exit(0)" "CallBooleanMethod app/Handler.onStop -> true" "$log"
expect_contains "stop ends the program through System.exit(0)" "System.exit 0" "$log"
expect_not_contains "the program never waited out its time" "main: wait timed out" "$log"
onstop=$(line_of "app/Handler.onStop" "$log")
exited=$(line_of "System.exit 0" "$log")
{ [ -n "$onstop" ] && [ -n "$exited" ] && [ "$onstop" -lt "$exited" ]; } || fail "onStop runs before System.exit"
run run /status
expect_eq "/status once stopped" "Service 'run$suffix' is stopped." "$out"
run run /uninstall

# --- onPause answers false: the service stays running; no handler: stop still ends the program -------
install_service refuse "$manager;class app/Main;main handler app/Handler wait;class app/Handler;method canPause ()Z;method onPause ()Z false;method onContinue ()Z;method onStop ()Z" --mainclass app.Main
run refuse /start
expect_eq "start: message" "Service 'refuse$suffix' is running." "$out"
expect_eq "start: status" 0 "$status"
ask wait refuse 4 20
ask control refuse 2
expect_eq "pause answered false: still running" "state 4 accepted 259 exit 0 specific 0" "$answer"
expect_contains "pause answered false: onPause was asked" "CallBooleanMethod app/Handler.onPause -> false" \
  "$(double_log refuse)"
run refuse /pause
expect_eq "/pause refused: message" "Service 'refuse$suffix' refused the request." "$out"
expect_eq "/pause refused: status" 1 "$status"
run refuse /stop
run refuse /uninstall

install_service plain "$manager;class app/Main;main status 7 wait" --mainclass app.Main
run plain /start
ask wait plain 4 20
expect_eq "no handler: only stop accepted, the report of paused ignored" "state 4 accepted 257 exit 0 specific 0" "$answer"
run plain /pause
expect_eq "no handler: /pause not accepted" "Service 'plain$suffix' does not accept this request in its present state." "$out"
expect_eq "no handler: /pause status" 1 "$status"
ask control plain 1
ask wait plain 1 20
expect_eq "no handler: stopped" "state 1 accepted 1 exit 0 specific 0" "$answer"
log=$(double_log plain)
expect_contains "no handler: System.exit(0) all the same" "System.exit 0" "$log"
expect_not_contains "no handler: no Java handler call" "CallBooleanMethod" "$log"
run plain /uninstall

# --- a runtime that denies the bridge's System.load: the launcher's own binding keeps service mode --
install_service denied "deny load;$manager;class app/Main;main handler app/Handler status 7 wait;class app/Handler;method canPause ()Z;$handler_methods" --mainclass app.Main
run denied /start
ask wait denied 7 20
expect_eq "load denied: the handler registers and the program's report arrives" \
  "state 7 accepted 259 exit 0 specific 0" "$answer"
log=$(double_log denied)
expect_contains "load denied: refused" "-> denied" "$log"
expect_contains "load denied: service mode all the same" \
  "SetStaticBooleanField com/plovatek/wyr/ServiceStatusManager.isRunAsService 1" "$log"
expect_not_contains "load denied: no native call fails" "native unbound" "$log"
run denied /stop
ask wait denied 1 20
expect_contains "load denied: stop reaches onStop" "CallBooleanMethod app/Handler.onStop -> true" "$(double_log denied)"
run denied /uninstall

# --- no bridge class in the archive: the program runs, nothing is said about the class -------------
install_service nobridge "hide com/plovatek/wyr/ServiceStatusManager;class app/Main;main print wait" --mainclass app.Main --no-bridge
run nobridge /start
ask wait nobridge 4 20
log=$(double_log nobridge)
expect_contains "no bridge: main runs" "main: 0 arguments" "$log"
expect_contains "no bridge: the failed lookup is cleared silently" "ExceptionClear" "$log"
expect_not_contains "no bridge: nothing printed" "ExceptionDescribe NoClassDefFoundError" "$log"
run nobridge /stop
ask wait nobridge 1 20
expect_eq "no bridge: stopped cleanly" "state 1 accepted 1 exit 0 specific 0" "$answer"
run nobridge /uninstall

# --- a stop before the VM exists: reported at once; the program ends as soon as it could start ---
install_service early "create slow 3;$manager;class app/Main;main print wait" --mainclass app.Main
run early /start
ask wait early 4 20
waited=0
until grep -q "JNI_CreateJavaVM takes" "$scratch/rt-early/jvm-double.log" 2>/dev/null || [ $waited -ge 100 ]; do sleep 0.1; waited=$((waited + 1)); done
ask control early 1
expect_eq "stop while the VM is being created: pending until the program has ended" \
  "state 3 accepted 257 exit 0 specific 0" "$answer"
ask wait early 1 20
expect_eq "early stop: stopped as the process ends" "state 1 accepted 1 exit 0 specific 0" "$answer"
waited=0
until grep -q "System.exit" "$scratch/rt-early/jvm-double.log" || [ $waited -ge 100 ]; do sleep 0.1; waited=$((waited + 1)); done
log=$(double_log early)
expect_contains "early stop: the program is ended through System.exit(0)" "System.exit 0" "$log"
expect_not_contains "early stop: main never runs" "CallStaticVoidMethod app/Main.main" "$log"
expect_not_contains "early stop: no handler call without a VM" "AttachCurrentThread" "$log"
run early /uninstall

# --- the service's end with a status: a failed launch's outcome, 1 for an exception that escaped
# main, the program's own System.exit(3); each as 1066 and the status as the service's own code ---
# name|double script|main class|service-specific code
ends=(
  "broken|create fail|app.Main|4"
  "missing|class app/Main;main print|app.Missing|7"
  "throws|class app/Main;main throw|app.Main|1"
  "exits|class app/Main;main exit 3|app.Main|3"
)
for entry in "${ends[@]}"; do
  IFS='|' read -r name lines main_class specific <<<"$entry"
  install_service "$name" "$lines" --mainclass "$main_class"
  expect_eq "$name: installed ($out)" 0 "$status"
  run "$name" /start
  said="$status ($out)"
  ask wait "$name" 1 20
  expect_eq "$name: stopped with 1066 and $specific (/start said $said)" "state 1 accepted 1 exit 1066 specific $specific" "$answer"
  run "$name" /uninstall
done
expect_contains "System.exit(3): stopped is told by the exit hook" "exit hook 3" "$(double_log exits)"

finish
