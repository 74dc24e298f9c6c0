#!/usr/bin/env bash
# Runs clang-tidy, with the .clang-tidy of the tree, over the product code a build compiles: the
# files of BUILD's compile_commands.json below the tree, tests and generated sources left out, and
# the tree's own headers they include. Status 1 when it finds anything.
# SPDX-License-Identifier: Apache-2.0
set -uo pipefail
build=$(realpath "${1:?usage: check-tidy.sh BUILD-FOLDER [ROOT]}")
root=$(realpath "${2:-$(dirname "$0")/..}")
jobs=${WYR_TIDY_JOBS:-2}
command -v clang-tidy >/dev/null || { echo "clang-tidy is missing: run tools/install-deps.sh" >&2; exit 2; }
[ -f "$build/compile_commands.json" ] ||
  { echo "no compile_commands.json in $build: configure it with a preset of CMakePresets.json" >&2; exit 2; }
[ -f "$root/.clang-tidy" ] || { echo "no .clang-tidy in $root" >&2; exit 2; }
mapfile -t files < <(python3 - "$build/compile_commands.json" "$root" "$build" <<'PY'
import json, os, sys
commands, root, build = sys.argv[1], sys.argv[2] + "/", sys.argv[3] + "/"
files = set()
for entry in json.load(open(commands)):
    path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    if path.startswith(root) and not path.startswith(build) and not path[len(root):].startswith(("tests/", "build")):
        files.add(path)
print("\n".join(sorted(files)))
PY
)
[ ${#files[@]} -gt 0 ] || { echo "no product sources of $root in $build/compile_commands.json" >&2; exit 2; }
# Headers are checked where the tree or the build (include views, generated ids) has them, not the JDK's.
header_filter="^($(printf '%s' "$root" | sed 's/[][\.*^$+?(){}|]/\\&/g')|$(printf '%s' "$build" | sed 's/[][\.*^$+?(){}|]/\\&/g'))/"
# The build's warnings are errors there; GCC's -ffat-lto-objects, which clang does not know, is no fault.
if printf '%s\0' "${files[@]}" | xargs -0 -n 4 -P "$jobs" clang-tidy -p "$build" --quiet \
     --extra-arg=-Wno-ignored-optimization-argument --header-filter="$header_filter" 2>/dev/null; then
  echo "clang-tidy: ${#files[@]} files clean"
else
  echo "clang-tidy: findings above, in ${#files[@]} files" >&2
  exit 1
fi
