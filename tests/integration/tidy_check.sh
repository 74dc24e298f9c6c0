#!/usr/bin/env bash
# The clang-tidy check: the product code this build compiles passes it, and a small tree with a fault
# in a product file, in a header of the tree and in a test fails it with only the first two named.
# SPDX-License-Identifier: Apache-2.0
source "$(dirname "$0")/lib.sh"
check="$WYR_SOURCE_DIR/tools/check-tidy.sh"

tree_report=$(bash "$check" "$WYR_LINUX_DIR" "$WYR_SOURCE_DIR" 2>&1) ||
  fail "clang-tidy finds faults in the product code:"$'\n'"$(grep -E '(warning|error):' <<<"$tree_report")"

work=$scratch/tree
mkdir -p "$work/text" "$work/tests/unit" "$work/build"
cp "$WYR_SOURCE_DIR/.clang-tidy" "$work/"
# The same fault in each: strcmp's result taken as "equal" (bugprone-suspicious-string-compare).
fault='#include <string.h>
inline bool same(const char* a, const char* b) { if (strcmp(a, b)) return true; return false; }'
printf '%s\n' "$fault" >"$work/text/same.h"
printf '#include "text/same.h"\nbool product(const char* a) { return same(a, "x"); }\n' >"$work/text/product.cpp"
printf '%s\n' "$fault" >"$work/text/own.cpp"
printf '%s\n' "$fault" >"$work/tests/unit/test.cpp"
{
  printf '['
  separator=
  for file in text/product.cpp text/own.cpp tests/unit/test.cpp; do
    printf '%s{"directory": "%s", "file": "%s", "command": "c++ -std=c++17 -I%s -c %s"}' \
      "$separator" "$work/build" "$work/$file" "$work" "$work/$file"
    separator=,
  done
  printf ']\n'
} >"$work/build/compile_commands.json"
status=0
output=$(bash "$check" "$work/build" "$work" 2>&1) || status=$?
expect_eq "a tree with faults: status" 1 "$status"
for expected in "text/same.h:2:" "text/own.cpp:2:" "bugprone-suspicious-string-compare" "in 2 files"; do
  expect_contains "the check's report" "$expected" "$output"
done
expect_not_contains "the check's report" "tests/unit/test.cpp" "$output"
finish
