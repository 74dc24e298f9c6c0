#!/usr/bin/env bash
# Runs shellcheck over every shell script in tools/ and tests/ of ROOT (default: this tree): the .sh
# files and those without the ending whose first line names a shell. Status 1 lists what it found.
# SPDX-License-Identifier: Apache-2.0
set -uo pipefail
root=$(realpath "${1:-$(dirname "$0")/..}")
command -v shellcheck >/dev/null || { echo "shellcheck is missing: run tools/install-deps.sh" >&2; exit 2; }
cd "$root" || exit 2
scripts=()
while IFS= read -r -d '' file; do
  case $file in
    *.sh) scripts+=("$file") ;;
    *) head -n 1 "$file" | grep -qE '^#!.*[/ ](ba|da|k)?sh( |$)' && scripts+=("$file") ;;
  esac
done < <(find tools tests -type f -print0 2>/dev/null | sort -z)
[ ${#scripts[@]} -gt 0 ] || { echo "no shell scripts in $root/tools or $root/tests" >&2; exit 2; }
if shellcheck --format=gcc "${scripts[@]}"; then
  echo "shellcheck: ${#scripts[@]} scripts clean"
else
  echo "shellcheck: findings above, in ${#scripts[@]} scripts" >&2
  exit 1
fi
