#!/usr/bin/env bash
# The one list of targets: the presets agree with it, and a copy whose presets drift from it fails
# the check with each disagreement named; wyr-pack's --target and --list-targets follow it.
# SPDX-License-Identifier: Apache-2.0
source "$(dirname "$0")/lib.sh"
check="$WYR_SOURCE_DIR/tools/check_targets.py"

report=$(python3 "$check" "$WYR_SOURCE_DIR") || fail "the presets disagree with cmake/targets.tsv:"$'\n'"$report"

# drift LABEL EXPECTED PYTHON: a copy of the list and presets, changed by PYTHON, must fail naming EXPECTED.
drift() {
  local work=$scratch/$1
  mkdir -p "$work/cmake"
  cp "$WYR_SOURCE_DIR/cmake/targets.tsv" "$WYR_SOURCE_DIR"/cmake/mingw-*.cmake "$work/cmake/"
  cp "$WYR_SOURCE_DIR/CMakePresets.json" "$work/"
  (cd "$work" && python3 -c "$3") || fail "$1: could not change the copy"
  local status=0 output
  output=$(python3 "$check" "$work") || status=$?
  expect_eq "$1: status" 1 "$status"
  expect_contains "$1: report" "$2" "$output"
}
drift "target without preset" "target linux-aarch64: no preset named arm64" "
open('cmake/targets.tsv', 'a').write('linux-aarch64 arm64 Linux aarch64 wyr - aarch64.cmake\n')"
drift "wrong toolchain" "preset win32 has toolchain \${sourceDir}/cmake/mingw-x86_64.cmake" "
import json; p = json.load(open('CMakePresets.json'))
[q.update(toolchainFile='\${sourceDir}/cmake/mingw-x86_64.cmake') for q in p['configurePresets'] if q['name'] == 'win32']
json.dump(p, open('CMakePresets.json', 'w'))"
drift "stray cross preset" "preset win64-old cross-compiles but is no target" "
import json; p = json.load(open('CMakePresets.json'))
p['configurePresets'].append(dict(name='win64-old', toolchainFile='x'))
json.dump(p, open('CMakePresets.json', 'w'))"

# wyr-pack names exactly the list's targets, in its order.
listed=$(awk '!/^#/ && NF { print $1 }' "$WYR_SOURCE_DIR/cmake/targets.tsv")
shown=$("$WYR_LINUX_DIR/wyr-pack" --list-targets | sed 's/[ :].*//')
expect_eq "--list-targets follows the list" "$listed" "$shown"
finish
