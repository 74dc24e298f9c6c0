#!/usr/bin/env bash
# A Windows service's output in its rotated log files, under wine on the real Windows Java runtime.
# SPDX-License-Identifier: Apache-2.0
source "$(dirname "$0")/lib.sh"
export LC_ALL=C.UTF-8
unset CLASSPATH CLASS_PATH JAVA_HOME JRE_HOME
require_windows_jdk 17
probe=$WYR_WIN64_DIR/tests/fixtures/service_probe/service_probe.exe
{ [ -f "$WYR_WIN64_DIR/wyr.exe" ] && [ -f "$probe" ]; } || { fail "no Windows launcher or service probe"; finish; }
keep_wine_services

mkdir -p "$scratch/classes"
"$WYR_JDK_HOME/bin/javac" --release 11 -d "$scratch/classes" "$WYR_SOURCE_DIR/tests/fixtures/service_output/OutputApp.java" ||
  fail "javac OutputApp"
(cd "$scratch/classes" && zip -q -r ../app.jar .) || fail "zip"
app_dir="$scratch/apps"
mkdir -p "$app_dir"
jvmdll=$(winpath "$windows_jdk/bin/server/jvm.dll")

# install_service NAME [wyr-pack flags...]: NAME.exe packed on the Windows runtime and registered.
install_service() {
  local name=$1; shift
  "$WYR_LINUX_DIR/wyr-pack" -o "$app_dir/$name.exe" --launcher "$WYR_WIN64_DIR/wyr.exe" --jvmdll "$jvmdll" \
    --service-name "$name$suffix" --display-name "wyr log test $name$suffix" "$@" "$scratch/app.jar" >/dev/null ||
    fail "packing $name"
  installed+=("$app_dir/$name.exe")
  local said
  said=$(WYR_DEBUG=1 "$WYR_WINE" "$app_dir/$name.exe" /install 2>&1) || fail "installing $name: $said"
}
# wait_for_line FILE TEXT: waits up to 60 s for a line of FILE to be TEXT (the process may still
# be writing when the service manager already reports the service stopped).
wait_for_line() {
  local waited=0
  until tr -d '\r' <"$1" 2>/dev/null | grep -qxF -- "$2" || [ $waited -ge 600 ]; do sleep 0.1; waited=$((waited + 1)); done
}
# wait_until_written NAME LAST: until the service has stopped and its newest log file ends with the
# line LAST, or with a note on lost lines, which may have taken LAST with them; a minute at most.
wait_until_written() {
  wine_run "$probe" wait "$1$suffix" 1 120 >/dev/null
  local waited=0 last
  while [ $waited -lt 600 ]; do
    last=$(tail -n 1 "$app_dir/$1.output.log" 2>/dev/null | tr -d '\r')
    [ "$last" = "$2" ] || { [ -n "$last" ] && [[ $last == *"$note" ]]; } && return
    sleep 0.1
    waited=$((waited + 1))
  done
}
message() { awk -F'\t' -v id="$1" '$1 == id && $3 == 1033 { print $4 }' "$WYR_SOURCE_DIR/resources/messages.tsv"; }
# The words of the note on lost lines after its number.
note=$(message 294 | sed 's/^%s //')

# --- everything a service writes: System.out, System.err, the runtime's own output, the launcher's --
# -XX:+PrintCommandLineFlags prints through the runtime's own C library; the hook's line comes
# while System.exit ends the process after the stop.
install_service greet --mainclass OutputApp --option -XX:+PrintCommandLineFlags
wine_run "$app_dir/greet.exe" /start greet >/dev/null
log=$app_dir/greet.output.log
wait_for_line "$log" "out: waiting for the stop"
wine_run "$app_dir/greet.exe" /stop >/dev/null
wait_until_written greet "hook: goodbye"
content=$(tr -d '\r' <"$log" 2>/dev/null)
expect_contains "System.out" "out: hello from System.out" "$content"
expect_contains "System.err" "err: hello from System.err" "$content"
expect_contains "the runtime's native output" "-XX:+PrintCommandLineFlags" "$content"
expect_eq "the shutdown hook's lines after the stop" 20001 "$(grep -c '^hook: ' <<<"$content")"
expect_not_contains "nothing dropped" "$note" "$content"

