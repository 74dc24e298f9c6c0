#!/usr/bin/env bash
# Names read from jars reach the terminal with their control characters escaped: warnings and --inspect.
# SPDX-License-Identifier: Apache-2.0
. "$(dirname "$0")/pack_lib.sh"
cd "$scratch" || exit 1
export LC_ALL=C.UTF-8

# Two jars that hold one entry named with an escape sequence and a line break, so that the
# duplicate is named; a service file and provider named so too; a Class-Path entry that decodes
# to an escape sequence, missing.
python3 - <<'PY'
import zipfile
for name in ("one.jar", "two.jar"):
    with zipfile.ZipFile(name, "w") as jar:
        if name == "one.jar":
            jar.writestr("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\nClass-Path: lib/%1b]0;title%07.jar\r\n\r\n")
        jar.writestr("res/a\x1b[31mred\nline.txt", "x")
        jar.writestr("META-INF/services/svc.\x1b[2J", "p.\x1b[5mBlink\n")
PY
"$pack" -o out --launcher "$WYR_LINUX_DIR/wyr" --mainclass $'Main\x1b[8m' one.jar two.jar 2>err
expect_eq "packaged" 0 $?
expect_eq "no control character reaches the terminal" 0 "$(tr -d '\n' <err | tr -dc '\000-\037\177' | wc -c)"
expect_contains "the duplicate named, escaped, on one line" \
  'the first JAR'"'"'s are kept, as on the class path: res/a\x1b[31mred\x0aline.txt' "$(grep 'more than one JAR' err)"
expect_contains "the missing Class-Path jar named, escaped" 'lib/\x1b]0;title\x07.jar'"'"'; not packaged' "$(cat err)"
expect_eq "one line each" 2 "$(wc -l <err)"

inspect=$("$pack" --inspect out)
expect_eq "--inspect: no control character" 0 "$(tr -d '\n' <<<"$inspect" | tr -dc '\000-\037\177' | wc -c)"
expect_contains "--inspect: the service file and its provider, escaped" \
  'META-INF/services/svc.\x1b[2J: p.\x1b[5mBlink' "$inspect"
expect_contains "--inspect: the main class, escaped" 'main class: Main\x1b[8m' "$inspect"
finish
