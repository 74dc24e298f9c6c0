#!/usr/bin/env bash
# The start-up cache on a real runtime (argument 1: its home): made, used, replaced, refused, and never seen.
# SPDX-License-Identifier: Apache-2.0
source "$(dirname "$0")/lib.sh"
runtime_home=$1
jvm="$runtime_home/lib/server/libjvm.so"
export LC_ALL=C.UTF-8
unset CLASSPATH CLASS_PATH JAVA_HOME JRE_HOME JAVA_TOOL_OPTIONS _JAVA_OPTIONS
pack="$WYR_LINUX_DIR/wyr-pack"
cache="$XDG_CACHE_HOME/wyr/startup-cache"
allow_archive_writes_under_sanitizers

# A program that writes to both streams, loads a few hundred classes and ends with a status of its own.
mkdir -p "$scratch/src/cachetest" "$scratch/classes"
cat > "$scratch/src/cachetest/Talk.java" <<'EOF'
package cachetest;
public class Talk {
    public static void main(String[] args) {
        java.util.List<String> words = java.util.stream.Stream.of(args).map(String::toUpperCase)
            .collect(java.util.stream.Collectors.toList());
        System.out.println("out " + words + " " + java.util.regex.Pattern.matches("a+b", "aab"));
        System.err.println("err " + String.format("%05d", words.size()));
        if (!words.isEmpty() && words.get(0).equals("EXIT"))
            System.exit(3);
        // Runs on until the file named after "wait" appears, as a service or a window would.
        for (int tick = 0; args.length == 2 && args[0].equals("wait") && tick < 1200; tick++) {
            if (new java.io.File(args[1]).exists())
                break;
            try { Thread.sleep(100); } catch (InterruptedException e) { break; }
        }
    }
}
EOF
"$WYR_JDK_HOME/bin/javac" --release 11 -d "$scratch/classes" "$scratch/src/cachetest/Talk.java" || fail "javac"
"$WYR_JDK_HOME/bin/jar" cf "$scratch/talk.jar" -C "$scratch/classes" . || fail "jar"
mkdir -p "$scratch/app"
app="$scratch/app/talk"

# pack OUTPUT [flags...]: with the runtime under test, or the one named by runtime_library.
pack() { local out=$1; shift; "$pack" -o "$out" --launcher "$WYR_LINUX_DIR/wyr" --mainclass cachetest.Talk \
  --jvmdll "${runtime_library:-$jvm}" "$@" "$scratch/talk.jar" >/dev/null || fail "packing $out"; }

# run EXECUTABLE ARGS...: "status|stdout|stderr" of one /test run, once the cache's helpers are done.
run() {
  local exe=$1; shift
  local out status
  out=$("$exe" /test "$@" 2>"$scratch/stderr")
  status=$?
  wait_for_cache_helpers "$cache"
  printf '%s|%s|%s' "$status" "$out" "$(cat "$scratch/stderr")"
}

archives() { (cd "$cache" 2>/dev/null && ls -A); }
# cache_trace EXECUTABLE: the start-up cache's decision in the WYR_DEBUG trace of one run.
cache_trace() { WYR_DEBUG=1 "$1" /test one 2>&1 >/dev/null | grep '^wyr: cache '; wait_for_cache_helpers "$cache"; }
# The one archive's name, size and write time, to see whether a run replaced it.
archive_state() { (cd "$cache" && stat -c '%n %s %Y' -- *.jsa 2>/dev/null); }

