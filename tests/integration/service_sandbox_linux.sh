#!/usr/bin/env bash
# The clock on the real JVM under the limits of the sandboxed systemd unit that hold without
# systemd: no new privileges, no capabilities, umask 0077, every mount read-only but the
# program's working folder and its cache folder, as the unit /install writes names them. The
# clock's log in its working folder and the start-up cache still work; the executable's own
# folder, which may hold other programs, stays read-only.
# SPDX-License-Identifier: Apache-2.0
. "$(dirname "$0")/lib.sh"

# A mount namespace of our own needs root, or a kernel that lets us have one.
if ! unshare --mount --propagation private true 2>/dev/null || ! command -v setpriv >/dev/null; then
  echo "$test_name: skipped: no mount namespace or no setpriv here"
  exit 77
fi
export JAVA_HOME="$WYR_JDK_HOME"
allow_archive_writes_under_sanitizers
app_dir="$scratch/opt/clock"
work_dir="$scratch/var/lib/clock"
# As systemd's CacheDirectory= makes it and the unit's XDG_CACHE_HOME names it.
export XDG_CACHE_HOME="$scratch/var/cache/wyr-clock-test"
mkdir -p "$app_dir" "$work_dir" "$XDG_CACHE_HOME"
"$WYR_LINUX_DIR/wyr-pack" -o "$app_dir/clock" --launcher "$WYR_LINUX_DIR/wyr" --mainclass clock.ClockService \
  --service-name wyr-clock-test --workdir "$work_dir" --property "clock.log=$work_dir/clock-service.log" \
  "$WYR_LINUX_DIR/examples/clock-service/clock-service.jar" >/dev/null ||
  fail "packing the clock"
log="$work_dir/clock-service.log"
cache="$XDG_CACHE_HOME/wyr/startup-cache"

# The folders the unit lets the service write: read from the unit /install writes, so that the
# sandbox below is the unit's and not a copy of it.
export WYR_SYSTEMD_DIR="$scratch/units"
mkdir -p "$WYR_SYSTEMD_DIR"
"$app_dir/clock" /install >/dev/null || fail "installing the clock"
expect_eq "the unit makes the working folder writable, and no other" "ReadWritePaths=-\"$work_dir\"" \
  "$(grep '^ReadWritePaths=' "$WYR_SYSTEMD_DIR/wyr-clock-test.service")"
expect_eq "and the cache" "CacheDirectory=wyr-clock-test" "$(grep '^CacheDirectory=' "$WYR_SYSTEMD_DIR/wyr-clock-test.service")"
"$app_dir/clock" /uninstall >/dev/null

# sandboxed COMMAND...: the command in a mount namespace where only the two folders may be written.
sandboxed() {
  # shellcheck disable=SC2016 # the inner shell expands its own arguments
  unshare --mount --propagation private -- bash -c '
    mount --bind "$1" "$1" && mount --bind "$2" "$2" || exit 90
    findmnt -rno TARGET | while read -r target; do
      case $target in "$1" | "$2" | /proc | /proc/* | /sys | /sys/* | /dev | /dev/*) ;;
        *) mount -o remount,bind,ro "$target" 2>/dev/null ;; esac
    done
    umask 0077
    shift 2
    exec setpriv --no-new-privs --inh-caps=-all --ambient-caps=-all --bounding-set=-all -- "$@"' \
    sandbox "$work_dir" "$XDG_CACHE_HOME" "$@"
}

# The sandbox holds: nothing else may be written, not even by root, and not beside the executable.
sandboxed touch "$scratch/outside" "$app_dir/beside" 2>/dev/null
expect_eq "a file outside the two folders cannot be made" "no" "$([ -e "$scratch/outside" ] && echo yes || echo no)"
expect_eq "nor one beside the executable" "no" "$([ -e "$app_dir/beside" ] && echo yes || echo no)"
expect_eq "no new privileges" "NoNewPrivs:	1" "$(sandboxed grep '^NoNewPrivs:' /proc/self/status)"
expect_eq "no capabilities" "CapEff:	0000000000000000" "$(sandboxed grep '^CapEff:' /proc/self/status)"

# The first run builds the start-up archive after it ends; the second uses it. Both log in the
# working folder, in a file of their own alone.
for run in first second; do
  rm -f "$log"
  output=$(WYR_DEBUG=1 sandboxed "$app_dir/clock" /test 2 2>"$scratch/stderr")
  expect_eq "$run run: exit status" 0 $?
  expect_contains "$run run: output" "clock-service: done after 2 ticks" "$output"
  expect_eq "$run run: the log in the working folder" \
    "started in the console, writing to $log|tick 1|tick 2|done after 2 ticks" \
    "$(sed 's/ at [0-9:]*$//' "$log" 2>&1 | paste -sd '|')"
  expect_eq "$run run: the log is the service's alone" "600" "$(stat -c '%a' "$log" 2>&1)"
  trace=$(grep '^wyr: cache ' "$scratch/stderr")
  wait_for_cache_helpers "$cache"
done
archive=$(cd "$cache" 2>/dev/null && ls -- *.jsa 2>/dev/null)
case $archive in *.jsa) ;; *) fail "no start-up archive was made in the sandbox: '$(ls -A "$cache" 2>&1)'" ;; esac
expect_eq "second run: the archive used" "wyr: cache $cache/$archive: used" "$trace"
finish
