#!/usr/bin/env bash
# A modular program on a real runtime (argument 1: its home): run as java -m runs it, from a module path beside the executable and linked into a runtime.
# SPDX-License-Identifier: Apache-2.0
. "$(dirname "$0")/module_lib.sh"
export LC_ALL=C.UTF-8
unset CLASSPATH CLASS_PATH JAVA_HOME JRE_HOME JAVA_TOOL_OPTIONS _JAVA_OPTIONS
pack="$WYR_LINUX_DIR/wyr-pack"
# The runtime under test (argument 1); the build's JDK compiles and links.
jdk="$WYR_JDK_HOME"
jvm="$1/lib/server/libjvm.so"
cache="$XDG_CACHE_HOME/wyr/startup-cache"
allow_archive_writes_under_sanitizers
module_jars "$scratch/dist/mods"

# rewrite_jar JAR OLD NEW: the jar again, stored, with fixed times and OLD replaced by NEW in every
# entry: a text of the same length gives a jar of the same size.
rewrite_jar() {
  python3 - "$@" <<'PY'
import sys, zipfile
path, old, new = sys.argv[1], sys.argv[2].encode(), sys.argv[3].encode()
with zipfile.ZipFile(path) as source:
    entries = [(info.filename, source.read(info)) for info in source.infolist()]
with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as target:
    for name, data in entries:
        target.writestr(zipfile.ZipInfo(name, (2024, 1, 1, 0, 0, 0)), data.replace(old, new))
PY
}
rewrite_jar "$scratch/dist/mods/greet.jar" "hello " "hello "

# pack NAME FLAGS...: a program in dist/, its runtime named, no jar of its own.
pack() { local name=$1; shift; "$pack" -o "$scratch/dist/$name" --launcher "$WYR_LINUX_DIR/wyr" "$@" >/dev/null ||
  fail "packing $name"; }
pack app --main-module app --module-path mods --jvmdll "$jvm" --no-startup-cache
pack other --main-module app/org.example.app.Other --module-path mods --jvmdll "$jvm" --no-startup-cache
pack greet --main-module greet --module-path mods --jvmdll "$jvm" --no-startup-cache
pack missing --main-module app/org.example.app.Missing --module-path mods --jvmdll "$jvm" --no-startup-cache
pack nomodule --main-module absent --module-path mods --jvmdll "$jvm" --no-startup-cache
pack beat --main-module app/org.example.app.Beat --module-path mods --jvmdll "$jvm" --service-name wyr-module-test
expect_contains "inspect names the main module" "main module: app/org.example.app.Beat" "$("$pack" --inspect "$scratch/dist/beat")"

# run EXECUTABLE ARGS...: "status|stdout" of one /test run started elsewhere, so the module path
# is found beside the executable.
run() { local exe=$1; shift; local out; out=$(cd / && "$exe" /test "$@" 2>"$scratch/stderr"); printf '%s|%s' "$?" "$out"; }

# --- the module path beside the executable ---------------------------------------------------------
expect_eq "main class from the descriptor, arguments" "0|hello one,two in app, service false" \
  "$(run "$scratch/dist/app" one two)"
