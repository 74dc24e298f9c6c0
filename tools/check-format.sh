#!/usr/bin/env bash
# Checks every C and C++ file of ROOT (default: this tree; build folders and hidden ones left out)
# against its .clang-format, changing nothing. Status 1 names each file that differs and how.
# SPDX-License-Identifier: Apache-2.0
set -uo pipefail
root=$(realpath "${1:-$(dirname "$0")/..}")
command -v clang-format >/dev/null || { echo "clang-format is missing: run tools/install-deps.sh" >&2; exit 2; }
cd "$root" || exit 2
[ -f .clang-format ] || { echo "no .clang-format in $root" >&2; exit 2; }
files=()
while IFS= read -r -d '' file; do files+=("$file"); done < <(
  find . \( -name '.?*' -o -name 'build*' \) -prune -o -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) \
    -printf '%P\0' | sort -z)
[ ${#files[@]} -gt 0 ] || { echo "no C or C++ files in $root" >&2; exit 2; }
if clang-format --style=file --dry-run --Werror "${files[@]}"; then
  echo "clang-format: ${#files[@]} files as .clang-format has them"
else
  echo "clang-format: the files above differ from .clang-format (clang-format -i FILE rewrites one)" >&2
  exit 1
fi
