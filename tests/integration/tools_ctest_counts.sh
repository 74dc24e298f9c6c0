#!/usr/bin/env bash
# The counts run-checks.sh takes from ctest's JUnit file, for tests of every outcome in a small
# project that ctest really runs: a test that could not start is a failure, not a skip.
# SPDX-License-Identifier: Apache-2.0
source "$(dirname "$0")/lib.sh"
counts="$WYR_SOURCE_DIR/tools/ctest_counts.py"

project=$scratch/project
mkdir -p "$project"
cat >"$project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.21)
project(outcomes NONE)
enable_testing()
add_test(NAME passes COMMAND true)
add_test(NAME fails COMMAND false)
add_test(NAME times_out COMMAND sleep 30)
set_tests_properties(times_out PROPERTIES TIMEOUT 1)
add_test(NAME asks_to_skip COMMAND sh -c "exit 77")
set_tests_properties(asks_to_skip PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME skips_by_its_output COMMAND echo "nothing to test here")
set_tests_properties(skips_by_its_output PROPERTIES SKIP_REGULAR_EXPRESSION "nothing to test")
add_test(NAME program_missing COMMAND /nonexistent/program)
add_test(NAME setup_fails COMMAND false)
set_tests_properties(setup_fails PROPERTIES FIXTURES_SETUP setup)
add_test(NAME needs_setup COMMAND true)
set_tests_properties(needs_setup PROPERTIES FIXTURES_REQUIRED setup)
add_test(NAME disabled COMMAND false)
set_tests_properties(disabled PROPERTIES DISABLED TRUE)
CMAKE
cmake -S "$project" -B "$project/build" >/dev/null || fail "configuring the project"

# tests ctest runs (a pattern) | passed failed skipped | failures named on standard error
while IFS='|' read -r pattern expected named; do
  rm -f "$scratch/junit.xml"
  (cd "$project/build" && ctest -R "$pattern" --output-junit "$scratch/junit.xml" >/dev/null 2>&1)
  got=$(python3 "$counts" "$scratch/junit.xml" 2>"$scratch/stderr")
  expect_eq "$pattern: counts" "$expected" "$got"
  for name in $named; do
    expect_contains "$pattern: failure named" "failed: $name " "$(cat "$scratch/stderr")"
  done
done <<'CASES'
^passes$|1 0 0|
^fails$|0 1 0|fails
^times_out$|0 1 0|times_out
^asks_to_skip$|0 0 1|
^skips_by_its_output$|0 0 1|
^program_missing$|0 1 0|program_missing
setup|0 2 0|setup_fails needs_setup
^disabled$|0 0 1|
.|1 5 3|fails times_out program_missing setup_fails needs_setup
^no_such_test$|0 0 0|
CASES

# No file, or one ctest broke off writing: ctest did not run, which is one failure.
expect_eq "no results file" "0 1 0" "$(python3 "$counts" "$scratch/none.xml" 2>/dev/null)"
printf '<?xml version="1.0"?>\n<testsuite tests="3">\n<testcase name="x" status="run">' >"$scratch/cut.xml"
expect_eq "a cut results file" "0 1 0" "$(python3 "$counts" "$scratch/cut.xml" 2>/dev/null)"
finish