expect_eq "main class given" "0|other 3" "$(run "$scratch/dist/other" a b c)"
not_found="7|The main startup class could not be found."
for case in "greet|its descriptor names no main class" "missing|the module holds no such class"; do
  name=${case%%|*} reason=${case#*|}
  expect_eq "$name: status and message" "$not_found" "$(run "$scratch/dist/$name")"
  expect_contains "$name: the trace says why" "wyr: main module" "$(cd / && WYR_DEBUG=1 "$scratch/dist/$name" /test 2>&1 >/dev/null | grep -F "$reason")"
done
# Without its main module the boot layer cannot be made: the runtime ends the process, saying which.
expect_eq "a module that is nowhere" "1|Error occurred during initialization of boot layer
java.lang.module.FindException: Module absent not found" "$(run "$scratch/dist/nomodule")"
# An administrator's settings file may point at another module folder; the embedded one still follows.
mkdir -p "$scratch/dist/extra"
mv "$scratch/dist/mods/greet.jar" "$scratch/dist/extra/"
printf 'module_path extra\n' >"$scratch/dist/app.cfg"
expect_eq "module path from the settings file too" "0|hello x in app, service false" "$(run "$scratch/dist/app" x)"
rm "$scratch/dist/app.cfg"
mv "$scratch/dist/extra/greet.jar" "$scratch/dist/mods/"

# A class-path program takes modules from the path as java does, with --add-modules.
mkdir -p "$scratch/plain"
printf 'public class Plain { public static void main(String[] a) { System.out.println(org.example.greet.Greeter.greet(a)); } }\n' \
  >"$scratch/plain/Plain.java"
"$jdk/bin/javac" -p "$scratch/dist/mods" --add-modules greet -d "$scratch/plain" "$scratch/plain/Plain.java" || fail "javac Plain"
"$jdk/bin/jar" --create --file "$scratch/plain.jar" -C "$scratch/plain" Plain.class || fail "jar Plain"
pack plain --mainclass Plain --module-path mods --option --add-modules=greet --jvmdll "$jvm" --no-startup-cache \
  "$scratch/plain.jar"
expect_eq "class path program with a module path" "0|hello cp" "$(run "$scratch/dist/plain" cp)"

# --- the service bridge from a named module ------------------------------------------------------
service="$scratch/service"
mkdir -p "$service"
python3 "$WYR_SOURCE_DIR/tests/integration/notify_listener.py" "$service/notify" "$service/datagrams" &
listener=$!
for _ in $(seq 100); do [ -S "$service/notify" ] && break; sleep 0.1; done
NOTIFY_SOCKET="$service/notify" BEAT_LOG="$service/log" "$scratch/dist/beat" >"$service/stdout" 2>&1 &
beat=$!
for _ in $(seq 300); do [ -s "$service/log.ready" ] && break; sleep 0.1; done
expect_eq "service mode seen from the module" "service true" "$(cat "$service/log.ready" 2>/dev/null)"
kill -TERM "$beat"
wait "$beat"
expect_eq "service stops with status 0" 0 $?
expect_eq "onStop ran in the module" "onStop in app" "$(cat "$service/log" 2>/dev/null)"
expect_contains "the manager heard the service ready" "READY=1" "$(cat "$service/datagrams")"
kill "$listener"
wait_for_cache_helpers "$cache"

# --- the start-up cache: the second run maps the module path's classes -----------------------------
pack cached --main-module app --module-path mods --jvmdll "$jvm"
expect_eq "first cached run" "0|hello 1 in app, service false" "$(run "$scratch/dist/cached" 1)"
wait_for_cache_helpers "$cache"
printf 'option -Xlog:class+load=info:file=%s\n' "$scratch/loaded" >"$scratch/dist/cached.cfg"
expect_eq "second cached run" "0|hello 2 in app, service false" "$(run "$scratch/dist/cached" 2)"
expect_contains "the main class came from the archive" "org.example.app.Main source: shared objects file" \
  "$(cat "$scratch/loaded" 2>/dev/null)"
expect_contains "the other module's too" "org.example.greet.Greeter source: shared objects file" \
  "$(cat "$scratch/loaded" 2>/dev/null)"
# A module jar replaced by another of the same size and write time: the runtime, which compares
# only those two, would run the old classes from the archive.
cp -p "$scratch/dist/mods/greet.jar" "$scratch/greet.jar"
cp -p "$scratch/greet.jar" "$scratch/greet-hello.jar"
rewrite_jar "$scratch/greet.jar" "hello " "howdy "
touch -r "$scratch/dist/mods/greet.jar" "$scratch/greet.jar"
expect_eq "the replacement has the same size" "$(stat -c %s "$scratch/dist/mods/greet.jar")" "$(stat -c %s "$scratch/greet.jar")"
cp -p "$scratch/greet.jar" "$scratch/dist/mods/greet.jar"
expect_eq "a replaced module jar's classes" "0|howdy 3 in app, service false" "$(run "$scratch/dist/cached" 3)"
wait_for_cache_helpers "$cache"
mv "$scratch/greet-hello.jar" "$scratch/dist/mods/greet.jar"

# --- modules linked into the runtime: no module path ----------------------------------------------
"$jdk/bin/jlink" --module-path "$jdk/jmods:$scratch/dist/mods" --add-modules app --output "$scratch/linked/runtime" \
  --strip-debug --no-header-files --no-man-pages || fail "jlink"
"$pack" -o "$scratch/linked/app" --launcher "$WYR_LINUX_DIR/wyr" --main-module app \
  --jvmdll runtime/lib/server/libjvm.so --jre-order c --no-startup-cache >/dev/null || fail "packing the linked program"
expect_eq "linked: runs without a module path" "0|hello linked in app, service false" "$(run "$scratch/linked/app" linked)"

# wyr-pack links them itself into the folder's runtime, from the runtime under test: the folder runs
# with no module path and nothing of the system's in reach.
mkdir -p "$scratch/folder"
(cd "$scratch/dist" && "$pack" --runtime "$1" --main-module app --module-path mods -o "$scratch/folder/app" \
  --launcher "$WYR_LINUX_DIR/wyr" --no-startup-cache >/dev/null) || fail "packing the modular folder"
expect_eq "folder: the modules are in its runtime" "app
greet" "$(sed -n 's/^MODULES="\(.*\)"$/\1/p' "$scratch/folder/app/runtime/release" | tr ' ' '\n' | grep -x 'app\|greet' | sort)"
# The runtime's image decompressor calls through a null pointer under the sanitized launcher (in
# libjimage, reading the linked modules' compressed classes), never under the plain one.
if [ "${WYR_SANITIZED:-0}" != 1 ]; then
  out=$(cd / && env -i "$scratch/folder/app/app" /test folder 2>"$scratch/stderr")
  expect_eq "folder: runs on its own runtime" "0|hello folder in app, service false" "$?|$out"
fi

finish
