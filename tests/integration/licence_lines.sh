#!/usr/bin/env bash
# Every source file names its licence in an SPDX line below its opening line: the tree passes, and
# a copy with a file that lacks it fails, naming the file.
# SPDX-License-Identifier: Apache-2.0
source "$(dirname "$0")/lib.sh"
check="$WYR_SOURCE_DIR/tools/check_spdx.py"

report=$(python3 "$check" "$WYR_SOURCE_DIR") || fail "source files without their licence line:"$'\n'"$report"

work=$scratch/tree
mkdir -p "$work/tools" "$work/text"
cp "$check" "$work/tools/"
printf '// A file with its line.\n// SPDX-License-Identifier: Apache-2.0\n' > "$work/text/kept.cpp"
printf '#!/usr/bin/env bash\n# A script without it.\necho\n' > "$work/tools/bare.sh"
printf '// A header without it.\n#pragma once\n' > "$work/text/bare.h"
printf 'no licence needed in a text file\n' > "$work/text/notes.txt"
git -C "$work" init -q && git -C "$work" add -A
status=0
output=$(python3 "$work/tools/check_spdx.py" "$work") || status=$?
expect_eq "a tree with bare files: status" 1 "$status"
expect_contains "the check's report" "tools/bare.sh: no 'SPDX-License-Identifier: Apache-2.0' line" "$output"
expect_contains "the check's report" "text/bare.h: no" "$output"
expect_not_contains "the check's report" "kept.cpp" "$output"
expect_not_contains "the check's report" "notes.txt" "$output"
# --add writes the line below the opening line (and a shebang), after which the tree passes.
python3 "$work/tools/check_spdx.py" --add "$work" >/dev/null
expect_eq "the script's head" $'#!/usr/bin/env bash\n# A script without it.\n# SPDX-License-Identifier: Apache-2.0' \
  "$(head -3 "$work/tools/bare.sh")"
expect_eq "the header's head" $'// A header without it.\n// SPDX-License-Identifier: Apache-2.0\n#pragma once' \
  "$(head -3 "$work/text/bare.h")"
python3 "$work/tools/check_spdx.py" "$work" >/dev/null || fail "the tree still lacks lines after --add"
finish
