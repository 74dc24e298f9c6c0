#!/usr/bin/env bash
# Application folders that cannot be made: a clear message, a failing status, and nothing written.
# SPDX-License-Identifier: Apache-2.0
. "$(dirname "$0")/pack_lib.sh"
cd "$scratch" || exit 1
jdk17=/usr/lib/jvm/java-17-openjdk-amd64
# shellcheck disable=SC2034 # read by the cases below, which run through eval
jdk25=/usr/lib/jvm/temurin-25-jdk-amd64
make_jar app.jar Hi "hi"
printf 'not a zip' > broken.jar

# fake_jdk FOLDER VERSION OS ARCH [jmods] [jlink]: a JDK as far as its release file goes.
fake_jdk() {
  mkdir -p "$1/bin"
  printf 'JAVA_VERSION="%s"\nOS_NAME="%s"\nOS_ARCH="%s"\nMODULES="java.base"\n' "$2" "$3" "$4" > "$1/release"
  if [ "${5:-}" = jmods ]; then mkdir -p "$1/jmods" && : > "$1/jmods/java.base.jmod"; fi
}
fake_jdk win17 17.0.7 Windows x86_64 jmods
fake_jdk win17bare 17.0.7 Windows x86_64
fake_jdk win11 11.0.2 Windows amd64 jmods
fake_jdk jre17 17.0.7 Linux x86_64
# Release files that name no system: the jvm library's format tells it (here a launcher stands in).
fake_jdk pelib 17.0.7 "" ""
mkdir -p pelib/bin/server && cp "$WYR_WIN32_DIR/wyr.exe" pelib/bin/server/jvm.dll
fake_jdk elflib 17.0.7 "" ""
mkdir -p elflib/lib/server && cp "$WYR_LINUX_DIR/wyr" elflib/lib/server/libjvm.so
fake_jdk nolib 17.0.7 "" ""
mkdir nothing
mkdir taken

# shellcheck disable=SC2034 # read by the cases below, which run through eval
win64=(--launcher "$WYR_WIN64_DIR/wyr.exe")
# status | message | wyr-pack arguments (OUT is out unless the case names another)
while IFS='|' read -r expected message arguments; do
  eval "set -- $arguments"
  output=$("$pack" "$@" 2>&1)
  status=$?
  expect_eq "$arguments: status" "$expected" "$status"
  expect_contains "$arguments: message" "$message" "$output"
  [ -e out ] || [ -e out.zip ] && fail "$arguments: out was written"
  expect_eq "$arguments: nothing left" "" "$(find . -name '.wyr-pack-*')"
