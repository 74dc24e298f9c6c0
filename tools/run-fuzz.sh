#!/usr/bin/env bash
# Runs every libFuzzer target for a set time on its seed corpus; a finding fails the run.
# SPDX-License-Identifier: Apache-2.0
set -u
build=$(realpath "${1:-build}")
seconds=${2:-300}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
status=0
ran=0
for target in "$build"/fuzz/fuzz_*; do
  { [ -f "$target" ] && [ -x "$target" ]; } || continue
  name=$(basename "$target")
  ran=$((ran + 1))
  corpus="$build/fuzz/corpus/$name"
  mkdir -p "$corpus" "$build/fuzz/findings"
  seeds=("$source_dir/tests/fuzz/corpus/$name")
  [ -d "${seeds[0]}" ] || seeds=()
  if "$target" -max_total_time="$seconds" -print_final_stats=0 -artifact_prefix="$build/fuzz/findings/$name-" \
       "$corpus" "${seeds[@]}" > "$build/fuzz/$name.log" 2>&1; then
    echo "fuzz ok $name"
  else
    tail -40 "$build/fuzz/$name.log"
    echo "fuzz FAILED $name"
    status=1
  fi
done
# A fuzz build that produced no targets has tested nothing: that is a failure, not a pass.
if [ "$ran" -eq 0 ]; then
  echo "fuzz FAILED no fuzz targets in $build/fuzz (make fuzz-build builds them)"
  status=1
fi
exit $status
