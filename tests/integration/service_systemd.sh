#!/usr/bin/env bash
# /install and /uninstall on Linux: the systemd unit and its wants link, in a folder of the test's own.
# SPDX-License-Identifier: Apache-2.0
. "$(dirname "$0")/lib.sh"

export WYR_SYSTEMD_DIR="$scratch/units"
mkdir -p "$WYR_SYSTEMD_DIR" "$scratch/My Apps/100% \$HOME"
app="$scratch/My Apps/100% \$HOME/app"
: > "$scratch/empty.jar.txt"
(cd "$scratch" && zip -q empty.jar empty.jar.txt)
# pack OUT SERVICE-NAME DISPLAY-NAME DEPENDENCIES
pack() {
  "$WYR_LINUX_DIR/wyr-pack" -o "$1" --launcher "$WYR_LINUX_DIR/wyr" --mainclass Nothing --service-name "$2" \
    --display-name "$3" --depends "$4" "$scratch/empty.jar" >/dev/null || fail "packing $2"
}
# systemd_reads UNIT SETTING: the value of SETTING as systemd itself read UNIT, from the dump of
# the unit that systemd-analyze verify writes when it logs at debug level.
systemd_reads() {
  SYSTEMD_LOG_LEVEL=debug systemd-analyze verify --man=no "$1" 2>/dev/null | sed -n "s/^\t\t$2: //p"
}
# Dependencies that every systemd has, so that systemd-analyze can check the unit.
pack "$app" wyr-unit "Unit test: 100% done \\" "systemd-journald/network-online.target"

unit="$WYR_SYSTEMD_DIR/wyr-unit.service"
link="$WYR_SYSTEMD_DIR/multi-user.target.wants/wyr-unit.service"
# '%' is a specifier in every setting, a final backslash would join the next line, and the
# executable's path is taken literally but for '%'.
# shellcheck disable=SC2016 # $HOME stays as written: the unit file holds it so
plain_service='[Unit]
Description=Unit test: 100%% done \ 
After=systemd-journald.service network-online.target
Requires=systemd-journald.service network-online.target

[Service]
Type=notify
ExecStart="'"$scratch"'/My Apps/100%% $HOME/app"
TimeoutStopSec=70
Restart=on-failure
RestartSec=10'
install_section='

