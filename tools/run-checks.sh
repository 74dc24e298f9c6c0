#!/usr/bin/env bash
# Runs every test suite (Linux with wine and PE checks, the Windows unit tests under wine, the address,
# undefined-behaviour and thread sanitizers, brief fuzzing) and ends with one count line.
# SPDX-License-Identifier: Apache-2.0
set -u
build=$(realpath "${1:-build}")
passed=0
failed=0
skipped=0

count_ctest() { # folder, label-arguments...
  local folder=$1; shift
  local results counted status
  results=$(mktemp -d)
  # The printed output is for people; the counts come from ctest's JUnit file.
  (cd "$folder" && ctest --output-on-failure --timeout 600 --output-junit "$results/junit.xml" "$@") 2>&1
  status=$?
  counted=$(python3 "$(dirname "$0")/ctest_counts.py" "$results/junit.xml")
  local run_passed run_failed run_skipped
  read -r run_passed run_failed run_skipped <<<"$counted"
  # ctest that failed without any test failing (it could not read its folder, say) is a failure too.
  if [ "$status" -ne 0 ] && [ "${run_failed:-0}" -eq 0 ]; then
    echo "ctest in $folder ended with status $status" >&2
    run_failed=1
  fi
  passed=$((passed + ${run_passed:-0}))
  failed=$((failed + ${run_failed:-1}))
  skipped=$((skipped + ${run_skipped:-0}))
  rm -rf "$results"
}

# Wine: a private prefix under the build folder and one wineserver for the whole run.
wine_dir=$(dirname "${WYR_WINE:-/usr/lib/wine/wine64}")
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all
export WYR_WINESERVER="$wine_dir/wineserver"
stop_wineserver() { "$WYR_WINESERVER" -k >/dev/null 2>&1 || true; }
trap stop_wineserver EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine_dir/wine64" wineboot -i >/dev/null 2>&1 || true
  # A new prefix's service manager answers erratically until the first boot has settled.
  "$WYR_WINESERVER" -w >/dev/null 2>&1 || true
fi
"$WYR_WINESERVER" -p >/dev/null 2>&1 || true
bash "$(dirname "$0")/settle-wine.sh" "$wine_dir/wine64" || true

count_ctest "$build/linux" -j 2
# The unit tests built for Windows x86_64, under wine in the shared prefix: one program at a time.
count_ctest "$build/win64" -L unit
# Under the sanitizers a report ends the process with a failure. Leaks count in the unit tests; a Java
# runtime's own allocations would drown them in the tests that start one.
sanitizer_options="handle_segv=0:allow_user_segv_handler=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
ASAN_OPTIONS="$sanitizer_options:detect_leaks=1" count_ctest "$build/linux-asan" -j 2 -L unit
ASAN_OPTIONS="$sanitizer_options:detect_leaks=0" count_ctest "$build/linux-asan" -j 2 -LE unit
# The thread sanitizer's build holds only the unit tests of threaded code (Makefile's linux-tsan): all
# of them run, and a race reported ends a test as failed.
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" count_ctest "$build/linux-tsan" -L unit

# Each fuzz target runs briefly; a finding counts as a failed test.
bash "$(dirname "$0")/run-fuzz.sh" "$build" "${WYR_FUZZ_CHECK_SECONDS:-20}" | tee "$build/fuzz-check.log"
passed=$((passed + $(grep -c '^fuzz ok' "$build/fuzz-check.log")))
failed=$((failed + $(grep -c '^fuzz FAILED' "$build/fuzz-check.log")))

if [ "$skipped" -gt 0 ]; then
  echo "$passed passed, $failed failed, $skipped skipped"
else
  echo "$passed passed, $failed failed"
fi
[ "$failed" -eq 0 ]
