#!/usr/bin/env bash
# The string table's source: its names become the code's message ids, and a table whose ids and
# names disagree, or whose line is not id, name, language and text, is refused with its line.
# SPDX-License-Identifier: Apache-2.0
source "$(dirname "$0")/lib.sh"
generate() { # table
  python3 "$WYR_SOURCE_DIR/tools/gen_string_table.py" "$1" "$scratch/strings.rc" "$scratch/table.cpp" "$scratch/ids.h" 2>&1
}

printf '# a comment\n1\tFirst\t1033\tone\n1\tFirst\t2052\t一\n300\tLater\t1033\t\n' > "$scratch/good.tsv"
output=$(generate "$scratch/good.tsv") || fail "a good table was refused: $output"
ids=$(cat "$scratch/ids.h" 2>/dev/null)
expect_contains "the ids" "MessageFirst = 1," "$ids"
expect_contains "the ids" "MessageLater = 300," "$ids"

while IFS='|' read -r what table reason; do
  # shellcheck disable=SC2059 # the cases are written as printf formats, escapes and all
  printf "$table" > "$scratch/bad.tsv"
  status=0
  output=$(generate "$scratch/bad.tsv") || status=$?
  [ "$status" -ne 0 ] || fail "$what: the table was taken"
  expect_contains "$what" "bad.tsv:2: $reason" "$output"
done <<'CASES'
one id, two names|1\tFirst\t1033\tone\n1\tOther\t2052\tone\n|id 1 and name Other do not match
one name, two ids|1\tFirst\t1033\tone\n2\tFirst\t1033\ttwo\n|id 2 and name First do not match
no name|1\tFirst\t1033\tone\n2\t1033\ttwo\n|not 'id<TAB>name<TAB>language<TAB>text'
CASES
finish