[Install]
WantedBy=multi-user.target'
# The sandbox, which only the service's cache folder is let out of (and its working folder, below):
# not the executable's folder, which may hold other programs.
# ProtectHome= hides the home folders unless the program lies in one of them.
case $scratch in /home/* | /root/* | /run/user/*) protect_home=read-only ;; *) protect_home=yes ;; esac
# shellcheck disable=SC2016 # $HOME stays as written: the unit file holds it so
sandbox='
NoNewPrivileges=yes
ProtectSystem=strict
PrivateTmp=yes
PrivateDevices=yes
PrivateMounts=yes
ProtectKernelTunables=yes
ProtectKernelModules=yes
ProtectKernelLogs=yes
ProtectControlGroups=yes
ProtectClock=yes
ProtectHostname=yes
ProtectProc=invisible
RestrictSUIDSGID=yes
RestrictRealtime=yes
RestrictNamespaces=yes
LockPersonality=yes
SystemCallArchitectures=native
SystemCallFilter=@system-service
SystemCallErrorNumber=EPERM
CapabilityBoundingSet=
AmbientCapabilities=
UMask=0077
ProtectHome='"$protect_home"'
CacheDirectory=wyr-unit
Environment=XDG_CACHE_HOME=%C/wyr-unit'
expected_unit="$plain_service$sandbox$install_section"

# command | expected output (\n between lines) | exit status | unit present | link present
cases="/install|Service 'wyr-unit' installed successfully.|0|yes|no
/install|Service 'wyr-unit' install failed.\nThe system's reason: File exists|1|yes|no
/status|Service 'wyr-unit' request failed.|1|yes|no
/uninstall|Service 'wyr-unit' uninstalled successfully.|0|no|no
/uninstall|Service 'wyr-unit' uninstall failed.\nThe system's reason: No such file or directory|1|no|no
/stop|Service 'wyr-unit' is not installed.|1|no|no
/install AUTO|Service 'wyr-unit' installed successfully.|0|yes|yes
/install auto|Service 'wyr-unit' install failed.\nThe system's reason: File exists|1|yes|yes
/Uninstall|Service 'wyr-unit' uninstalled successfully.|0|no|no"
while IFS='|' read -r command output status unit_present link_present; do
  # shellcheck disable=SC2086
  actual=$("$app" $command)
  expect_eq "$command: exit status" "$status" "$?"
  expect_eq "$command: output" "${output//\\n/$'\n'}" "$actual"
  [ -f "$unit" ] && present=yes || present=no
  expect_eq "$command: unit present" "$unit_present" "$present"
  [ -L "$link" ] && present=yes || present=no
  expect_eq "$command: wants link present" "$link_present" "$present"
  if [ -f "$unit" ]; then
    expect_eq "$command: unit text" "$expected_unit" "$(cat "$unit")"
  fi
  if [ -L "$link" ]; then
    expect_eq "$command: link target" "../wyr-unit.service" "$(readlink "$link")"
    expect_eq "$command: link leads to the unit" "$(cat "$unit")" "$(cat "$link")"
  fi
done <<< "$cases"

# Restarts are asked for unless the package says --restart no; the stop timeout sets systemd's; systemd has no delayed start, so
# "delayed" enables the unit as "auto" does and says that it starts without delay.
"$WYR_LINUX_DIR/wyr-pack" -o "$scratch/norestart" --launcher "$WYR_LINUX_DIR/wyr" --mainclass Nothing \
  --service-name wyr-norestart --restart no --stop-timeout 100 "$scratch/empty.jar" >/dev/null ||
  fail "packing with --restart no"
"$scratch/norestart" /install > /dev/null
# systemd waits for the stop timeout twice over, and ten seconds more, before it kills the service.
expect_eq "--restart no, --stop-timeout 100: no restart, a stop timeout of 210 s" "TimeoutStopSec=210" \
  "$(grep -e '^Restart' -e '^TimeoutStopSec' "$WYR_SYSTEMD_DIR/wyr-norestart.service")"
"$scratch/norestart" /uninstall > /dev/null
actual=$("$app" /install delayed)
expect_eq "/install delayed: exit status" 0 $?
expect_eq "/install delayed: output" "Service 'wyr-unit' installed successfully.
Service 'wyr-unit' starts without delay: the service manager refused the delayed start." "$actual"
expect_eq "/install delayed: enabled as auto is" "$expected_unit" "$(cat "$link" 2>&1)"
# Installed already: the install fails, and nothing is said of a delayed start that was never asked for.
actual=$("$app" /install delayed)
expect_eq "/install delayed a second time: exit status" 1 $?
expect_eq "/install delayed a second time: output" "Service 'wyr-unit' install failed.
The system's reason: File exists" "$actual"
"$app" /uninstall > /dev/null

# A stop timeout in the settings file that is no number of seconds: 30 all the same, and said.
# value in the settings file | first output line | TimeoutStopSec
timeouts=(
  "0|The stop_timeout setting '0' is not a number of seconds from 1 to 86400: 30 seconds are used.|70"
  "5 s|The stop_timeout setting '5 s' is not a number of seconds from 1 to 86400: 30 seconds are used.|70"
  "86401|The stop_timeout setting '86401' is not a number of seconds from 1 to 86400: 30 seconds are used.|70"
  "86400|Service 'wyr-unit' installed successfully.|172810"
)
for entry in "${timeouts[@]}"; do
  IFS='|' read -r value first_line seconds <<<"$entry"
  printf 'stop_timeout %s\n' "$value" > "$app.cfg"
  actual=$("$app" /install)
  expect_eq "stop_timeout '$value': status" 0 $?
  expect_eq "stop_timeout '$value': first line" "$first_line" "$(head -n 1 <<<"$actual")"
  expect_eq "stop_timeout '$value': systemd's stop timeout" "TimeoutStopSec=$seconds" "$(grep '^TimeoutStopSec' "$unit")"
  "$app" /uninstall > /dev/null
done
rm -f "$app.cfg"

# systemd's own reading of the unit: no setting it refuses or misreads, and the sandbox's rating.
if command -v systemd-analyze >/dev/null; then
  "$app" /install > /dev/null
  expect_eq "systemd-analyze verify" "" "$(systemd-analyze verify "$unit" 2>&1)"
  exposure=$(systemd-analyze security --offline=true "$unit" 2>&1 | sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\) .*/\1/p')
  expect_eq "systemd-analyze security: exposure at most 2.5 (was '$exposure')" yes \
    "$(awk -v e="$exposure" 'BEGIN { print (e != "" && e + 0 <= 2.5) ? "yes" : "no" }')"
  "$app" /uninstall > /dev/null
