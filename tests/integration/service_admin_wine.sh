#!/usr/bin/env bash
# What an administrator deploys under Wine's service manager, on the runtime double: the account a
# service runs as, its event source and events, and the notice of the system's shutdown.
# SPDX-License-Identifier: Apache-2.0
source "$(dirname "$0")/lib.sh"
export LC_ALL=C.UTF-8
unset CLASSPATH CLASS_PATH JAVA_HOME JRE_HOME JVM_DOUBLE_SCRIPT JVM_DOUBLE_LOG WYR_SERVICE_PASSWORD
doubles=$WYR_WIN64_DIR/tests/fixtures/jvm_double
probe=$WYR_WIN64_DIR/tests/fixtures/service_probe/service_probe.exe
{ [ -f "$doubles/plain/jvm.dll" ] && [ -f "$probe" ]; } || { fail "no runtime double or service probe"; finish; }
keep_wine_services_with_events

echo "not a class" >"$scratch/readme.txt"
(cd "$scratch" && zip -q app.jar readme.txt) || fail "zip"
exe_dir=$scratch

# pack NAME SCRIPT [wyr-pack flags...]: NAME.exe on its own runtime double scripted with SCRIPT
# (";" separates lines), with a display name of its own; removed again as the script ends.
pack() {
  local name=$1 lines=$2; shift 2
  mkdir -p "$scratch/rt-$name"
  cp "$doubles/plain/jvm.dll" "$scratch/rt-$name/jvm.dll"
  tr ';' '\n' <<<"$lines" >"$scratch/rt-$name/jvm-double.txt"
  "$WYR_LINUX_DIR/wyr-pack" -o "$scratch/$name.exe" --launcher "$WYR_WIN64_DIR/wyr.exe" \
    --jvmdll "$(winpath "$scratch/rt-$name/jvm.dll")" --service-name "$name$suffix" \
    --display-name "wyr admin test $name$suffix" --mainclass app.Main --restart no "$@" "$scratch/app.jar" >/dev/null || fail "packing $name"
  installed+=("$scratch/$name.exe")
}
account_of() { ask config "$1"; sed -n 's/^account //p' <<<"$answer"; }

# --- the account: the package's, or the one /install names after its start word -------------------
password="wyr-Pa55-$RANDOM$RANDOM"
pack acct "class app/Main;main"
pack virt "class app/Main;main" --service-account virtual
# executable | /install words | the registration's account
accounts="acct||LocalSystem
acct|demand LocalService|NT AUTHORITY\\LocalService
acct|auto networkservice|NT AUTHORITY\\NetworkService
acct|Virtual|NT SERVICE\\acct$suffix
virt||NT SERVICE\\virt$suffix
virt|delayed LocalSystem|LocalSystem
acct|WYRTEST\\someone|WYRTEST\\someone
acct|auto .\\someone|.\\someone"
while IFS='|' read -r name words account; do
  # shellcheck disable=SC2086
  WYR_SERVICE_PASSWORD=$password run "$name" /install $words
  expect_contains "/install $words: installed" "Service '$name$suffix' installed successfully." "$out"
  expect_eq "/install $words: the account" "$account" "$(account_of "$name")"
  run "$name" /uninstall
done <<< "$accounts"
# Without the variable, on a console, the password is asked for without showing what is typed.
typed="typed-$password"
shown=$(python3 "$WYR_SOURCE_DIR/tests/integration/answer_prompt.py" 'Password of WYRTEST\someone:' "$typed" \
  "$WYR_WINE" "$scratch/acct.exe" /install 'WYRTEST\someone' | strip_cr)
expect_contains "console: the prompt" 'Password of WYRTEST\someone:' "$shown"
expect_contains "console: installed" "Service 'acct$suffix' installed successfully." "$shown"
expect_not_contains "console: what is typed is not shown" "$typed" "$shown"
expect_eq "console: the account" 'WYRTEST\someone' "$(account_of acct)"
run acct /uninstall
# A typed password longer than a console line holds is refused with a message of its own, and what
# the launcher's read left of the line is read away: the shell that runs next (cmd, whose "set /p"
# takes the next line) gets only what is typed after it, never the tail of a password.
too_long="Service 'acct$suffix' install failed: the password typed is longer than 510 characters, the most a console line holds. Set WYR_SERVICE_PASSWORD instead."
# typed length | the launcher's line
while IFS='|' read -r length expected; do
  long_password=$(printf "%${length}s" '' | tr ' ' 'p')
  shown=$(python3 "$WYR_SOURCE_DIR/tests/integration/answer_prompt.py" 'Password of WYRTEST\someone:' "$long_password" \
    'Then:' "after" -- "$WYR_WINE" cmd /v:on /c \
    "$(winpath "$scratch/acct.exe") /install WYRTEST\someone & set /p rest=Then: & echo rest=[!rest!]" | strip_cr)
  # The terminal is 80 columns wide and breaks the long message.
  expect_contains "console, $length characters: the launcher's line" "$expected" "$(tr -d '\n' <<<"$shown")"
  expect_contains "console, $length characters: nothing left for the shell" "rest=[after]" "$shown"
  run acct /uninstall
