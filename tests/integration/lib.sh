# Shared helpers for the integration scripts: assertions that count, temporary folders, wine.
# shellcheck shell=bash
# SPDX-License-Identifier: Apache-2.0
set -u
test_failures=0
test_name=$(basename "$0" .sh)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/wyr-$test_name.XXXXXX")
trap 'release_wine_session; settle_wine_helpers; rm -rf "$scratch"' EXIT
# Packaged programs keep start-up archives in the user's cache folder: the test's own, not the home's.
export XDG_CACHE_HOME="$scratch/cache"

fail() { echo "FAIL: $*" >&2; test_failures=$((test_failures + 1)); }

# expect_eq what expected actual
expect_eq() {
  if [ "$2" != "$3" ]; then
    fail "$1"$'\n'"  expected: $(printf '%q' "$2")"$'\n'"  actual:   $(printf '%q' "$3")"
  fi
}

# expect_contains what needle haystack
expect_contains() {
  case $3 in *"$2"*) ;; *) fail "$1: $(printf '%q' "$2") not in $(printf '%q' "$3")" ;; esac
}

expect_not_contains() {
  case $3 in *"$2"*) fail "$1: $(printf '%q' "$2") unexpectedly in $(printf '%q' "$3")" ;; esac
}

# Runs wine's 64-bit loader in the run's private prefix, standard error discarded.
wine_run() { "$WYR_WINE" "$@" 2>/dev/null; }