pack "$scratch/plain" --no-startup-cache
pack "$app"
# The packager writes the line unless told not to, or unless a --settings file decides.
settings_of() { "$pack" --inspect "$1" | sed -n 's/^  startup_cache/startup_cache/p'; }
expect_eq "packaged: the default line" "startup_cache auto" "$(settings_of "$app")"
expect_eq "--no-startup-cache: no line" "" "$(settings_of "$scratch/plain")"
printf 'startup_cache off\r\n' >"$scratch/off.cfg"
pack "$scratch/decided" --settings "$scratch/off.cfg"
expect_eq "--settings file decides" "startup_cache off" "$(settings_of "$scratch/decided")"
expected=$(run "$scratch/plain" one two)
expected_exit=$(run "$scratch/plain" exit)
expect_eq "the reference run" "0|out [ONE, TWO] true|err 00002" "$expected"
expect_eq "no cache folder without the setting" "" "$(ls -A "$XDG_CACHE_HOME" 2>/dev/null)"
expect_eq "no setting: traced" "wyr: cache startup_cache: left out: not set" "$(cache_trace "$scratch/plain")"

# --- made after the first run, used on the second --------------------------------------------------
# The helper that builds the archive starts with the program and goes on after it: it must keep
# nothing open that the caller reads to its end, or the first run would last as long as the build.
first=$("$app" /test one two 2>&1; echo "status $?")
expect_contains "the helper outlives the first run" ".request" "$(archives)"
expect_eq "first run output" "$("$scratch/plain" /test one two 2>&1; echo "status $?")" "$first"
wait_for_cache_helpers "$cache"
made=$(archives)
case $made in *.jsa) ;; *) fail "no archive after the first run: '$made'" ;; esac
expect_eq "only the archive is left" 1 "$(archives | wc -l)"
expect_eq "cache folder is the user's alone" "700 $(id -u)" "$(stat -c '%a %u' "$cache")"
first_state=$(archive_state)
expect_eq "second run output" "$expected" "$(run "$app" one two)"
expect_eq "second run keeps the archive" "$first_state" "$(archive_state)"
expect_eq "second run: traced" "wyr: cache $cache/${first_state%% *}: used" "$(cache_trace "$app")"
# The runtime reports where each class came from; the settings file beside the program adds the option.
echo "option -Xlog:class+load=info" > "$app.cfg"
expect_contains "second run maps the archive, the program's classes too" "cachetest.Talk source: shared objects file" \
  "$("$app" /test one)"
rm "$app.cfg"

