#!/usr/bin/env bash
# The shell check: the tree's scripts are clean, and a copy with a fault in a .sh file and in a
# script without the ending fails it with each named; files that are no shell script are not read, and
# a variable set in a sourced helper counts as set.
# SPDX-License-Identifier: Apache-2.0
source "$(dirname "$0")/lib.sh"
check="$WYR_SOURCE_DIR/tools/check-shell.sh"

tree_report=$(bash "$check" "$WYR_SOURCE_DIR" 2>&1) || fail "shellcheck finds faults in the tree's scripts:"$'\n'"$tree_report"

work=$scratch/tree
mkdir -p "$work/tools" "$work/tests/integration"
cp "$WYR_SOURCE_DIR/.shellcheckrc" "$work/"
# file | contents: the faults are an unquoted expansion and a variable nobody sets.
while IFS='|' read -r file contents; do
  printf '%b' "$contents" >"$work/$file"
done <<'FILES'
tools/careful.sh|#!/usr/bin/env bash\nrm -f "$1"\n
tools/unquoted.sh|#!/usr/bin/env bash\nrm -f $1\n
tools/no-ending|#!/bin/sh\necho "$undefined_somewhere"\n
tools/sh-named.txt|#!/bin/sh\nrm -f $1\n
tools/notes.txt|rm -f $1\n
tools/data.py|#!/usr/bin/env python3\nprint(1)\n
tests/integration/helper.sh|# shellcheck shell=bash\nfolder=$(pwd)\necho "$folder"\n
tests/integration/user.sh|#!/usr/bin/env bash\n. "$(dirname "$0")/helper.sh"\necho "$folder"\n
FILES
status=0
output=$(bash "$check" "$work" 2>&1) || status=$?
expect_eq "a tree with faults: status" 1 "$status"
for expected in "tools/unquoted.sh:2:7: " "tools/no-ending:2:7: " "tools/sh-named.txt:2:7: " "in 6 scripts"; do
  expect_contains "the check's report" "$expected" "$output"
done
# The helper's variable is read by the script that sources it: no finding for either.
for clean in "careful.sh" "notes.txt" "data.py" "helper.sh" "user.sh"; do
  expect_not_contains "the check's report" "$clean" "$output"
done
finish