# A Linux path as wine's Z: drive shows it.
winpath() { local path=${1//\//\\}; printf 'Z:%s' "$path"; }

# For scripts that install services under wine: keeps the wineserver up, since the services live
# as long as it does, and on exit stops and removes every executable listed in 'installed';
# 'suffix' makes this run's service names its own.
installed=()
keep_wine_services() {
  suffix=$$
  "$(dirname "$WYR_WINE")/wineserver" -p >/dev/null 2>&1 || true
  trap remove_wine_services EXIT
}
# shellcheck disable=SC2317 # the EXIT trap runs it
remove_wine_services() {
  local exe
  for exe in "${installed[@]}"; do wine_run "$exe" /stop >/dev/null; wine_run "$exe" /uninstall >/dev/null; done
  settle_wine_helpers
  rm -rf "$scratch"
}
# For scripts that read a service's events: wine's event log keeps nothing, and an event shows only
# as a trace line of its "eventlog" channel, on the standard error of the wine that started the
# service manager, which every service inherits. So wine starts anew with that channel on, its
# standard error in $scratch/wine.err, and again without it as the script ends, settled as the
# other tests leave it, so that no later test runs with it. Keeps the services as
# keep_wine_services does.
keep_wine_services_with_events() {
  restart_wine
  keep_wine_services
  trap 'remove_wine_services_and_events' EXIT
  WINEDEBUG=-all,+eventlog "$WYR_WINE" cmd /c exit 2>"$scratch/wine.err"
}
restart_wine() {
  local wineserver
  wineserver=$(dirname "$WYR_WINE")/wineserver
  "$wineserver" -k 2>/dev/null
  "$wineserver" -w 2>/dev/null
  "$wineserver" -p 2>/dev/null
}
# shellcheck disable=SC2317 # the EXIT trap runs it
remove_wine_services_and_events() {
  local exe
  for exe in "${installed[@]}"; do wine_run "$exe" /stop >/dev/null; wine_run "$exe" /uninstall >/dev/null; done
  settle_wine_helpers
  restart_wine
  bash "$WYR_SOURCE_DIR/tools/settle-wine.sh" "$WYR_WINE" || true
  rm -rf "$scratch"
}
# events_for NAME: the event log lines that name this run's service NAME.
events_for() { grep -F "eventlog:ReportEventW L\"Service '$1$suffix'" "$scratch/wine.err" | sed 's/^[0-9a-f]*://'; }

# run NAME ARGS...: NAME.exe of exe_dir (the scratch folder unless set) under wine; its own
# output (out) and exit status (status).
# shellcheck disable=SC2034 # out and status are for the caller
run() {
  local name=$1; shift
  out=$(wine_run "${exe_dir:-$scratch}/$name.exe" "$@" | strip_cr; exit "${PIPESTATUS[0]}")
  status=$?
}
# ask COMMAND NAME ARGS...: the service probe's view of this run's service NAME (answer).
# shellcheck disable=SC2034 # answer is for the caller
ask() {
  local command=$1 name=$2; shift 2
  answer=$(wine_run "${probe:?the script names its service probe}" "$command" "$name$suffix" "$@" | strip_cr)
}

# listing [FOLDER]: the names in FOLDER (the current one when none is given), hidden ones too, sorted.
listing() { find "${1:-.}" -mindepth 1 -maxdepth 1 -printf '%f\n' | sort; }

# Converts wine's CR LF output to LF.
strip_cr() { tr -d '\r'; }

# require_windows_jdk [FEATURE]: sets windows_jdk to the folder of the Windows JDK of that feature
# version (17 when none is named), or ends the script as skipped when it is not at hand.
require_windows_jdk() {
  windows_jdk=$(bash "$WYR_SOURCE_DIR/tools/fetch-windows-jdk.sh" --path "${1:-17}") || {
    echo "$test_name: skipped: no Windows JDK ${1:-17} (tools/fetch-windows-jdk.sh fetches it; WYR_WINDOWS_JDK=none leaves it out)"
    exit 77
  }
}

# hold_wine_session: wine starts RpcSs anew whenever its desktop process has ended with the last
# program, and hands that pending start to any process that asks for the service dispatcher, so a
# launcher run without arguments would run as RpcSs. A program held open for the script's life keeps
# the desktop, and RpcSs, up; this starts one, then waits until no service start is pending.
wine_session_holder=
hold_wine_session() {
  local probe=$WYR_WIN64_DIR/tests/fixtures/service_probe/service_probe.exe
  "$WYR_WINE" "$probe" hold 3600 >/dev/null 2>&1 &
  wine_session_holder=$!
  bash "$WYR_SOURCE_DIR/tools/settle-wine.sh" "$WYR_WINE" "$probe" || true
}
# release_wine_session: ends what hold_wine_session started; the EXIT traps call it.
release_wine_session() {
  [ -n "$wine_session_holder" ] && kill "$wine_session_holder" 2>/dev/null
  wine_session_holder=
  return 0
}

# The start-up cache's folder in the prefix's profile (whatever the environment says), which wine's
# services share.
wine_cache_folder() {
  local local_data
  local_data=$(wine_run cmd /c 'echo %LOCALAPPDATA%' | strip_cr)
  wine_run winepath -u "$local_data\\wyr\\startup-cache" | strip_cr
}

# Programs on the real Windows runtime leave start-up cache helpers at work once they have ended (a
# service's, once it is stopped): a wine test waits for them as it ends, so that their load never
# falls on the next one.
settle_wine_helpers() {
  [ -n "${windows_jdk:-}" ] || return 0
  bash "$WYR_SOURCE_DIR/tools/wait-cache-helpers.sh" "$(wine_cache_folder)" ||
    echo "$test_name: start-up cache helpers still at work after two minutes" >&2
}

# Waits until the start-up cache's helpers have done their work in FOLDER; fails after two minutes.
# HotSpot 25 copies symbols a word at a time past the end of their blocks while it writes an
# archive; under the sanitizers that is the runtime's business, not the launcher's.
allow_archive_writes_under_sanitizers() {
  if [ "${WYR_SANITIZED:-0}" = 1 ]; then
    echo "interceptor_via_lib:libjvm.so" >"$scratch/asan.supp"
    export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}suppressions=$scratch/asan.supp"
  fi
}

wait_for_cache_helpers() {
  bash "$WYR_SOURCE_DIR/tools/wait-cache-helpers.sh" "$1" ||
    fail "start-up cache helpers still at work in $1 after two minutes: $(listing "$1" | tr '\n' ' ')"
}

# comment_out_mainclass PACKAGE CLASS: turns the package's embedded line "mainclass CLASS" into a
# comment of the same length, for runs of a launcher without a main class, which wyr-pack never
# writes.
comment_out_mainclass() {
  python3 - "$1" "$2" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
data[data.rindex(b"mainclass " + sys.argv[2].encode() + b"\r\n")] = ord("#")
open(sys.argv[1], "wb").write(data)
PY
}

finish() {
  if [ "$test_failures" -gt 0 ]; then
    echo "$test_name: $test_failures failure(s)" >&2
    exit 1
  fi
  echo "$test_name: ok"
  exit 0
}

: "${WINEPREFIX:=$WYR_LINUX_DIR/../wineprefix}"
export WINEPREFIX WINEDEBUG=-all