# --- a program that runs on (a service, a window): built once its start-up is over ---------------
rm -f "$cache"/*
rm -f "$scratch/go"
"$app" /test wait "$scratch/go" >"$scratch/long.out" 2>&1 &
long=$!
for ((waited = 0; waited < 600; waited++)); do
  archives | grep -q '\.jsa$' && break
  sleep 0.1
done
kill -0 $long 2>/dev/null || fail "the long-running program ended early"
expect_eq "long-running program: archive while it runs" 1 "$(archives | grep -c '\.jsa$')"
touch "$scratch/go"
wait $long
expect_eq "long-running program: status" 0 $?
wait_for_cache_helpers "$cache"
expect_eq "long-running program: helper files gone" "$(archives | grep '\.jsa$')" "$(archives)"
expect_eq "long-running program: then used" "$expected" "$(run "$app" one two)"

# --- a build that fails is not tried again for a day ----------------------------------------------
# The runtime goes away while the program runs (uninstalled, updated): the helper's runtime then
# cannot write the archive.
fail_next_build() {
  local failing request waited
  rm -f "$scratch/go"
  "$app" /test wait "$scratch/go" >/dev/null 2>&1 &
  failing=$!
  for ((waited = 0; waited < 300; waited++)); do
    request=$(ls "$cache"/*.request 2>/dev/null)
    [ -s "$request" ] && break
    sleep 0.1
  done
  sed -i "1s|.*|$scratch/gone/libjvm.so|" "$request"
  touch "$scratch/go"
  wait $failing
  wait_for_cache_helpers "$cache"
}
rm -f "$cache"/*
fail_next_build
marker=$(archives)
case $marker in *.failed) ;; *) fail "a failed build left '$marker' rather than its mark" ;; esac
expect_eq "after a failed build: output" "$expected" "$(run "$app" one two)"
expect_eq "after a failed build: traced" "wyr: cache $cache/${marker%.failed}: left out: its last build failed less than a day ago" \
  "$(cache_trace "$app")"
expect_eq "after a failed build: not tried again" "$marker" "$(archives)"
# A build that fails again a day later waits another day.
touch -d '2 days ago' "$cache/$marker"
fail_next_build
expect_eq "failed again a day later: the mark renewed" 1 "$(find "$cache" -name '*.failed' -mmin -60 | wc -l)"
touch -d '2 days ago' "$cache/$marker"
expect_eq "a day later: output" "$expected" "$(run "$app" one two)"
expect_eq "a day later: built, the mark gone" "${marker%.failed}" "$(archives)"

# --- a helper that is killed (a service stopped with its control group, a logout) leaves its
# run's files; the next helper takes them away once they are a minute old -------------------------
rm -f "$cache"/* "$scratch/go"
"$app" /test wait "$scratch/go" >/dev/null 2>&1 &
killed=$!
for ((waited = 0; waited < 300; waited++)); do
  ls "$cache"/*.request >/dev/null 2>&1 && break
  sleep 0.1
done
pkill -TERM -f "^$app /startup-cache" || fail "no helper to kill"
touch "$scratch/go"
wait $killed
sleep 0.5
expect_contains "the killed helper's files" ".request" "$(archives)"
touch -d '2 minutes ago' "$cache"/*
expect_eq "after a killed helper: output" "$expected" "$(run "$app" one two)"
expect_eq "after a killed helper: its files gone" "$(archives | grep '\.jsa$')" "$(archives)"

# --- the variables the runtime reads options from stay with the program: a log file named there
# is the program's alone (the helper's runtime would rotate it away, and write into it) ------------
rm -f "$cache"/* "$scratch"/gc.log*
export JAVA_TOOL_OPTIONS="-Xlog:gc*:file=$scratch/gc.log"
run "$app" one two >/dev/null
unset JAVA_TOOL_OPTIONS
expect_eq "JAVA_TOOL_OPTIONS log: built" 1 "$(archives | grep -c '\.jsa$')"
expect_eq "JAVA_TOOL_OPTIONS log: only the program's file" "gc.log" "$(cd "$scratch" && ls gc.log*)"
expect_contains "JAVA_TOOL_OPTIONS log: the program's lines kept" "Using G1" "$(cat "$scratch/gc.log")"

# --- the program ends itself through System.exit: the archive is still made ------------------------
rm -f "$cache"/*
expect_eq "System.exit run output" "$expected_exit" "$(run "$app" exit)"
expect_eq "System.exit leaves an archive" "1" "$(archives | grep -c '\.jsa$')"
expect_eq "System.exit second run" "$expected_exit" "$(run "$app" exit)"

# --- damaged archives are passed over, then replaced ---------------------------------------------
name=$(archives)
for damage in truncate overwrite garbage empty; do
  case $damage in
    truncate) truncate -s 100000 "$cache/$name" ;;
    overwrite) chmod u+w "$cache/$name"; dd if=/dev/urandom of="$cache/$name" bs=64 count=1 seek=4 conv=notrunc 2>/dev/null ;;
    garbage) rm -f "$cache/$name"; head -c 5000000 /dev/urandom > "$cache/$name" ;;
    empty) rm -f "$cache/$name"; : > "$cache/$name" ;;
  esac
  damaged=$(archive_state)
  expect_eq "$damage: output" "$expected" "$(run "$app" one two)"
  after=$(archive_state)
  { [ "$after" != "$damaged" ] && [ "${after%% *}" = "$name" ]; } || fail "$damage: archive not replaced: '$damaged' -> '$after'"
  expect_eq "$damage: then used" "$expected" "$(run "$app" one two)"
done

# --- repackaging gives another archive and removes the old one ----------------------------------
before=$(archives)
sleep 1
pack "$app" --property repackaged=1
expect_eq "repackaged: output" "$expected" "$(run "$app" one two)"
after=$(archives)
expect_eq "repackaged: one archive" 1 "$(echo "$after" | wc -l)"
[ "$after" != "$before" ] || fail "repackaging kept the archive $before"
expect_eq "repackaged: same family" "${before:0:16}" "${after:0:16}"

# --- a CLASSPATH that changes between runs: each value keeps its archive --------------------------
mkdir -p "$scratch/extra_a" "$scratch/extra_b"
echo a >"$scratch/extra_a/a.txt" && echo b >"$scratch/extra_b/b.txt"
"$WYR_JDK_HOME/bin/jar" cf "$scratch/extra_a.jar" -C "$scratch/extra_a" . || fail "jar"
"$WYR_JDK_HOME/bin/jar" cf "$scratch/extra_b.jar" -C "$scratch/extra_b" . || fail "jar"
rm -f "$cache"/*
for value in extra_a extra_b; do
  expect_eq "CLASSPATH $value: first run" "$expected" "$(CLASSPATH="$scratch/$value.jar" run "$app" one two)"
done
both=$(archives)
expect_eq "CLASSPATH alternating: an archive each" 2 "$(grep -c '\.jsa$' <<<"$both")"
for value in extra_a extra_b extra_a; do
  expect_contains "CLASSPATH $value again: its archive used" ": used" "$(CLASSPATH="$scratch/$value.jar" cache_trace "$app")"
done
expect_eq "CLASSPATH alternating: the same archives" "$both" "$(archives)"
# Repackaged, the executable's old archives go, whatever their class path.
sleep 1
pack "$app" --property repackaged=2
expect_eq "repackaged after alternating: output" "$expected" "$(CLASSPATH="$scratch/extra_a.jar" run "$app" one two)"
expect_eq "repackaged after alternating: one archive" 1 "$(archives | grep -c '\.jsa$')"

# --- a new version put in place with the old one's size and write time (an installer that keeps
# the packaged times, a reproducible build): the runtime would take the old classes from the archive.
mkdir -p "$scratch/loud"
sed 's/"out "/"OUT "/' "$scratch/src/cachetest/Talk.java" >"$scratch/loud/Talk.java"
"$WYR_JDK_HOME/bin/javac" --release 11 -d "$scratch/loud_classes" "$scratch/loud/Talk.java" || fail "javac"
for variant in classes loud_classes; do
  "$WYR_JDK_HOME/bin/jar" --create --no-compress --date=2020-01-01T00:00:00Z --file "$scratch/$variant.jar" \
    -C "$scratch/$variant" . || fail "jar"
  "$pack" -o "$scratch/$variant.exe" --launcher "$WYR_LINUX_DIR/wyr" --mainclass cachetest.Talk --jvmdll "$jvm" \
    "$scratch/$variant.jar" >/dev/null || fail "packing $variant"
  touch -d '2021-01-01 00:00:00' "$scratch/$variant.exe"
done
expect_eq "same-size versions" "$(stat -c %s "$scratch/classes.exe")" "$(stat -c %s "$scratch/loud_classes.exe")"
mkdir -p "$scratch/installed"
cp -p "$scratch/classes.exe" "$scratch/installed/talk"
run "$scratch/installed/talk" one two >/dev/null
expect_eq "old version, archive used" "$expected" "$(run "$scratch/installed/talk" one two)"
cp -p "$scratch/loud_classes.exe" "$scratch/installed/talk.new" && mv -f "$scratch/installed/talk.new" "$scratch/installed/talk"
expect_eq "same size and time: the new version runs" "${expected/out /OUT }" "$(run "$scratch/installed/talk" one two)"
# The same for a jar beside the program, named by the settings.
mkdir -p "$scratch/readme"
echo "the classes are in lib.jar" >"$scratch/readme/README"
"$WYR_JDK_HOME/bin/jar" cf "$scratch/readme.jar" -C "$scratch/readme" . || fail "jar"
cp -p "$scratch/classes.jar" "$scratch/installed/lib.jar"
"$pack" -o "$scratch/installed/split" --launcher "$WYR_LINUX_DIR/wyr" --mainclass cachetest.Talk --jvmdll "$jvm" \
  --classpath "$scratch/installed/lib.jar" "$scratch/readme.jar" >/dev/null || fail "packing with a jar beside"
run "$scratch/installed/split" one two >/dev/null
expect_eq "jar beside, old version" "$expected" "$(run "$scratch/installed/split" one two)"
cp -p "$scratch/loud_classes.jar" "$scratch/installed/lib.new" && mv -f "$scratch/installed/lib.new" "$scratch/installed/lib.jar"
expect_eq "jar beside, same size and time: the new version runs" "${expected/out /OUT }" \
  "$(run "$scratch/installed/split" one two)"

# --- two instances at once, on the first run ---------------------------------------------------
rm -f "$cache"/*
for i in 1 2 3; do
  ("$app" /test one two >"$scratch/both$i.out" 2>"$scratch/both$i.err"; echo $? >"$scratch/both$i.status") &
done
wait
wait_for_cache_helpers "$cache"
for i in 1 2 3; do
  expect_eq "instance $i output" "$expected" "$(cat "$scratch/both$i.status")|$(cat "$scratch/both$i.out")|$(cat "$scratch/both$i.err")"
done
expect_eq "instances leave one archive and no temporary file" 1 "$(archives | wc -l)"
expect_eq "after the instances" "$expected" "$(run "$app" one two)"

# --- an archive made by another runtime, under this runtime's name --------------------------------
name=$(archives)
for other in /usr/lib/jvm/java-17-openjdk-amd64 /usr/lib/jvm/temurin-25-jdk-amd64; do
  { [ "$other" != "$runtime_home" ] && [ -f "$other/lib/server/libjvm.so" ]; } || continue
  runtime_library="$other/lib/server/libjvm.so" pack "$scratch/other"
  run "$scratch/other" one two >/dev/null
  other_archive=$(archives | grep -vxF "$name")
  # Copied with its write time, so that it passes for a finished archive.
  cp -p "$cache/$other_archive" "$cache/$name.copy" && mv -f "$cache/$name.copy" "$cache/$name"
  expect_eq "another runtime's archive: output" "$expected" "$(run "$app" one two)"
done

# --- options that decide whether an archive fits the run (the collector, the module graph): the
# archive is written with them and maps -------------------------------------------------------------
shaping=(--add-opens=java.base/java.lang=ALL-UNNAMED)
# ZGC cannot reserve its address space beside the sanitizers' shadow memory.
[ "${WYR_SANITIZED:-0}" = 1 ] || shaping+=(-XX:+UseZGC)
for option in "${shaping[@]}"; do
  rm -rf "$XDG_CACHE_HOME"
  pack "$scratch/shaped" --option "$option"
  expect_eq "$option: first run" "$expected" "$(run "$scratch/shaped" one two)"
  echo "option -Xlog:class+load=info" >"$scratch/shaped.cfg"
  expect_contains "$option: second run maps the archive" "cachetest.Talk source: shared objects file" \
    "$("$scratch/shaped" /test one)"
  rm "$scratch/shaped.cfg"
done

# --- the user's own class-data option keeps the cache out ---------------------------------------
for option in -Xshare:off -XX:SharedArchiveFile=/nonexistent.jsa -XX:+AutoCreateSharedArchive; do
  rm -rf "$XDG_CACHE_HOME"
  pack "$scratch/own" --option "$option"
  run "$scratch/own" one >/dev/null
  expect_eq "$option: no archive" "" "$(archives)"
done
# Options with which the runtime cannot write an archive (it fails the run, before or after the
# program) or whose class-data warnings the cache would hush: in the settings or in the variable
# the runtime reads, the run is the one without the cache.
mkdir -p "$scratch/agent_src" "$scratch/agent_classes"
echo 'public class Agent { public static void premain(String a) { System.out.println("agent " + a); } }' \
  >"$scratch/agent_src/Agent.java"
"$WYR_JDK_HOME/bin/javac" --release 11 -d "$scratch/agent_classes" "$scratch/agent_src/Agent.java" || fail "javac"
printf 'Premain-Class: Agent\n' >"$scratch/agent.mf"
"$WYR_JDK_HOME/bin/jar" cfm "$scratch/agent.jar" "$scratch/agent.mf" -C "$scratch/agent_classes" . || fail "jar"
# An options file may hold any of them.
echo "-javaagent:$scratch/agent.jar=file" >"$scratch/agent.options"
for option in "-javaagent:$scratch/agent.jar=on" "-XX:VMOptionsFile=$scratch/agent.options" \
  -agentlib:jdwp=transport=dt_socket,server=y,suspend=n,quiet=y,address=127.0.0.1:0 \
  "--patch-module=java.base=$scratch/agent.jar" --limit-modules=java.base "--upgrade-module-path=$scratch/agent_classes" \
  -XX:-UseCompressedClassPointers -Djava.system.class.loader=cachetest.Talk -Xlog:class+path=info; do
  for source in settings environment; do
    rm -rf "$XDG_CACHE_HOME"
    if [ $source = settings ]; then
      pack "$scratch/own" --option "$option"
      pack "$scratch/own_plain" --option "$option" --no-startup-cache
      unset JAVA_TOOL_OPTIONS
    else
      pack "$scratch/own"
      pack "$scratch/own_plain" --no-startup-cache
      export JAVA_TOOL_OPTIONS=$option
    fi
    # The runtime's own warnings carry its uptime: [0.012s].
    untimed_run() { run "$@" | sed -E 's/\[[0-9]+\.[0-9]+s\]/[uptime]/g'; }
    reference=$(untimed_run "$scratch/own_plain" one two)
    expect_eq "$option from the $source: first run" "$reference" "$(untimed_run "$scratch/own" one two)"
    expect_eq "$option from the $source: second run" "$reference" "$(untimed_run "$scratch/own" one two)"
    unset JAVA_TOOL_OPTIONS
  done
done
# A folder on the class path, which a class-data archive cannot describe: the dump at the end
# would fail and change the program's exit status. The cache stays out of the way.
mkdir -p "$scratch/extra/cachetest"
cp "$scratch/classes/cachetest/Talk.class" "$scratch/extra/cachetest/"
for source in settings environment; do
  rm -rf "$XDG_CACHE_HOME"
  if [ $source = settings ]; then
    pack "$scratch/folder" --classpath "$scratch/extra"
    actual=$(run "$scratch/folder" one two)
  else
    pack "$scratch/folder"
    actual=$(CLASSPATH="$scratch/extra" run "$scratch/folder" one two)
  fi
  expect_eq "class path folder from the $source: output and status" "$expected" "$actual"
  expect_eq "class path folder from the $source: no archive" "" "$(archives)"
done
rm -rf "$XDG_CACHE_HOME"
echo "startup_cache off" > "$app.cfg"
expect_eq "turned off beside the program: output" "$expected" "$(run "$app" one two)"
expect_eq "turned off beside the program: no archive" "" "$(archives)"
rm "$app.cfg"

# --- folders others could write to, or that belong to someone else, are not used -----------------
for setup in "mode 777" "parent mode 777" "base mode 757" "owner nobody" "link"; do
  rm -rf "$XDG_CACHE_HOME"
  run "$app" one two >/dev/null
  case $setup in
    "mode 777") chmod 777 "$cache" ;;
    "parent mode 777") chmod 777 "$cache/.." ;;
    "base mode 757") chmod 757 "$XDG_CACHE_HOME" ;;
    "owner nobody") chown nobody "$cache" ;;
    link) mv "$cache" "$scratch/moved" && ln -s "$scratch/moved" "$cache" ;;
  esac
  rm -f "$cache"/*
  expect_eq "$setup: output" "$expected" "$(run "$app" one two)"
  expect_eq "$setup: nothing written" "" "$(ls -A "$cache/" 2>/dev/null)"
  expect_eq "$setup: traced" \
    "wyr: cache folder: left out: missing and cannot be made, or another account owns it or may write it" \
    "$(cache_trace "$app")"
  rm -rf "$scratch/moved"
done

# --- a read-only or full volume: no archive, the same output --------------------------------------
volume="$scratch/volume"
mkdir -p "$volume"
# Closed to others, as a cache folder's parent must be.
if mount -t tmpfs -o size=8m,mode=0700 tmpfs "$volume" 2>/dev/null; then
  trap 'umount "$volume" 2>/dev/null; rm -rf "$scratch"' EXIT
  XDG_CACHE_HOME="$volume" run "$app" one two >"$scratch/full"
  expect_eq "full volume: output" "$expected" "$(cat "$scratch/full")"
  expect_eq "full volume: no archive" "" "$(ls -A "$volume/wyr/startup-cache")"
  mount -o remount,ro "$volume"
  XDG_CACHE_HOME="$volume" run "$app" one two >"$scratch/readonly"
  expect_eq "read-only volume: output" "$expected" "$(cat "$scratch/readonly")"
  umount "$volume"
else
  echo "read-only and full volumes not tried: no tmpfs mount here"
fi

# --- the helper's command acts only on a request the user's own runs left ------------------------
# Anything else is refused with a status of its own, never 0, which the builder would take for an
# archive written: nothing printed, nothing touched.
rm -rf "$XDG_CACHE_HOME"
run "$app" one two >/dev/null
archive=$(archives)
forged="$archive.4242.request"
printf '%s\n%s\n' "$jvm" "$app" >"$cache/$forged"
chmod 666 "$cache/$forged"
for words in "$forged" "../$forged" "$archive" "nonsense" "$forged dump 4242" "nonsense dump 1" "$forged x y z"; do
  # shellcheck disable=SC2086 # the words are the command line
  out=$("$app" /startup-cache $words 2>&1)
  expect_eq "/startup-cache $words: refused" "77|" "$?|$out"
done
expect_eq "a request others could write stays as it was" "666" "$(stat -c %a "$cache/$forged")"
rm -f "$cache/$forged"

# --- service mode: the archive goes to the service account's cache --------------------------------
"$WYR_JDK_HOME/bin/javac" -cp "$WYR_LINUX_DIR/bridge/classes" -d "$scratch/service_classes" \
  "$WYR_SOURCE_DIR/tests/fixtures/service_app/ServiceApp.java" || fail "service app does not compile"
"$WYR_JDK_HOME/bin/jar" cf "$scratch/service.jar" -C "$scratch/service_classes" . || fail "jar"
"$pack" -o "$scratch/service" --launcher "$WYR_LINUX_DIR/wyr" --mainclass ServiceApp --jvmdll "$jvm" \
  "$scratch/service.jar" >/dev/null || fail "packing the service"
python3 "$WYR_SOURCE_DIR/tests/integration/notify_listener.py" "$scratch/notify" "$scratch/datagrams" &
listener=$!
for ((waited = 0; waited < 100; waited++)); do [ -S "$scratch/notify" ] && break; sleep 0.1; done
mkdir -p "$scratch/service_home"
: >"$scratch/service.log"
env -u XDG_CACHE_HOME HOME="$scratch/service_home" NOTIFY_SOCKET="$scratch/notify" SERVICE_SCENARIO=nohandler \
  SERVICE_LOG="$scratch/service.log" "$scratch/service" >"$scratch/service.out" 2>&1 &
service=$!
# The service runs until it is told to stop; the archive is written as the VM goes down.
for ((waited = 0; waited < 300; waited++)); do grep -q ready "$scratch/service.log" && break; sleep 0.1; done
kill -TERM $service
wait $service
expect_eq "service status" 0 $?
kill $listener 2>/dev/null
wait $listener 2>/dev/null
expect_contains "service ran" "main isRunAsService=true" "$(cat "$scratch/service.log")"
wait_for_cache_helpers "$scratch/service_home/.cache/wyr/startup-cache"
expect_eq "service archive in the account's cache" 1 \
  "$(listing "$scratch/service_home/.cache/wyr/startup-cache" 2>/dev/null | grep -c '\.jsa$')"
finish
