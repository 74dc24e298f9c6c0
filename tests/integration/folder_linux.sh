#!/usr/bin/env bash
# Linux application folders: a runtime trimmed by jlink beside the executable, run with every other runtime out of reach.
# SPDX-License-Identifier: Apache-2.0
. "$(dirname "$0")/pack_lib.sh"
cd "$scratch" || exit 1
# The folders keep start-up archives, which HotSpot 25 writes in ways the sanitizers report.
allow_archive_writes_under_sanitizers
# An environment of nothing but the sanitizers' settings, which a sanitized build needs.
bare_env=(env -i)
for name in ASAN_OPTIONS UBSAN_OPTIONS; do
  [ -n "${!name:-}" ] && bare_env+=("$name=${!name}")
done

# An application whose base classes use java.sql and whose Java 21 version of one class uses
# java.net.http: which modules it needs depends on the runtime's feature version.
mkdir -p src/app src21/app
cat > src/app/Main.java <<'JAVA'
package app;
public class Main {
    public static void main(String[] args) {
        System.out.println("java.home=" + System.getProperty("java.home"));
        System.out.println("date=" + java.sql.Date.valueOf("2024-02-29"));
        System.out.println("extra=" + Extra.name());
        System.out.println("args=" + String.join(",", args));
    }
}
JAVA
cat > src/app/Extra.java <<'JAVA'
package app;
class Extra {
    static String name() { return "base"; }
}
JAVA
cat > src21/app/Extra.java <<'JAVA'
package app;
class Extra {
    static String name() { return "21 " + java.net.http.HttpClient.Version.HTTP_2; }
}
JAVA
jdk25=/usr/lib/jvm/temurin-25-jdk-amd64
[ -x "$jdk25/bin/javac" ] || { fail "the test needs Temurin 25 at $jdk25 (tools/install-deps.sh installs it)"; finish; }
"$jdk25/bin/javac" --release 17 -d classes src/app/*.java || fail "javac"
"$jdk25/bin/javac" --release 21 -cp classes -d classes21 src21/app/Extra.java || fail "javac 21"
"$jdk25/bin/jar" --create --file app.jar --main-class app.Main -C classes . --release 21 -C classes21 . || fail "jar"

# runtime | wyr-pack flags | OUT | executable | modules linked | modules left out | extra= line
while IFS='|' read -r runtime flags out exe linked absent extra; do
  label="$out ($(basename "$runtime"))"
  eval "\"\$pack\" --runtime \"\$runtime\" -o \"\$out\" $flags app.jar"
  expect_eq "$label: status" 0 $?
  modules=$(sed -n 's/^MODULES="\(.*\)"$/\1/p' "$out/runtime/release" | tr ' ' '\n' | sort | tr '\n' ' ')
  expect_eq "$label: modules" "$linked" "$modules"
  [ -n "$absent" ] && expect_not_contains "$label: modules of the Java 21 class" "$absent" "$modules"
  # jlink's base class-data archive, as the runtime runs here.
  [ -f "$out/runtime/lib/server/classes.jsa" ] || fail "$label: no runtime/lib/server/classes.jsa"
  [ -e "$out/runtime/include" ] && fail "$label: header files linked"
  [ -e "$out/runtime/man" ] && fail "$label: man pages linked"
  # No JAVA_HOME, no PATH, no default-java reachable by name: only the folder's runtime.
  output=$(cd / && "${bare_env[@]}" "$scratch/$out/$exe" /test one "two words" 2>&1)
  expect_eq "$label: runs on its own runtime" "java.home=$scratch/$out/runtime
date=2024-02-29
extra=$extra
args=one,two words" "$output"
  # Another runtime named in the environment changes nothing.
  output=$("${bare_env[@]}" JAVA_HOME=/usr/lib/jvm/java-17-openjdk-amd64 "$out/$exe" /test 2>&1)
  expect_contains "$label: JAVA_HOME is passed over" "java.home=$scratch/$out/runtime" "$output"
  inspect=$("$pack" --inspect "$out")
  expect_contains "$label: --inspect names the executable" "file: $out/$exe" "$inspect"
  expect_contains "$label: --inspect settings" "  jvmdll runtime/lib/server/libjvm.so
  jre_order c" "$inspect"
  expect_contains "$label: --inspect runtime" "bundled runtime: runtime/
  version: $("$runtime/bin/java" -XshowSettings:properties -version 2>&1 | sed -n 's/^ *java.version = //p')
  system: Linux x86_64
  modules: java.base" "$inspect"
  expect_contains "$label: --inspect size" "$(find "$out/runtime" -type f -printf '%s\n' | awk '{ total += $1 } END { print total }') bytes" \
    "$(LC_ALL=C "$pack" --inspect "$out/$exe" | sed -n 's/^  size: //p')"
done <<CASES
/usr/lib/jvm/java-17-openjdk-amd64||app17|app17|java.base java.logging java.sql java.transaction.xa java.xml |java.net.http|base
$jdk25|--name tool --add-modules jdk.zipfs --add-modules=jdk.localedata|app25|tool|java.base java.logging java.net.http java.sql java.transaction.xa java.xml jdk.localedata jdk.zipfs ||21 HTTP_2
CASES

# An administrator's settings file beside the executable may still name another runtime.
printf 'jvmdll /usr/lib/jvm/java-17-openjdk-amd64/lib/server/libjvm.so\n' > app25/tool.cfg
expect_contains "the settings file overrides" "java.home=/usr/lib/jvm/java-17-openjdk-amd64" \
  "$("${bare_env[@]}" app25/tool /test 2>&1)"

# The folder as one file: entries in name order under the folder's name, fixed times, the
# executable's mode kept; unpacked, it runs as the folder does.
for archive in app.zip app.tar.gz; do
  "$pack" --runtime /usr/lib/jvm/java-17-openjdk-amd64 -o "$archive" app.jar
  expect_eq "$archive: status" 0 $?
  listing=$(python3 - "$archive" <<'PY'
import sys, tarfile, zipfile
name = sys.argv[1]
if name.endswith(".zip"):
    entries = [(i.filename, i.date_time[:3], i.external_attr >> 16) for i in zipfile.ZipFile(name).infolist()]
else:
    with tarfile.open(name, "r:gz") as tar:
        entries = [(m.name + ("/" if m.isdir() else ""), m.mtime, m.mode | (0o40000 if m.isdir() else 0o100000))
                   for m in tar.getmembers()]
names = [e[0] for e in entries]
print("sorted" if names == sorted(names) else "unsorted")
print("times " + " ".join(sorted({str(e[1]) for e in entries})))
print("top " + " ".join(sorted({n.split("/")[0] for n in names})))
for entry in entries:
    if entry[0] in ("app/app", "app/runtime/lib/server/libjvm.so", "app/runtime/release"):
        print(entry[0], oct(entry[2]))
PY
)
  case $archive in *.zip) time=$'(1980, 1, 1)' ;; *) time=315532800 ;; esac
  expect_eq "$archive: entries" "sorted
times $time
top app
app/app 0o100755
app/runtime/lib/server/libjvm.so 0o100$(stat -c %a app17/runtime/lib/server/libjvm.so)
app/runtime/release 0o100$(stat -c %a app17/runtime/release)" "$listing"
  rm -rf unpacked && mkdir unpacked
  python3 -c 'import shutil, sys; shutil.unpack_archive(sys.argv[1], "unpacked")' "$archive"
  chmod +x unpacked/app/app
  expect_contains "$archive: unpacked, it runs" "java.home=$scratch/unpacked/app/runtime" "$("${bare_env[@]}" unpacked/app/app /test 2>&1)"
done

# jlink's command line, as a JDK whose jlink records it before running the real one: the JDK's own
# modules, or another JDK's jmods; no debug information, header files or man pages; compressed.
# recording_jdk FOLDER JDK: FOLDER is JDK as far as its release file and tools go.
recording_jdk() {
  mkdir -p "$1/bin"
  cp "$2/release" "$1/"
  printf '#!/bin/sh\necho "$*" >> "%s/jlink.calls"\nexec "%s/bin/jlink" "$@"\n' "$scratch/$1" "$2" > "$1/bin/jlink"
  printf '#!/bin/sh\nexec "%s/bin/jdeps" "$@"\n' "$2" > "$1/bin/jdeps"
  chmod +x "$1/bin/jlink" "$1/bin/jdeps"
}
jdk17=/usr/lib/jvm/java-17-openjdk-amd64
recording_jdk rec17 "$jdk17"
recording_jdk rec25 "$jdk25"
# runtime | wyr-pack flags | recorder | jlink's arguments (TEMP the temporary folder); jlink adds the
# modules that those it is given require
while IFS='|' read -r runtime flags recorder expected; do
  rm -rf pinned "$recorder/jlink.calls"
  eval "\"\$pack\" --runtime \"$runtime\" $flags -o pinned app.jar"
  expect_eq "$runtime $flags: status" 0 $?
  expect_eq "$runtime $flags: jlink's command line" "--list-plugins
$expected" "$(sed 's/\.wyr-pack-[0-9a-f]*\.tmp/TEMP/' "$recorder/jlink.calls")"
done <<CASES
rec17||rec17|--add-modules java.base,java.sql --strip-debug --no-header-files --no-man-pages --compress=2 --generate-cds-archive --output ./TEMP/runtime
$jdk17|--jlink rec17|rec17|--module-path $jdk17/jmods --add-modules java.base,java.sql --strip-debug --no-header-files --no-man-pages --compress=2 --generate-cds-archive --output ./TEMP/runtime
rec25|--add-modules jdk.zipfs|rec25|--add-modules java.base,java.net.http,java.sql,jdk.zipfs --strip-debug --no-header-files --no-man-pages --compress=zip-6 --generate-cds-archive --output ./TEMP/runtime
CASES
rm -rf pinned

# A plain package has no runtime beside it.
"$pack" -o plain app.jar
expect_contains "--inspect without a runtime" "bundled runtime: none" "$("$pack" --inspect plain)"
expect_eq "no temporary folders left" "" "$(find . -name '.wyr-pack-*')"
finish