done <<CASES
509|Service 'acct$suffix' installed successfully.
510|Service 'acct$suffix' installed successfully.
511|$too_long
1500|$too_long
CASES
ask config acct
expect_contains "console, too long: nothing registered" "OpenServiceA failed 1060" "$answer"
# A user's password goes to the service manager and nowhere else: no registry value or file of
# the prefix, nor the package's folder, holds it.
WYR_SERVICE_PASSWORD=$password run acct /install 'WYRTEST\someone'
expect_eq "password kept nowhere" "" "$(grep -rlF -e "$password" -e "$typed" "$WINEPREFIX" "$scratch" 2>/dev/null)"
run acct /uninstall
# Without the variable and without a console to ask on, nothing is registered.
run acct /install 'WYRTEST\someone' </dev/null
expect_eq "no password: message and status" \
  "Service 'acct$suffix' install failed: its account needs a password. Set WYR_SERVICE_PASSWORD, or run /install in a console.|1" \
  "$out|$status"
ask config acct
expect_contains "no password: nothing registered" "OpenServiceA failed 1060" "$answer"

# --- the event source: the executable's message table gives each event its text -------------------
source_key="HKLM\\SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\acct$suffix"
run acct /install
expect_eq "event source: message file and types" \
  "EventMessageFile|REG_EXPAND_SZ|$(winpath "$scratch/acct.exe")
TypesSupported|REG_DWORD|0x7" \
  "$(wine_run reg query "$source_key" | strip_cr | awk 'NF >= 3 { v = $3; for (i = 4; i <= NF; i++) v = v " " $i; print $1 "|" $2 "|" v }')"
expect_eq "event source: the viewer's text is the event's own" "Service 'x' stopped: 100% done" \
  "$(wine_run "$probe" eventtext "$(winpath "$scratch/acct.exe")" 1040 "Service 'x' stopped: 100% done" | strip_cr)"
run acct /uninstall
wine_run reg query "$source_key" >/dev/null
expect_eq "event source: removed with the service" 1 $?

# A source of the service's name that another made (here, the test) stays as it was through
# /install and /uninstall; the service installs all the same, with a warning.
source_values() { wine_run reg query "$source_key" | strip_cr | awk 'NF >= 3 { print $1 "|" $2 "|" $3 }'; }
wine_run reg add "$source_key" /v EventMessageFile /t REG_EXPAND_SZ /d 'C:\windows\system32\other.dll' /f >/dev/null
wine_run reg add "$source_key" /v TypesSupported /t REG_DWORD /d 1 /f >/dev/null
others='EventMessageFile|REG_EXPAND_SZ|C:\windows\system32\other.dll
TypesSupported|REG_DWORD|0x1'
expect_eq "another's event source: made by the test" "$others" "$(source_values)"
run acct /install
expect_eq "another's event source: installed, with a warning" "0 Service 'acct$suffix' installed successfully.
Service 'acct$suffix' writes its events under an event source of its name that was there before: the source is left as it was, and /uninstall keeps it." \
  "$status $out"
expect_eq "another's event source: left as it was by /install" "$others" "$(source_values)"
run acct /uninstall
expect_eq "another's event source: uninstalled" "0 Service 'acct$suffix' uninstalled successfully." "$status $out"
expect_eq "another's event source: left as it was by /uninstall" "$others" "$(source_values)"
wine_run reg delete "$source_key" /f >/dev/null

# --- the events: a failed launch, an exception out of main, a stop that had to be forced -----------
pack noruntime "class app/Main;main"
rm "$scratch/rt-noruntime/jvm.dll"
pack throws "class app/Main;main throw java/lang/IllegalStateException"
pack forced "class com/plovatek/wyr/ServiceStatusManager;field isRunAsService Z;class app/Main;main handler app/Handler wait;class app/Handler;method canPause ()Z false;method onStop ()Z;hang exit" \
  --stop-timeout 1
for name in noruntime throws forced; do
  run "$name" /install
  run "$name" /start
done
ask control forced 1
# name | stopped | event
events="noruntime|state 1 accepted 1 exit 1066 specific 1|err:eventlog:ReportEventW L\"Service 'noruntime$suffix' could not start its program and stopped with exit status 1: Java Runtime Environment not found.\"
throws|state 1 accepted 1 exit 1066 specific 1|err:eventlog:ReportEventW L\"Service 'throws$suffix' stopped with exit status 1: an exception escaped the program's main method.\"
forced|state 1 accepted 1 exit 1066 specific 1|err:eventlog:ReportEventW L\"Service 'forced$suffix' was ended with exit status 1: the program did not end within the stop timeout after System.exit.\""
while IFS='|' read -r name stopped event; do
  ask wait "$name" 1 60
  expect_eq "$name: stopped" "$stopped" "$answer"
  expect_eq "$name: one event" "$event" "$(events_for "$name")"
done <<< "$events"

# --- the system's shutdown --------------------------------------------------------------------------
# A running service takes the preshutdown control with the stop, and the system waits for the
# stop as long as it may take: twice the stop timeout and ten seconds more. Wine delivers neither
# preshutdown nor shutdown: ControlService refuses both (as Windows does: only the system sends
# them) and wine's end ends the service processes without a control.
pack running "class app/Main;main wait" --stop-timeout 5
run running /install
run running /start
ask status running
expect_eq "shutdown: stop and preshutdown accepted" "state 4 accepted 257 exit 0 specific 0" "$answer"
expect_eq "shutdown: the preshutdown timeout" "0x4e20" \
  "$(wine_run reg query "HKLM\\SYSTEM\\CurrentControlSet\\Services\\running$suffix" /v PreshutdownTimeout |
      strip_cr | awk '$1 == "PreshutdownTimeout" { print $3 }')"
for control in 15 5; do
  ask control running $control
  expect_eq "shutdown: wine's ControlService refuses control $control" "ControlService failed 87" "$answer"
done
finish
