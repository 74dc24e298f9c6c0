#!/usr/bin/env bash
# The format check: the tree's C and C++ files are as .clang-format has them, and a copy with a file
# laid out otherwise fails it with that file named; build and hidden folders are not read.
# SPDX-License-Identifier: Apache-2.0
source "$(dirname "$0")/lib.sh"
check="$WYR_SOURCE_DIR/tools/check-format.sh"

tree_report=$(bash "$check" "$WYR_SOURCE_DIR" 2>&1) ||
  fail "files differ from .clang-format (clang-format -i FILE rewrites one):"$'\n'"$(grep -o '^[^:]*:[0-9]*' <<<"$tree_report" | sort -u)"

work=$scratch/tree
mkdir -p "$work"
cp "$WYR_SOURCE_DIR/.clang-format" "$work/"
# file | contents
while IFS='|' read -r file contents; do
  mkdir -p "$(dirname "$work/$file")"
  printf '%b' "$contents" >"$work/$file"
done <<'FILES'
text/tidy.cpp|int twice(int value) { return value * 2; }\n
text/tidy.h|#pragma once\nint twice(int value);\n
vm/crowded.cpp|int  twice(int value){return value*2;}\n
platform/posix/crowded.c|int twice(int value)\n{\nreturn value*2;\n}\n
build/linux/generated/crowded.cpp|int  twice(int value){return value*2;}\n
build-other/crowded.cpp|int  twice(int value){return value*2;}\n
.hidden/crowded.cpp|int  twice(int value){return value*2;}\n
tests/crowded.txt|int  twice(int value){return value*2;}\n
FILES
status=0
output=$(bash "$check" "$work" 2>&1) || status=$?
expect_eq "a tree with faults: status" 1 "$status"
for expected in "vm/crowded.cpp:1:" "platform/posix/crowded.c:3:"; do
  expect_contains "the check's report" "$expected" "$output"
done
for unread in "tidy" "build/" "build-other/" ".hidden/" "crowded.txt"; do
  expect_not_contains "the check's report" "$unread" "$output"
done
# The check changes nothing.
expect_eq "the file checked is unchanged" "int  twice(int value){return value*2;}" "$(cat "$work/vm/crowded.cpp")"
finish