done <<'CASES'
1|the runtime 'win17' is for Windows x86_64, but the launcher|--runtime win17 -o out app.jar
1|is for Windows x86_64, but the launcher|--runtime win17 --launcher "$WYR_WIN32_DIR/wyr.exe" -o out app.jar
1|is for Linux x86_64, but the launcher|--runtime "$jdk17" "${win64[@]}" -o out app.jar
1|the runtime 'pelib' is for Windows i686, but the launcher|--runtime pelib "${win64[@]}" -o out app.jar
1|the runtime 'elflib' is for Linux x86_64, but the launcher|--runtime elflib "${win64[@]}" -o out app.jar
1|cannot tell the system and processor of the runtime 'nolib'|--runtime nolib -o out app.jar
1|no jlink of Java 11 runs here|--runtime win11 "${win64[@]}" -o out app.jar
1|is of Java 25.0.3, but the runtime is of Java 17.0.7|--runtime win17 --jlink "$jdk25" "${win64[@]}" -o out app.jar
1|there is no jlink at|--runtime win17 --jlink nothing "${win64[@]}" -o out app.jar
1|has no jmods folder, which a jlink of another JDK needs|--runtime win17bare "${win64[@]}" -o out app.jar
1|has no jlink|--runtime jre17 -o out app.jar
1|is not a Java runtime: it has no release file|--runtime nothing -o out app.jar
1|jdeps failed (exit status|--runtime "$jdk17" -o out broken.jar
1|jlink failed (exit status 1): Error: Module no.such.module not found|--runtime "$jdk17" --add-modules no.such.module -o out app.jar
1|jlink failed (exit status 1): Error: Module no.such.module not found|--runtime "$jdk17" --add-modules no.such.module -o out.zip app.jar
1|--jvmdll does not go with --runtime|--runtime "$jdk17" --jvmdll x -o out app.jar
1|--jre-order does not go with --runtime|--runtime "$jdk17" --jre-order e -o out app.jar
1|'taken' exists already|--runtime "$jdk17" -o taken app.jar
1|cannot read the launcher 'nothing': not a regular file|--runtime "$jdk17" --launcher nothing -o out app.jar
2|make an application folder: give --runtime JDK|--jlink "$jdk17" -o out app.jar
2|--runtime given twice|--runtime "$jdk17" --runtime "$jdk17" -o out app.jar
CASES
expect_eq "taken kept" "" "$(ls -A taken)"

# A copy of wyr-pack under a versioned name still runs the JDK's own tools: "jlink", not "jlink.0".
cp "$pack" wyr-pack-1.0
output=$(./wyr-pack-1.0 --runtime "$jdk17" --launcher "$WYR_LINUX_DIR/wyr" --add-modules no.such.module -o out app.jar 2>&1)
expect_contains "renamed wyr-pack: the JDK's jlink ran" "jlink failed (exit status 1): Error: Module no.such.module not found" "$output"

# A hostile JDK: one of its jmods holds an entry whose name leads out of the runtime that jlink
# writes, or would on Windows. The trusted local jlink is never run on it: the run stops naming the
# jmod and the entry, and nothing is written, inside the scratch folder or out of it.
mkdir -p hostile/jmods
cp "$jdk17/release" hostile/
ln -s "$jdk17"/jmods/*.jmod hostile/jmods/
# plant_entry JMOD NAME: JMOD, a copy of the JDK's, with one more entry NAME after the real ones.
plant_entry() {
  rm -f "hostile/jmods/$1"
  python3 - "$jdk17/jmods/$1" "hostile/jmods/$1" "$2" <<'PY'
import sys, zipfile
source, target, name = sys.argv[1:]
with open(source, "rb") as original:
    header = original.read(4)
with open(target, "wb") as out:
    out.write(header)
    with zipfile.ZipFile(source) as old, zipfile.ZipFile(out, "w") as new:
        for info in old.infolist():
            new.writestr(info, old.read(info))
        new.writestr(zipfile.ZipInfo(name), b"planted\n")
PY
}
# The entry, in the jmod of a module the run links. $scratch makes the absolute names land
# here, not elsewhere, when a jlink follows them.
while read -r entry; do
  eval "entry=\"$entry\""
  plant_entry java.transaction.xa.jmod "$entry"
  output=$("$pack" --runtime hostile --jlink "$jdk17" --add-modules java.transaction.xa -o out app.jar 2>&1)
  expect_eq "$entry: status" 1 $?
  expect_contains "$entry: message" \
    "the jmod 'hostile/jmods/java.transaction.xa.jmod' holds the entry '$entry', a name that could lead out of" \
    "$output"
  [ -e out ] && fail "$entry: out was written"
  expect_eq "$entry: nothing left" "" "$(find . -name '.wyr-pack-*')"
  expect_eq "$entry: nothing planted" "" "$(find "$scratch" -name "escaped*")"
  rm -rf out "$scratch"/escaped*
done <<'ENTRIES'
conf/../../../escaped-up
legal/../../../escaped-legal
lib\..\..\..\escaped-backslash
conf/..\..\..\escaped-mixed
$scratch/escaped-absolute
conf/$scratch/escaped-rooted
bin/C:/escaped-drive
bin/C:escaped-drive-relative
ENTRIES
rm -rf hostile

# A request to end while the runtime is linked (Ctrl+C, a closed terminal): the folder being built
# goes, and the packager ends by the signal.
for signal in INT HUP; do
  interrupt_while_writing "$signal" out stderr "$pack" --runtime "$jdk17" -o out app.jar
  expect_eq "SIG$signal: status" "$((128 + $(kill -l "$signal")))" "$interrupted_status"
  expect_contains "SIG$signal: message" "wyr-pack: interrupted; out was not written" "$(cat stderr)"
  [ -e out ] && fail "SIG$signal: out was written"
  expect_eq "SIG$signal: nothing left" "" "$(find . -name '.wyr-pack-*')"
done
finish
