#!/usr/bin/env bash
# Every launcher of every target build folder there is stays within the size a package may add.
# SPDX-License-Identifier: Apache-2.0
. "$(dirname "$0")/lib.sh"
limit=$1
[ "$limit" -gt 0 ] 2>/dev/null || { fail "no size limit given: '$limit'"; finish; }

checked=0
while read -r _ preset _ _ console windowless _; do
  folder_variable=WYR_$(tr 'a-z-' 'A-Z_' <<<"$preset")_DIR
  folder=${!folder_variable:-}
  # A target whose build folder is absent is not built here; the Linux build, which runs this, is.
  if [ -z "$folder" ] || [ ! -d "$folder" ]; then continue; fi
  for launcher in "$console" "$windowless"; do
    [ "$launcher" != - ] || continue
    if [ ! -f "$folder/$launcher" ]; then
      [ "$folder" != "$WYR_LINUX_DIR" ] || fail "$preset/$launcher is not built"
      continue
    fi
    size=$(stat -c %s "$folder/$launcher")
    [ "$size" -le "$limit" ] || fail "$preset/$launcher is $size bytes, over the limit of $limit by $((size - limit))"
    checked=$((checked + 1))
  done
done < <(awk '!/^#/ && NF' "$WYR_SOURCE_DIR/cmake/targets.tsv")
[ "$checked" -gt 0 ] || fail "no launcher was found to measure"
finish
