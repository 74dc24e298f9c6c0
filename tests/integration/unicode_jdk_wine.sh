#!/usr/bin/env bash
# On the real Windows runtime under wine's English locale (code page 1252): a launcher in a folder
# with a Chinese name, arguments and a settings file beyond the code page, and signed packages.
# SPDX-License-Identifier: Apache-2.0
. "$(dirname "$0")/signing_lib.sh"
require_windows_jdk 17
cd "$scratch" || exit 1
export LC_ALL=C.UTF-8

# Show prints its arguments and two properties as code points, so Java's own output encoding
# plays no part in what is compared.
mkdir classes
cat > Show.java <<'JAVA'
public class Show {
    static String points(String text) {
        if (text == null) return "null";
        StringBuilder out = new StringBuilder("[");
        text.codePoints().forEach(c -> out.append(String.format(" %X", c)));
        return out.append(" ]").toString();
    }
    public static void main(String[] args) {
        StringBuilder out = new StringBuilder("args");
        for (String arg : args) out.append(' ').append(points(arg));
        System.out.println(out);
        System.out.println("case " + System.getProperty("case"));
        System.out.println("value " + points(System.getProperty("value")));
    }
}
JAVA
"$WYR_JDK_HOME/bin/javac" -d classes Show.java || fail "javac"
"$WYR_JDK_HOME/bin/jar" --create --file show.jar -C classes . || fail "jar"
points() { python3 -c 'import sys; print("[" + "".join(" %X" % ord(c) for c in sys.argv[1]) + " ]")' "$1"; }
jvmdll=$(winpath "$windows_jdk/bin/server/jvm.dll")

# The folder's name and the arguments lie beyond code page 1252; the emoji beyond the BMP.
folder="$scratch/王 应用"
mkdir -p "$folder"
"$pack" -o "$folder/应用.exe" --launcher "$WYR_WIN64_DIR/wyr.exe" --mainclass Show --jvmdll "$jvmdll" \
  --property case=embedded show.jar || fail "pack"
value='值 ü 😀'
printf 'property value=%s\r\n' "$value" > "$folder/应用.cfg"
out=$(wine_run "$folder/应用.exe" /test 中文 "a 😀" é | strip_cr)
expect_eq "arguments, properties, class path in the folder" "args $(points 中文) $(points "a 😀") $(points é)
case embedded
value $(points "$value")" "$out"

# Signed packages run with their settings, however long the settings text, also when the
# signature itself holds the end record signature (in the URL it names).
make_signing_certificate
while IFS='|' read -r case size options; do
  settings_text "$case.txt" "$size" "mainclass Show" "property case=$case" "jvmdll $jvmdll"
  "$pack" -o "$case.exe" --launcher "$WYR_WIN64_DIR/wyr.exe" --settings "$case.txt" show.jar || fail "pack $case"
  # shellcheck disable=SC2086
  sign "$case.exe" "$case-signed.exe" $options
  verify "$case-signed.exe" || fail "$case: the signature does not verify"
  out=$(wine_run "$case-signed.exe" /test x | strip_cr)
  expect_eq "signed: $case" "args $(points x)
case $case
value null" "$out"
done <<CASES
short|200|
longest|2048|
url|200|-i http://PK$(printf '\005\006').example/
CASES
finish