# The launcher's own messages, in the folder log_folder names, which does not exist yet: first the
# one on a setting of the settings file beside the executable that does not parse.
install_service missing --mainclass NoSuchClass --log-folder "service logs\\deeper"
printf 'log_size ten\r\n' >"$app_dir/missing.cfg"
wine_run "$app_dir/missing.exe" /start >/dev/null
log="$app_dir/service logs/deeper/missing.output.log"
wait_for_line "$log" "$(message 7)"
content=$(tr -d '\r' <"$log" 2>/dev/null)
# shellcheck disable=SC2059 # the message is the format
expect_eq "the setting that does not parse, named first" "$(printf "$(message 295)" log_size ten)" "$(head -n 1 <<<"$content")"
expect_contains "the launch failure's message" $'\n'"$(message 7)" "$content"

# --- a program that writes 50 MB: small files, then the default 10 MB in 5 files ------------------
flood_lines=$((50 * 1024 * 1024 / 100))
check_rotation() { # NAME SIZE COUNT
  local name=$1 size=$2 count=$3 files file bytes age
  files=$(cd "$app_dir" && printf '%s\n' "$name".*log | sort -V | tr '\n' ' ')
  local expected="$name.output.log"
  for ((age = 1; age < count; age++)); do expected+=" $name.output.$age.log"; done
  expect_eq "$name: the newest file and $((count - 1)) older ones" "$expected " "$files"
  for file in $files; do
    bytes=$(stat -c %s "$app_dir/$file")
    [ "$bytes" -le "$size" ] || fail "$name: $file has $bytes bytes, more than $size"
    expect_eq "$name: $file ends with a whole line" "0a" "$(tail -c 1 "$app_dir/$file" | od -An -tx1 | tr -d ' ')"
    # An older file was closed when the next line, of 100 bytes or a note, no longer fit.
    [ "$file" = "$name.output.log" ] || [ $((bytes + 200)) -gt "$size" ] || fail "$name: $file closed at $bytes bytes"
  done
  # Oldest to newest, every line the program wrote after the first one kept is there, in order, or
  # counted in a note on lost lines where it would have been; the last line ends the account.
  local account
  account=$(cd "$app_dir" && printf '%s\n' "$name".*log | sort -rV | xargs -d '\n' cat | tr -d '\r' | awk -v total="$flood_lines" -v note="$note" '
    /^flood [0-9]+ / { number = $2 + 0; if (seen && number != next_number) print "line " number " where " next_number " was due"
                       seen = 1; next_number = number + 1; next }
    $0 == "flood: done" { if (next_number != total) print "the last line where " next_number " was due"; next_number = total + 1; next }
    index($0, note) > 0 { if (seen) next_number += $1; next }
    { print "a line the program did not write: " $0 }
    END { if (next_number != total + 1) print "the account ends at " next_number " of " total + 1 }')
  expect_eq "$name: every line kept or counted" "" "$account"
}

# start_flood NAME: the service writes its 50 MB; says what the service manager answered on failure.
start_flood() {
  local answer
  answer=$(wine_run "$app_dir/$1.exe" /start flood 50 | strip_cr)
  expect_contains "$1: started" "is running" "$answer"
}

install_service flood --mainclass OutputApp --log-size 1M --log-files 3
start_flood flood
wait_until_written flood "flood: done"
check_rotation flood $((1024 * 1024)) 3

install_service defaults --mainclass OutputApp
start_flood defaults
wait_until_written defaults "flood: done"
check_rotation defaults $((10 * 1024 * 1024)) 5

finish
