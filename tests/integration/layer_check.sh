#!/usr/bin/env bash
# The layer check: the tree passes it, and a copy with an include that points up (a layer, or one of
# wyr-pack's folders), a _WIN32 test outside the platform, a stray windows.h, a C++ library header in
# the formats layer, a wyr-pack file in no folder and two units that include each other fails it with
# each named.
# SPDX-License-Identifier: Apache-2.0
source "$(dirname "$0")/lib.sh"
check="$WYR_SOURCE_DIR/tools/check_layers.py"

tree_report=$(python3 "$check" "$WYR_SOURCE_DIR") || fail "the tree has includes against the layers:"$'\n'"$tree_report"

work=$scratch/tree
mkdir -p "$work/cmake" "$work/vm" "$work/platform" "$work/text" "$work/formats" "$work/wyr-pack/io" \
  "$work/wyr-pack/zip" "$work/wyr-pack/cli" "$work/wyr-pack/package"
cp "$WYR_SOURCE_DIR/cmake/layers.cmake" "$work/cmake/"
cp "$WYR_SOURCE_DIR/wyr-pack/CMakeLists.txt" "$work/wyr-pack/"
printf '#include "vm/jvm_host.h"\n#include "text/text_buffer.h"\n' > "$work/vm/fine.cpp"
printf '#include "platform/files.h"\n' > "$work/text/up.h"
printf '#include <vector>\n#include <stdint.h>\n#include "text/little_endian.h"\n' > "$work/formats/records.h"
printf '#include "service/service_log.h"\n#include "launcher/entry.h"\n' > "$work/wyr-pack/pack.cpp"
printf '#ifdef _WIN32\n#endif\n#include <windows.h>\n' > "$work/vm/seam.cpp"
printf '#if defined(_WIN32)\n#endif\n' > "$work/platform/allowed.h"
# wyr-pack's folders: io/ is below zip/, cli/ above all of them.
printf '#include "wyr-pack/io/file_io.h"\n#include "wyr-pack/zip/zip_archive.h"\n' > "$work/wyr-pack/io/file_io.h"
printf '#include "wyr-pack/io/byte_source.h"\n' > "$work/wyr-pack/zip/zip_archive.h"
printf '#include "wyr-pack/io/file_io.h"\n#include "wyr-pack/package/packager.h"\n' > "$work/wyr-pack/cli/main.cpp"
printf '#include "wyr-pack/zip/zip_archive.h"\n' > "$work/wyr-pack/package/packager.h"
# Units: host.h and host.cpp are one, which may include its own header; host and runner use each
# other, through either file; runner uses notice, which does not use it back.
printf '#include "vm/runner.h"\n' > "$work/vm/host.h"
printf '#include "vm/host.h"\n' > "$work/vm/host.cpp"
printf '#include "vm/notice.h"\n' > "$work/vm/runner.h"
printf '#include "vm/runner.h"\n#include "vm/host.h"\n' > "$work/vm/runner.cpp"
printf '// nothing\n' > "$work/vm/notice.h"
status=0
output=$(python3 "$check" "$work") || status=$?
[ "$status" -eq 1 ] || fail "a tree with faults passed the check (status $status): $output"
for expected in "text/up.h:1: text/ includes platform/files.h" "wyr-pack/pack.cpp:2: wyr-pack/ includes launcher/entry.h" \
  "vm/seam.cpp:1: tests _WIN32 outside platform/" "vm/seam.cpp:3: includes windows.h other than through" \
  "formats/records.h:1: formats/ includes <vector>, not a C library header" \
  "wyr-pack/pack.cpp: not in one of wyr-pack's folders" \
  "wyr-pack/io/file_io.h:2: wyr-pack/io/ includes wyr-pack/zip/zip_archive.h, a folder above it" \
  "vm/host.h:1: vm/host and vm/runner include each other" "wyr-pack/pack.cpp:1: wyr-pack/ includes service/service_log.h" \
  "9 include(s)"; do
  expect_contains "the check's report" "$expected" "$output"
done
for allowed in "fine.cpp" "allowed.h" "cli/main.cpp" "package/packager.h" "zip/zip_archive.h:" \
  "vm/notice" "vm/host and vm/host" "stdint.h" "little_endian.h"; do
  expect_not_contains "the check's report" "$allowed" "$output"
done
finish
