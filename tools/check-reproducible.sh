#!/usr/bin/env bash
# Builds the release files of the last commit twice, in two folders of different names and depths
# (without spaces, which make cannot take in BUILD),
# and compares them byte for byte. Uncommitted changes take no part.
# usage: tools/check-reproducible.sh [JOBS]
# SPDX-License-Identifier: Apache-2.0
set -euo pipefail
jobs=${1:-2}
source_dir=$(realpath "$(dirname "$0")/..")
SOURCE_DATE_EPOCH=$(git -C "$source_dir" log -1 --format=%ct)
export SOURCE_DATE_EPOCH
work=$(mktemp -d "${TMPDIR:-/tmp}/wyr-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT
for folder in first second/deeper/folder; do
  mkdir -p "$work/$folder"
  git -C "$source_dir" archive HEAD | tar -x -C "$work/$folder"
  echo "== make dist in $work/$folder"
  env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -C "$work/$folder" dist BUILD=build JOBS="$jobs" >"$work/${folder%%/*}.log" 2>&1 || {
    tail -20 "$work/${folder%%/*}.log"
    echo "reproducible: the dist build in $work/$folder failed" >&2
    exit 1
  }
done
status=0
for file in "$work/first/dist"/*; do
  name=$(basename "$file")
  if cmp "$file" "$work/second/deeper/folder/dist/$name"; then
    echo "same: $name"
  else
    echo "DIFFERENT: $name" >&2
    status=1
  fi
done
diff <(ls "$work/first/dist") <(ls "$work/second/deeper/folder/dist") || status=1
[ "$status" -eq 0 ] && echo "reproducible: the two builds' dist files are identical"
exit "$status"