fi

# The sandbox is left out whole by --service-hardening off, or by a settings file beside the
# executable that says so; only "off" does that.
# packaging flag | settings file line | unit
hardening="|service_hardening off|plain
--service-hardening off||plain
--service-hardening off|service_hardening on|sandbox
--service-hardening on||sandbox
|service_hardening OFF|plain
|service_hardening no|sandbox"
while IFS='|' read -r flag line kind; do
  # shellcheck disable=SC2086
  "$WYR_LINUX_DIR/wyr-pack" -o "$app" --launcher "$WYR_LINUX_DIR/wyr" --mainclass Nothing --service-name wyr-unit \
    --display-name "Unit test: 100% done \\" --depends "systemd-journald/network-online.target" $flag \
    "$scratch/empty.jar" >/dev/null || fail "packing with '$flag'"
  [ -n "$line" ] && printf '%s\n' "$line" > "$app.cfg"
  "$app" /install > /dev/null
  case $kind in plain) expected="$plain_service$install_section" ;; *) expected="$expected_unit" ;; esac
  expect_eq "hardening '$flag', settings file '$line': the unit" "$expected" "$(cat "$unit")"
  "$app" /uninstall > /dev/null
  rm -f "$app.cfg"
done <<< "$hardening"

# A working folder is writable, the executable's folder is not; one that does not exist yet must
# not keep the unit from starting ("-"), so that the launcher can name it.
printf 'workdir data\nworkdir ignored\n' > "$app.cfg"
"$app" /install > /dev/null
expect_eq "workdir: writable alone, and may be missing" "ReadWritePaths=-\"$scratch/My Apps/100%% \$HOME/data\"" \
  "$(grep '^ReadWritePaths=' "$unit")"
expect_eq "workdir: systemd-analyze verify" "" "$(systemd-analyze verify "$unit" 2>&1)"
"$app" /uninstall > /dev/null
# A working folder in a home folder: ProtectHome= would hide it, and a hidden folder cannot be
# made writable, so the home folders become read-only instead.
printf 'workdir /home/wyr-unit-data\n' > "$app.cfg"
"$app" /install > /dev/null
expect_eq "workdir in a home folder: the home folders read-only, it writable" \
  "ProtectHome=read-only|ReadWritePaths=-\"/home/wyr-unit-data\"" \
  "$(grep -e '^ProtectHome=' -e '^ReadWritePaths=' "$unit" | paste -sd '|')"
"$app" /uninstall > /dev/null
rm -f "$app.cfg"

# The account: the package's, or the one /install names after its start word or in its place.
# root (no lines) by default and for LocalSystem; virtual is a user systemd makes for each run;
# a named user runs with its own group unless one is named. What systemd could not run the
# service as is refused, and nothing is written.
user_group=$(id -gn www-data)
# packaging flag | /install words | account lines, separated by ";", or "failed"
accounts="||
--service-account LocalSystem||
|virtual|DynamicUser=yes
|auto virtual|DynamicUser=yes
--service-account virtual|demand www-data|User=www-data;Group=$user_group
--service-account www-data:daemon||User=www-data;Group=daemon
|LocalService|failed
|DOMAIN\someone|failed
|-www-data|failed
|www-data:|failed
|no-such-user-of-wyr|failed"
while IFS='|' read -r flag words lines; do
  # shellcheck disable=SC2086
  "$WYR_LINUX_DIR/wyr-pack" -o "$app" --launcher "$WYR_LINUX_DIR/wyr" --mainclass Nothing --service-name wyr-unit \
    --display-name "Unit test: 100% done \\" --depends "systemd-journald/network-online.target" $flag \
    "$scratch/empty.jar" >/dev/null || fail "packing with '$flag'"
  # shellcheck disable=SC2086
  output=$("$app" /install $words)
  if [ "$lines" = failed ]; then
    expect_eq "account '$flag' '$words': refused" "Service 'wyr-unit' install failed." "$output"
    expect_eq "account '$flag' '$words': nothing written" "" "$(listing "$WYR_SYSTEMD_DIR" | grep -v multi-user.target.wants)"
    continue
  fi
  expect_eq "account '$flag' '$words': the account lines" "$lines" \
    "$(grep -E '^(User|Group|DynamicUser)=' "$unit" | paste -sd ';')"
  # The cache folder is the service's own whatever the account, and systemd takes the unit as
  # it is, still rated as safe.
  expect_eq "account '$flag' '$words': cache folder" "CacheDirectory=wyr-unit" "$(grep '^CacheDirectory=' "$unit")"
  expect_eq "account '$flag' '$words': systemd-analyze verify" "" "$(systemd-analyze verify "$unit" 2>&1)"
  exposure=$(systemd-analyze security --offline=true "$unit" 2>&1 | sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\) .*/\1/p')
  expect_eq "account '$flag' '$words': exposure at most 2.5 (was '$exposure')" yes \
    "$(awk -v e="$exposure" 'BEGIN { print (e != "" && e + 0 <= 2.5) ? "yes" : "no" }')"
  "$app" /uninstall > /dev/null
