#!/usr/bin/env bash
# Command dispatch of the built launcher: the hint in every language and charset, command words, exit status.
# SPDX-License-Identifier: Apache-2.0
. "$(dirname "$0")/lib.sh"
target=$1
unset JAVA_HOME JRE_HOME CLASSPATH CLASS_PATH

if [ "$target" = linux ]; then
  # A path far beyond Windows' 260 characters: Linux has a limit of its own.
  launcher="$scratch/$(printf 'd%.0s' $(seq 200))/$(printf 'e%.0s' $(seq 100))/wyr"
  mkdir -p "$(dirname "$launcher")"
  cp "$WYR_LINUX_DIR/wyr" "$launcher"
  # Units go to a folder of the test's own, never the host's.
  export WYR_SYSTEMD_DIR="$scratch/units"
  mkdir -p "$WYR_SYSTEMD_DIR"
else
  launcher="$WYR_WIN64_DIR/wyr.exe"
  # A run without arguments would be handed a pending service start.
  hold_wine_session
fi

run() { # locale, executable, arguments... -> sets out (every line break kept) and status
  local locale=$1 exe=$2; shift 2
  if [ "$target" = linux ]; then
    out=$(LC_ALL=$locale "$exe" "$@"; echo "~$?")
  else
    out=$(LC_ALL=$locale wine_run "$exe" "$@" | strip_cr; echo "~${PIPESTATUS[0]}")
  fi
  status=${out##*~}
  out=${out%~*}
}

hex() { od -An -tx1 | tr -s ' \n' ' '; }

# --- The hint, exit status 0 ------------------------------------------------------------------------
# shellcheck disable=SC2034 # the cases below name it
english_hint=$'Service type application.\n\nUse /install to install service.'
# shellcheck disable=SC2034 # the cases below name it
chinese_hint=$'服务类型程序。\n\n使用 /install 安装服务。'
# locale | hint | the charset its bytes are in. The Windows launcher's manifest makes its ANSI code
# page UTF-8 whatever the locale; on Linux a locale that is not installed still names its charset.
while IFS='|' read -r locale hint charset; do
  run "$locale" "$launcher"
  expect_eq "hint under $locale: exit status" 0 "$status"
  expect_eq "hint under $locale, in $charset" "$(printf '%s\n' "${!hint}" | iconv -f UTF-8 -t "$charset" | hex)" \
    "$(printf '%s' "$out" | hex)"
done < <(if [ "$target" = linux ]; then cat <<'CASES'
en_US.UTF-8|english_hint|UTF-8
zh_CN.UTF-8|chinese_hint|UTF-8
zh_SG.UTF-8|chinese_hint|UTF-8
zh_CN.GBK|chinese_hint|GBK
en_US.UTF-32|english_hint|ASCII
CASES
else cat <<'CASES'
en_US.UTF-8|english_hint|UTF-8
zh_CN.UTF-8|chinese_hint|UTF-8
zh_CN.GBK|chinese_hint|UTF-8
CASES
fi)

# --- Command words ----------------------------------------------------------------------------------
for word in /tests /installx /TESTS /starts /statusx unknown; do
  run en_US.UTF-8 "$launcher" "$word"
  expect_eq "unrecognised $word prints one empty line" $'\n|0' "$out|$status"
done

# /test in any case runs the launch, which fails here (no runtime, no main class) with a status of 1 to 8.
run en_US.UTF-8 "$launcher" /test
test_result="$out|$status"
case $status in [1-8]) ;; *) fail "/test: exit status $status is not a launch failure" ;; esac
[ -n "${out//$'\n'/}" ] || fail "/test prints no launch failure"
for word in /TEST /Test; do
  run en_US.UTF-8 "$launcher" "$word"
  expect_eq "$word runs as /test" "$test_result" "$out|$status"
done

# /install: the automatic flag only for a second word equal to auto; the command word in any case;
# the account after the start word, or in its place.
if [ "$target" = linux ]; then
  installer=$launcher
  service=wyr
  # The wants link is what automatic start adds to the unit.
  start_type() {
    if [ ! -f "$WYR_SYSTEMD_DIR/$service.service" ]; then echo none
    elif [ -L "$WYR_SYSTEMD_DIR/multi-user.target.wants/$service.service" ]; then echo automatic
    else echo demand
    fi
  }
else
  # Names of its own, apart from the other tests' services in the shared prefix.
  service="dispatch$$"
  installer="$scratch/dispatch.exe"
  echo text > "$scratch/readme.txt"
  (cd "$scratch" && zip -q app.jar readme.txt) || fail "zip"
  # No restart on failure: Wine refuses a part of it, and says so in a line of its own.
  "$WYR_LINUX_DIR/wyr-pack" -o "$installer" --launcher "$launcher" --service-name "$service" \
    --display-name "dispatch test $$" --restart no --mainclass app.Main "$scratch/app.jar" >/dev/null || fail "packing"
  trap 'wine_run "$installer" /uninstall >/dev/null; release_wine_session; rm -rf "$scratch"' EXIT
  probe=$WYR_WIN64_DIR/tests/fixtures/service_probe/service_probe.exe
  start_type() {
    case $(wine_run "$probe" config "$service" | strip_cr) in
      *$'start 2\n'*) echo automatic ;;
      *$'start 3\n'*) echo demand ;;
      *) echo none ;;
    esac
  }
fi
while IFS='|' read -r arguments expected; do
  # shellcheck disable=SC2086
  run en_US.UTF-8 "$installer" $arguments
  expect_eq "$arguments: message and status" "Service '$service' installed successfully."$'\n|0' "$out|$status"
  expect_eq "$arguments: start type" "$expected" "$(start_type)"
  run en_US.UTF-8 "$installer" /uninstall
  expect_eq "$arguments, then /uninstall" "Service '$service' uninstalled successfully."$'\n|0' "$out|$status"
done <<'CASES'
/install demand|demand
/install DEMAND localsystem|demand
/install LocalSystem|demand
/INSTALL Auto LocalSystem|automatic
CASES

finish
