#!/usr/bin/env bash
# The layer check: the tree passes it, and a copy with an include that points up, a _WIN32 test
# outside the platform, a stray windows.h and a C++ library header in the formats layer fails it
# with each named.
source "$(dirname "$0")/lib.sh"
check="$WYR_SOURCE_DIR/tools/check_layers.py"

tree_report=$(python3 "$check" "$WYR_SOURCE_DIR") || fail "the tree has includes against the layers:"$'\n'"$tree_report"

work=$scratch/tree
mkdir -p "$work/cmake" "$work/vm" "$work/platform" "$work/text" "$work/formats" "$work/wyr-pack"
cp "$WYR_SOURCE_DIR/cmake/layers.cmake" "$work/cmake/"
printf '#include "vm/jvm_host.h"\n#include "text/text_buffer.h"\n' > "$work/vm/fine.cpp"
printf '#include "platform/files.h"\n' > "$work/text/up.h"
printf '#include <vector>\n#include <stdint.h>\n#include "text/little_endian.h"\n' > "$work/formats/records.h"
printf '#include "service/service_log.h"\n#include "launcher/entry.h"\n' > "$work/wyr-pack/pack.cpp"
printf '#ifdef _WIN32\n#endif\n#include <windows.h>\n' > "$work/vm/seam.cpp"
printf '#if defined(_WIN32)\n#endif\n' > "$work/platform/allowed.h"
status=0
output=$(python3 "$check" "$work") || status=$?
[ "$status" -eq 1 ] || fail "a tree with faults passed the check (status $status): $output"
for expected in "text/up.h:1: text/ includes platform/files.h" "wyr-pack/pack.cpp:2: wyr-pack/ includes launcher/entry.h" \
  "vm/seam.cpp:1: tests _WIN32 outside platform/" "vm/seam.cpp:3: includes windows.h other than through" \
  "formats/records.h:1: formats/ includes <vector>, not a C library header" "5 include(s)"; do
  expect_contains "the check's report" "$expected" "$output"
done
for allowed in "fine.cpp" "allowed.h" "service_log.h" "stdint.h" "little_endian.h"; do
  expect_not_contains "the check's report" "$allowed" "$output"
done
finish