done <<< "$accounts"
# A user made for each run has no home: its cache folder comes without the sandbox too.
"$WYR_LINUX_DIR/wyr-pack" -o "$app" --launcher "$WYR_LINUX_DIR/wyr" --mainclass Nothing --service-name wyr-unit \
  --service-hardening off --service-account virtual "$scratch/empty.jar" >/dev/null || fail "packing virtual, no sandbox"
"$app" /install > /dev/null
expect_eq "virtual without the sandbox: its own cache folder" \
  "DynamicUser=yes|CacheDirectory=wyr-unit|Environment=XDG_CACHE_HOME=%C/wyr-unit" \
  "$(grep -e '^DynamicUser=' -e '^CacheDirectory=' -e '^Environment=' "$unit" | paste -sd '|')"
"$app" /uninstall > /dev/null
pack "$app" wyr-unit "Unit test: 100% done \\" "systemd-journald/network-online.target"

# A program kept in a home folder: ProtectHome= hides none of it, so that a working folder there
# can be writable; only tried where this account's home folder is one of those and may be written.
case $HOME in /home/?* | /root | /root/*) home_scratch=$(mktemp -d "$HOME/.wyr-unit-test.XXXXXX" 2>/dev/null) ;; *) home_scratch="" ;; esac
if [ -n "$home_scratch" ]; then
  cp "$app" "$home_scratch/app"
  "$home_scratch/app" /install > /dev/null
  expect_eq "program in a home folder: the home folders read-only, its own folder not writable" \
    "ProtectHome=read-only" \
    "$(grep -e '^ProtectHome=' -e '^ReadWritePaths=' "$unit" | paste -sd '|')"
  "$home_scratch/app" /uninstall > /dev/null
  rm -rf "$home_scratch"
fi

# A folder named relative to the current one: the link still leads to the unit.
mkdir -p "$scratch/from" "$scratch/relative"
(cd "$scratch/from" && WYR_SYSTEMD_DIR=../relative "$app" /install auto > /dev/null)
expect_eq "relative folder: the link leads to the unit" "$expected_unit" \
  "$(cat "$scratch/relative/multi-user.target.wants/wyr-unit.service" 2>&1)"
(cd "$scratch/from" && WYR_SYSTEMD_DIR=../relative "$app" /uninstall > /dev/null)
expect_eq "relative folder: uninstall removes both" "" "$(find "$scratch/relative" -name '*.service')"

# pack_named OUT NAME DEPENDENCIES: a package whose service name is NAME, also one that wyr-pack
# refuses: packed under a stand-in of NAME's length, which is then changed in the launcher's
# string blocks (UTF-16, the length before each text), as an old or altered package could hold it.
pack_named() {
  local stand_in
  stand_in=$(printf 'Q%.0s' $(seq ${#2}))
  pack "$1" "$stand_in" "Name test" "$3"
  python3 - "$1" "$stand_in" "$2" <<'PY' || fail "renaming the service to '$2'"
import sys
path, old, new = sys.argv[1], sys.argv[2].encode("utf-16-le"), sys.argv[3].encode("utf-16-le")
data = open(path, "rb").read()
assert data.count(old) >= 1 and len(old) == len(new)
open(path, "wb").write(data.replace(old, new))
PY
}

# Service names every service manager takes, and dependencies systemd takes; the others are
# refused whole, and nothing is written. ':' would have made CacheDirectory= a link, '@' a
# template, '%' a specifier.
refused_name="is refused: a service name takes only ASCII letters, digits, '-', '_' and '.', and starts with a letter or a digit."
refused_value="is not installed: its systemd unit cannot hold a value safely:"
# service name | dependencies | expected output
names="wyr_a.c-d|systemd-fsck@dev-disk-by\\x2dlabel-x|Service 'wyr_a.c-d' installed successfully.
wyr_a:b|systemd-journald|Service name 'wyr_a:b' $refused_name
my app||Service name 'my app' $refused_name
wyr%d||Service name 'wyr%d' $refused_name
wyr@||Service name 'wyr@' $refused_name
wyr@x||Service name 'wyr@x' $refused_name
@wyr||Service name '@wyr' $refused_name
.wyr||Service name '.wyr' $refused_name
-wyr||Service name '-wyr' $refused_name
wyr-dep|good/my dep|Service 'wyr-dep' $refused_value After= 'my dep': systemd takes no unit of that name
wyr-dep|dep%n|Service 'wyr-dep' $refused_value After= 'dep%n': systemd takes no unit of that name
wyr-dep|x.target\\|Service 'wyr-dep' $refused_value After= 'x.target\\': systemd takes no unit of that name"
mkdir -p "$scratch/names"
while IFS='|' read -r name dependencies output; do
  rm -rf "$scratch/names/units"
  mkdir "$scratch/names/units"
  pack_named "$scratch/names/app" "$name" "$dependencies"
  actual=$(WYR_SYSTEMD_DIR="$scratch/names/units" "$scratch/names/app" /install)
  status=$?
  expect_eq "name '$name', dependencies '$dependencies'" "$output" "$actual"
  case $output in
    *"installed successfully.")
      expect_eq "name '$name': status" 0 "$status"
      expect_eq "name '$name': the dependency as written" "Requires=$dependencies.service" \
        "$(grep '^Requires=' "$scratch/names/units/$name.service" 2>&1)" ;;
    *)
      expect_eq "name '$name', dependencies '$dependencies': status" 1 "$status"
      expect_eq "name '$name', dependencies '$dependencies': nothing written" "" "$(ls -A "$scratch/names/units")" ;;
  esac
done <<< "$names"

# systemd runs no executable whose path holds a quote or a backslash: no unit for one.
mkdir -p "$scratch/it's"
cp "$app" "$scratch/it's/app"
expect_eq "quote in the path: output" \
  "Service 'wyr-unit' $refused_value ExecStart= '$scratch/it's/app': systemd runs no command whose path holds a quote or a backslash" \
  "$("$scratch/it's/app" /install)"
expect_eq "quote in the path: nothing written" "" "$(listing "$WYR_SYSTEMD_DIR" | grep -v multi-user.target.wants)"

# Hostile values in the unit: each one that systemd can read back comes back as it was given
# (read from systemd's own dump of the unit), and one that it cannot is refused, named with its
# setting, and no unit is written. The first case is the one that once added lines of its own to
# the unit: a quote and line ends in the expanded workdir. EVIL is in /install's environment;
# the settings file's lines are separated by ";"; EVIL and the expected text are read by printf's %b.
# settings file lines | EVIL | "read" or "refused" | the value read back, or the refusal after the message
while IFS='|' read -r lines evil kind expected; do
  evil=$(printf '%b' "$evil")
  expected=$(printf '%b' "$expected")
  expected=${expected//@APP_DIR@/$scratch/My Apps/100% \$HOME}
  tr ';' '\n' <<<"$lines" > "$app.cfg"
  actual=$(EVIL=$evil "$app" /install)
  status=$?
  if [ "$kind" = refused ]; then
    expect_eq "'$lines' '$evil': refused" "Service 'wyr-unit' $refused_value $expected" "$actual"
    expect_eq "'$lines' '$evil': status" 1 "$status"
    expect_eq "'$lines' '$evil': nothing written" "" "$(listing "$WYR_SYSTEMD_DIR" | grep -v multi-user.target.wants)"
  else
    expect_eq "'$lines' '$evil': status" 0 "$status"
    expect_eq "'$lines' '$evil': systemd-analyze verify" "" "$(systemd-analyze verify "$unit" 2>&1)"
    expect_eq "'$lines' '$evil': systemd reads it back" "$expected" "$(systemd_reads "$unit" ReadWritePaths)"
    expect_eq "'$lines' '$evil': the rest of the unit" "$expected_unit" "$(grep -v '^ReadWritePaths=' "$unit")"
    "$app" /uninstall > /dev/null
  fi
done <<'CASES'
workdir %EVIL%|/srv/x" "/\nExecStartPre=+/bin/sh -c id\nUser=root|refused|ReadWritePaths= '/srv/x" "/\\nExecStartPre=+/bin/sh -c id\\nUser=root': it holds a line end or another control character
workdir /srv/trailing\||read|-/srv/trailing\\
workdir /srv/a"b\c 'q' 100% $HOME \x41 ${X}||read|-/srv/a"b\\c 'q' 100% $HOME \\x41 ${X}
workdir /srv/中文 目录||read|-/srv/中文 目录
workdir /srv/%EVIL%|a\tb|refused|ReadWritePaths= '/srv/a\\tb': it holds a line end or another control character
workdir /srv/%EVIL%|x\x1b[31mred|refused|ReadWritePaths= '/srv/x\\x1b[31mred': it holds a line end or another control character
workdir /srv/%EVIL%|caf\xe9|refused|ReadWritePaths= '/srv/caf\\xe9': it is not UTF-8
workdir ../data||refused|ReadWritePaths= '@APP_DIR@/../data': it climbs up with ".."
env BASE=/srv/base;workdir %BASE%/data||read|-/srv/base/data
env BASE=/srv/one;env BASE=%BASE%/two;workdir %BASE%||read|-/srv/one/two
CASES
rm -f "$app.cfg"

# The display name is free text to the line's end: kept as given, or refused when systemd would
# not read it back so. Both fields are read by printf's %b.
# display name | "read" or the refusal after the message
while IFS='|' read -r display expected; do
  display=$(printf '%b' "$display")
  expected=$(printf '%b' "$expected")
  pack "$app" wyr-unit "$display" ""
  actual=$("$app" /install)
  if [ "$expected" = read ]; then
    expect_eq "display name '$display': installed" "Service 'wyr-unit' installed successfully." "$actual"
    expect_eq "display name '$display': systemd reads it back" "$display" "$(systemd_reads "$unit" Description)"
    "$app" /uninstall > /dev/null
  else
    expect_eq "display name '$display': refused" "Service 'wyr-unit' $refused_value $expected" "$actual"
    expect_eq "display name '$display': nothing written" "" "$(listing "$WYR_SYSTEMD_DIR" | grep -v multi-user.target.wants)"
  fi
done <<'CASES'
Uses "quotes" 'and' $VARS \\x41 %n 100%% 中文 \\|read
 leading space|Description= ' leading space': systemd trims its spaces
trailing space |Description= 'trailing space ': systemd trims its spaces
two\nlines|Description= 'two\\nlines': it holds a line end or another control character
CASES
pack "$app" wyr-unit "Unit test: 100% done \\" "systemd-journald/network-online.target"

# A unit of that name that someone else wrote stays as it was.
printf '[Unit]\nDescription=theirs\n' > "$unit"
expect_eq "foreign unit: output" "Service 'wyr-unit' install failed.
The system's reason: File exists" "$("$app" /install auto)"
expect_eq "foreign unit: unchanged" $'[Unit]\nDescription=theirs' "$(cat "$unit")"
expect_eq "foreign unit: no link" "no" "$([ -L "$link" ] && echo yes || echo no)"

# A unit folder that cannot be had: the install fails, says the system's reason, and leaves
# nothing behind.
: > "$scratch/a file"
while IFS='|' read -r label folder reason; do
  actual=$(WYR_SYSTEMD_DIR="$folder" "$app" /install)
  expect_eq "$label: exit status" 1 $?
  expect_eq "$label: output" "Service 'wyr-unit' install failed.
The system's reason: $reason" "$actual"
done <<CASES
missing unit folder|$scratch/missing/folder|No such file or directory
a file in the unit folder's place|$scratch/a file/units|Not a directory
CASES
expect_eq "no unit folder: nothing made" "no" "$([ -e "$scratch/missing" ] && echo yes || echo no)"
finish
