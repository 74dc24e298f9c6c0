#!/usr/bin/env bash
# /test of packaged programs on a real Java runtime (argument 1: its home): the whole launch and its failures.
# SPDX-License-Identifier: Apache-2.0
source "$(dirname "$0")/lib.sh"
runtime_home=$1
jvm="$runtime_home/lib/server/libjvm.so"
export LC_ALL=C.UTF-8
unset CLASSPATH CLASS_PATH JAVA_HOME JRE_HOME

classes=$scratch/classes
"$WYR_JDK_HOME/bin/javac" -d "$classes" "$WYR_SOURCE_DIR"/tests/integration/vm_java/vmtest/*.java || fail "javac"
"$WYR_JDK_HOME/bin/jar" cf "$scratch/vmtest.jar" -C "$classes" . || fail "jar"

# pack NAME [wyr-pack flags...]: a launcher for the test classes, with the runtime under test; no start-up
# cache, as the options the VM receives are checked one by one.
pack() {
  local name=$1; shift
  "$WYR_LINUX_DIR/wyr-pack" -o "$scratch/$name" --launcher "$WYR_LINUX_DIR/wyr" --no-startup-cache "$@" "$scratch/vmtest.jar" \
    >/dev/null || fail "packing $name"
}

# launch NAME ARGS...: runs the launcher from $scratch; sets out, err and status.
launch() {
  local name=$1; shift
  out=$(cd "$scratch" && "$scratch/$name" "$@" 2>"$scratch/stderr")
  status=$?
  err=$(cat "$scratch/stderr")
}

# The runtime's own version, for the minjre cases.
java_version=$("$runtime_home/bin/java" -XshowSettings:properties -version 2>&1 | sed -n 's/^ *java.version = //p')
major=${java_version%%.*}
minor_rest=${java_version#*.}
minor=${minor_rest%%[!0-9]*}
{ [ -n "$major" ] && [ -n "$minor" ]; } || fail "cannot read the version of $runtime_home: '$java_version'"

# --- arguments reach main exactly --------------------------------------------------------------
pack probe --mainclass vmtest.Probe --jvmdll "$jvm"
while IFS='|' read -r label expected args; do
  eval "set -- $args"
  launch probe /test "$@"
  expect_eq "$label: status" 0 "$status"
  expect_eq "$label: arguments" "$(printf '%b' "$expected")" "$(grep -E '^(argc|arg\[)' <<<"$out")"
done <<'CASES'
two arguments|argc=2\narg[0]=a units 0061\narg[1]=b units 0062|a b
no arguments|argc=0|
an empty argument|argc=1\narg[0]= units|""
non-ASCII in UTF-8|argc=2\narg[0]=中文 units 4E2D 6587\narg[1]=é x units 00E9 0020 0078|"中文" "é x"
a launcher command as argument|argc=1\narg[0]=/install units 002F 0069 006E 0073 0074 0061 006C 006C|/install
CASES

# --- options, properties, then the fixed properties; the class path ------------------------------
printf 'option -Dfrom.file=1\r\nproperty file.prop=2\r\nclasspath /file/entry.jar\r\n' >"$scratch/order.cfg"
mkdir -p "$scratch/lib" && : >"$scratch/lib/a.jar"
pack order --mainclass vmtest.Probe --jvmdll "$jvm" --option -Xmx64m --option -Dembedded.option=1 \
  --property a=1 --property "empty=" --classpath "lib/a.jar;;/abs/b.jar;"
out=$(cd "$scratch" && CLASSPATH=/env/c.jar CLASS_PATH='' "$scratch/order" /test 2>"$scratch/stderr"); status=$?
expect_eq "order: status" 0 "$status"
expect_eq "order: options as the VM received them" "-Dfrom.file=1
-Xmx64m
-Dembedded.option=1
-Dfile.prop=2
-Da=1
-Dempty=
-Dwyr.app.path=$scratch/order
-Dapplication.home=$scratch/" "$(sed -n 's/^input=//p' <<<"$out")"
# The empty CLASS_PATH adds no entry: an empty one would be the current folder to Java.
expect_eq "order: class path" "class.path=$scratch/order:/file/entry.jar:$scratch/lib/a.jar:/abs/b.jar:/env/c.jar" \
  "$(grep '^class.path=' <<<"$out")"
expect_eq "order: application path" "app.path=$scratch/order" "$(grep '^app.path=' <<<"$out")"
expect_eq "order: application home" "app.home=$scratch/" "$(grep '^app.home=' <<<"$out")"

# --- minjre --------------------------------------------------------------------------------------
too_low="Java virtual machine version $major.$minor is too low, require"
while IFS='|' read -r required expected_status expected_line; do
  printf 'mainclass vmtest.Probe\r\njvmdll %s\r\nminjre %s\r\n' "$jvm" "$required" >"$scratch/minjre.txt"
  pack minjre --settings "$scratch/minjre.txt"
  launch minjre /test
  expected_line=${expected_line//@LOW@/$too_low}
  expect_eq "minjre $required: status" "$expected_status" "$status"
  expect_eq "minjre $required: first line" "$expected_line" "$(head -1 <<<"$out")"
done <<CASES
$major.$minor|0|argc=0
$major|0|argc=0
$((major - 1)).9|0|argc=0
1.8|0|argc=0
$major.$((minor + 1))|6|@LOW@ $major.$((minor + 1)) or higher.
$((major + 1))|6|@LOW@ $((major + 1)).0 or higher.
CASES

# --- main classes that cannot run, and one that throws -------------------------------------------
while IFS='|' read -r main_class expected_status expected_out expected_err; do
  pack main --mainclass "$main_class" --jvmdll "$jvm"
  launch main /test
  expect_eq "$main_class: status" "$expected_status" "$status"
  expect_eq "$main_class: output" "$expected_out" "$out"
  expect_contains "$main_class: the VM's report" "$expected_err" "$err"
done <<'CASES'
vmtest.Missing|7|The main startup class could not be found.|java.lang.NoClassDefFoundError: vmtest/Missing
vmtest.InstanceMain|8|The main startup class is not valid, main method missing.|java.lang.NoSuchMethodError: static Lvmtest/InstanceMain;.main
vmtest.Thrower|1|about to throw|Exception in thread "main" java.lang.IllegalStateException: thrown on purpose
CASES
pack slashes --mainclass vmtest/Probe --jvmdll "$jvm"
launch slashes /test
expect_eq "main class in slash form" "0 argc=0" "$status $(head -1 <<<"$out")"

# A mainclass line in the settings file alone does not count.
printf 'jvmdll %s\r\n' "$jvm" >"$scratch/embedded-none.txt"
pack embedded-none --settings "$scratch/embedded-none.txt" --mainclass vmtest.Probe
comment_out_mainclass "$scratch/embedded-none" vmtest.Probe
printf 'mainclass vmtest.Probe\r\n' >"$scratch/embedded-none.cfg"
launch embedded-none /test
expect_eq "mainclass only in the settings file" "7 The main startup class could not be found." "$status $out"

# --- the process lives until the program's threads end; System.exit decides the status ---------
pack worker --mainclass vmtest.Worker --jvmdll "$jvm"
launch worker /test
expect_eq "non-daemon thread: output" "main returned
worker done" "$out"
expect_eq "non-daemon thread: status" 0 "$status"

pack exiter --mainclass vmtest.Exiter --jvmdll "$jvm"
for code in 0 5 42; do
  launch exiter /test "$code"
  expect_eq "System.exit($code)" "$code exiting with $code" "$status $out"
done

# --- runtime libraries that cannot serve, and a VM that refuses its options -------------------------
echo "not a library" >"$scratch/libjvm-text.so"
libm=$(ldconfig -p | awk '/libm\.so\.6 .*x86-64/ { print $NF; exit }')
[ -f "$libm" ] || fail "no libm.so.6 found"
# The loader's reason, when a library it was given would not load, follows the message on a line
# of its own; a missing file is never given to it.
while IFS='|' read -r label library option expected_status expected_out expected_reason; do
  # Only the library given: a missing one would otherwise give way to the system default Java.
  pack broken --mainclass vmtest.Probe --jre-order c --jvmdll "$library" ${option:+--option "$option"}
  launch broken /test
  expected="$expected_status $expected_out"
  lines=1
  if [ -n "$expected_reason" ]; then
    expected+=$'\n'"The system's reason: $expected_reason"
    lines=2
  fi
  # The VM may explain its refusal first, on its own.
  expect_eq "$label" "$expected" "$status $(tail -n "$lines" <<<"$out")"
  expect_not_contains "$label: main did not run" "argc=" "$out"
done <<CASES
not a library|$scratch/libjvm-text.so||1|Java Runtime Environment not found.|$scratch/libjvm-text.so: file too short
missing file|$scratch/none/libjvm.so||1|Java Runtime Environment not found.|
no JNI_CreateJavaVM|$libm||2|Java Runtime Environment not valid.|
VM refuses its options|$jvm|-Xss1k|4|Java Virtual Machine starts failed.|
CASES

# --- env lines and the workdir ------------------------------------------------------------------
# The settings file's env lines come first; each value is expanded as the lines before it left the
# environment. A relative workdir is taken from the executable's folder, not the start folder,
# while a relative class path entry is still found in the start folder.
mkdir -p "$scratch/work" "$scratch/start/work" "$scratch/start/lib" && : >"$scratch/start/lib/only-here.jar"
# A line that is not NAME=value is passed over; the trace names it without what it holds.
printf 'env FIRST=from file\r\nenv =held-back value\r\n' >"$scratch/folders.cfg"
pack folders --mainclass vmtest.Probe --jvmdll "$jvm" --property probe.env=FIRST,SECOND,THIRD,EMPTY \
  --env 'SECOND=%FIRST%, %OUTER%' --env FIRST=embedded --env 'THIRD=%FIRST%' --env EMPTY= --workdir work \
  --classpath lib/only-here.jar
out=$(cd "$scratch/start" && OUTER=outside WYR_DEBUG=1 "$scratch/folders" /test 2>"$scratch/stderr"); status=$?
expect_eq "env and workdir: status" 0 "$status"
expect_eq "env lines in order, each expanded as it comes" "env FIRST=embedded
env SECOND=from file, outside
env THIRD=embedded
env EMPTY=" "$(grep '^env ' <<<"$out")"
expect_eq "relative workdir beside the executable" "user.dir=$scratch/work" "$(grep '^user.dir=' <<<"$out")"
expect_contains "relative class path entry still from the start folder" "$scratch/start/lib/only-here.jar" \
  "$(grep '^class.path=' <<<"$out")"
# An env value may be a secret: the trace names the variables and never shows a value.
expect_contains "trace: an env line" "wyr: settings env SECOND: set"$'\n' "$(cat "$scratch/stderr")"
for value in "from file, outside" "held-back value"; do
  expect_not_contains "trace: no env value" "$value" "$(cat "$scratch/stderr")"
done
expect_contains "trace: the workdir" "wyr: settings workdir $scratch/work: entered" "$(cat "$scratch/stderr")"

# Service mode takes the same env lines and workdir; without a workdir it stays where the service
# manager started it. No listener: the datagrams are lost, the launch is the same.
pack no-workdir --mainclass vmtest.Probe --jvmdll "$jvm"
while IFS='|' read -r name expected; do
  out=$(cd "$scratch/start" && NOTIFY_SOCKET="$scratch/no-listener" OUTER=outside timeout 60 "$scratch/$name" 2>/dev/null)
  expect_eq "service mode, $name" "0 $expected" "$? $(grep -E '^(user.dir|env SECOND)=' <<<"$out" | tr '\n' ' ')"
done <<CASES
folders|user.dir=$scratch/work env SECOND=from file, outside 
no-workdir|user.dir=$scratch/start 
CASES

# The service password is /install's alone: the program never inherits it, whichever command runs.
pack withheld --mainclass vmtest.Probe --jvmdll "$jvm" --property probe.env=WYR_SERVICE_PASSWORD
WYR_SERVICE_PASSWORD=withheld-secret launch withheld /test
expect_eq "the service password is withheld from the program" "0 env WYR_SERVICE_PASSWORD=null" \
  "$status $(grep '^env ' <<<"$out" | tr -d '\r')"

# An absolute workdir named through a variable that an env line set; a missing one fails the launch.
while IFS='|' read -r label folder expected; do
  pack workdir --mainclass vmtest.Probe --jvmdll "$jvm" --env "WD=$scratch" --workdir "$folder"
  launch workdir /test
  expect_eq "$label" "$expected" "$status $(grep -v '^\(argc\|input\|class\|app\|java\|env\)' <<<"$out")"
done <<CASES
workdir through an env variable|%WD%/work|0 user.dir=$scratch/work
missing workdir|%WD%/none|9 The working folder '$scratch/none' does not exist or is not a folder.
workdir that is a file|$scratch/start/lib/only-here.jar|9 The working folder '$scratch/start/lib/only-here.jar' does not exist or is not a folder.
CASES

# env JAVA_HOME decides the runtime that the JAVA_HOME strategy finds, over the inherited one.
pack java-home --mainclass vmtest.Probe --jre-order e
out=$(cd "$scratch" && JAVA_HOME=/nonexistent "$scratch/java-home" /test 2>&1); status=$?
expect_eq "inherited JAVA_HOME that holds no runtime" "1 Java Runtime Environment not found." "$status $out"
pack java-home --mainclass vmtest.Probe --jre-order e --env "JAVA_HOME=%RUNTIME%"
out=$(cd "$scratch" && JAVA_HOME=/nonexistent RUNTIME=$runtime_home "$scratch/java-home" /test 2>&1); status=$?
expect_eq "env JAVA_HOME: runtime found" "0 java.home=$runtime_home" "$status $(grep '^java.home=' <<<"$out")"

finish
