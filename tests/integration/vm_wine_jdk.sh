#!/usr/bin/env bash
# The Windows x86_64 launcher under wine64 on a real Windows Java runtime: arguments, outcomes, class path, search.
# SPDX-License-Identifier: Apache-2.0
source "$(dirname "$0")/lib.sh"
# The Windows JDK's feature version is the argument (17 when there is none).
require_windows_jdk "${1:-17}"
export LC_ALL=C.UTF-8
unset CLASSPATH CLASS_PATH JAVA_HOME JRE_HOME

here=$(winpath "$scratch")
jdk=$(winpath "$windows_jdk")
java_version=$(sed -n 's/^JAVA_VERSION="\(.*\)"/\1/p' "$windows_jdk/release")
major=${java_version%%.*}
minor_rest=${java_version#*.}
minor=${minor_rest%%[!0-9]*}
{ [ -n "$major" ] && [ -n "$minor" ]; } || fail "cannot read the version of $windows_jdk: '$java_version'"

# The registry keys the search cases write live in the prefix every wine test shares: none is
# left behind, and none that another test left is read.
S=$(winpath "$scratch")
import_registry() { # REG-FILE-BODY
  printf 'REGEDIT4\r\n\r\n[-HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft]\r\n\r\n%s' "$1" >"$scratch/case.reg"
  for _ in 1 2 3; do
    wine_run reg import "$S\\case.reg" >/dev/null && return
    sleep 1
  done
  fail "reg import of: $1"
}
import_registry ""
trap 'import_registry ""; settle_wine_helpers; rm -rf "$scratch"' EXIT

# Class files are the same on every platform: the Linux javac makes them.
classes=$scratch/classes
"$WYR_JDK_HOME/bin/javac" --release "$major" -d "$classes" "$WYR_SOURCE_DIR"/tests/integration/vm_java/vmtest/*.java ||
  fail "javac"
"$WYR_JDK_HOME/bin/jar" cf "$scratch/vmtest.jar" -C "$classes" . || fail "jar"

# pack NAME [wyr-pack flags...]: NAME.exe with the test classes.
pack() {
  local name=$1; shift
  "$WYR_LINUX_DIR/wyr-pack" -o "$scratch/$name.exe" --launcher "$WYR_WIN64_DIR/wyr.exe" "$@" "$scratch/vmtest.jar" \
    >/dev/null || fail "packing $name"
}

# launch NAME ARGS...: runs NAME.exe from $scratch; sets out, err and status.
launch() {
  local name=$1; shift
  out=$(cd "$scratch" && "$WYR_WINE" "$scratch/$name.exe" "$@" 2>"$scratch/stderr" | strip_cr; exit "${PIPESTATUS[0]}")
  status=$?
  err=$(strip_cr <"$scratch/stderr")
}

# --- arguments: every character under the UTF-8 code page, the locale's code page without it --------
# Wine takes the Windows locale, and so the ANSI code page, from LC_ALL; a launcher packaged with
# --ansi-code-page converts the arguments from that code page, the others from UTF-8 whatever the
# locale. Locales glibc lacks are made in the scratch folder.
mkdir -p "$scratch/locales"
for locale in en_US zh_CN; do
  localedef -i "$locale" -f UTF-8 "$scratch/locales/$locale.UTF-8" 2>/dev/null || fail "localedef $locale"
done
pack probe --mainclass vmtest.Probe --jvmdll "$jdk\\bin\\server\\jvm.dll"
pack probe-ansi --ansi-code-page --mainclass vmtest.Probe --jvmdll "$jdk\\bin\\server\\jvm.dll"
# package | locale | expected lines | arguments
while IFS='|' read -r name locale expected args; do
  eval "set -- $args"
  out=$(cd "$scratch" && env LOCPATH="$scratch/locales" LC_ALL="$locale" "$WYR_WINE" "$scratch/$name.exe" /test "$@" \
    2>/dev/null | strip_cr; exit "${PIPESTATUS[0]}")
  expect_eq "$name $locale: status" 0 "$?"
  expect_eq "$name $locale: arguments" "$(printf '%b' "$expected")" "$(grep -aE '^argc|^arg\[' <<<"$out" | LC_ALL=C sed 's/^\(arg\[[0-9]*\]=\).* units/\1 units/')"
done <<'CASES'
probe|en_US.UTF-8|argc=6\narg[0]= units 0061 0022 0062\narg[1]= units\narg[2]= units 0063 0020 0064 005C\narg[3]= units 00E9 00FC 20AC\narg[4]= units 4E2D 6587\narg[5]= units 002F 0074 0065 0073 0074|'a"b' "" 'c d\' "éü€" "中文" /test
probe|zh_CN.UTF-8|argc=3\narg[0]= units 4E2D 6587\narg[1]= units 20AC 00E9\narg[2]= units 0151 0061|"中文" "€é" "őa"
probe-ansi|en_US.UTF-8|argc=3\narg[0]= units 00E9 00FC 20AC\narg[1]= units 003F 003F\narg[2]= units 0063 0020 0064 005C|"éü€" "中文" 'c d\'
probe-ansi|zh_CN.UTF-8|argc=3\narg[0]= units 4E2D 6587\narg[1]= units 20AC 00E9\narg[2]= units 003F 0061|"中文" "€é" "őa"
CASES

# The service password is /install's alone: the program never inherits it, whichever command runs.
pack withheld --mainclass vmtest.Probe --jvmdll "$jdk\\bin\\server\\jvm.dll" --property probe.env=WYR_SERVICE_PASSWORD
WYR_SERVICE_PASSWORD=withheld-secret launch withheld /test
expect_eq "the service password is withheld from the program" "0 env WYR_SERVICE_PASSWORD=null" \
  "$status $(grep '^env ' <<<"$out" | tr -d '\r')"

# --- class path from the settings and CLASSPATH; the fixed properties; jvmdll beside the executable --
# The main class lives only in a jar the settings name, another class only in a folder that
# CLASSPATH names: each is served from where it lives.
mkdir -p "$scratch/lib" "$scratch/env/vmtest"
"$WYR_JDK_HOME/bin/jar" cf "$scratch/lib/probe.jar" -C "$classes" vmtest/Probe.class || fail "jar probe"
cp "$classes/vmtest/Worker.class" "$scratch/env/vmtest/"
echo "not a class" >"$scratch/readme.txt"
(cd "$scratch" && zip -q bare.jar readme.txt) || fail "zip"
relative_jvm=$(realpath --relative-to="$scratch" "$windows_jdk/bin/server/jvm.dll")
relative_jvm=${relative_jvm//\//\\}
"$WYR_LINUX_DIR/wyr-pack" -o "$scratch/cp.exe" --launcher "$WYR_WIN64_DIR/wyr.exe" --mainclass vmtest.Probe \
  --jvmdll "$relative_jvm" --classpath 'lib\probe.jar' --property probe.classes=vmtest.Probe,vmtest.Worker \
  "$scratch/bare.jar" >/dev/null || fail "packing cp"
out=$(cd "$scratch" && CLASSPATH="$here\\env" wine_run "$scratch/cp.exe" /test | strip_cr; exit "${PIPESTATUS[0]}")
expect_eq "class path: status" 0 "$?"
expect_eq "class path and fixed properties as Java reads them" "class.path=$here\\cp.exe;$here\\lib\\probe.jar;$here\\env
app.path=$here\\cp.exe
app.home=$here\\
java.home=$jdk
class vmtest.Probe from file:/Z:$scratch/lib/probe.jar
class vmtest.Worker from file:/Z:$scratch/env/" "$(grep -E '^(class|app\.|java\.home)' <<<"$out")"

# --- each outcome a real runtime gives: status, the launcher's message, the runtime's report -------
# label | wyr-pack flags | arguments | status | output | in standard error
while IFS='|' read -r label flags args expected_status expected_out expected_err; do
  eval "pack outcome $flags"
  eval "set -- $args"
  launch outcome /test "$@"
  expect_eq "$label: status" "$expected_status" "$status"
  # A refusing VM may explain itself first, on its own.
  expect_eq "$label: output" "$expected_out" "$(tail -1 <<<"$out")"
  [ -z "$expected_err" ] || expect_contains "$label: the runtime's report" "$expected_err" "$err"
done <<CASES
runtime not found|--mainclass vmtest.Probe --jvmdll 'none\\jvm.dll'||1|Java Runtime Environment not found.|
VM refuses its options|--mainclass vmtest.Probe --jvmdll '$jdk\\bin\\server\\jvm.dll' --option -Xss100g||4|Java Virtual Machine starts failed.|
version too low|--mainclass vmtest.Probe --jvmdll '$jdk\\bin\\server\\jvm.dll' --minjre $((major + 1))||6|Java virtual machine version $major.$minor is too low, require $((major + 1)).0 or higher.|
main class missing|--mainclass vmtest.Missing --jvmdll '$jdk\\bin\\server\\jvm.dll'||7|The main startup class could not be found.|java.lang.NoClassDefFoundError: vmtest/Missing
main missing|--mainclass vmtest.InstanceMain --jvmdll '$jdk\\bin\\server\\jvm.dll'||8|The main startup class is not valid, main method missing.|java.lang.NoSuchMethodError
main throws|--mainclass vmtest.Thrower --jvmdll '$jdk\\bin\\server\\jvm.dll'||1|about to throw|java.lang.IllegalStateException: thrown on purpose
System.exit(42)|--mainclass vmtest.Exiter --jvmdll '$jdk\\bin\\server\\jvm.dll'|42|42|exiting with 42|
CASES

# A non-daemon thread keeps the process until it ends.
pack worker --mainclass vmtest.Worker --jvmdll "$jdk\\bin\\server\\jvm.dll"
launch worker /test
expect_eq "non-daemon thread outlives main" "0 main returned
worker done" "$status $out"

# --- a runtime library that imports another of bin: -javaagent's instrument.dll needs jli.dll, which
# the runtime never loads itself. java.exe lives in bin; a launcher elsewhere must keep bin findable
# even when jvm.dll loaded at the first attempt.
printf 'Premain-Class: vmtest.Agent\n' >"$scratch/agent.mf"
"$WYR_JDK_HOME/bin/jar" cfm "$scratch/agent.jar" "$scratch/agent.mf" -C "$classes" vmtest/Agent.class || fail "jar agent"
pack agent --mainclass vmtest.Probe --jvmdll "$jdk\\bin\\server\\jvm.dll" --option "-javaagent:$here\\agent.jar=ready"
launch agent /test
expect_eq "an agent runs before main" "0 agent premain ready" "$status $(head -1 <<<"$out")"

# --- the runtime found without a jvmdll setting: home variables and the registry as installers write it --
pack search --mainclass vmtest.Probe
reg_string() { printf '%s' "$1" | sed 's/\\/\\\\/g'; }
# registry_of KIND: the .reg text of a JDK installer's key, of the classic key, or nothing.
registry_of() {
  case $1 in
    jdk) printf '[HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\JDK]\r\n"CurrentVersion"="%s"\r\n\r\n' "$major"
      printf '[HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\JDK\\%s]\r\n"JavaHome"="%s"\r\n\r\n' "$major" "$(reg_string "$jdk")" ;;
    classic) printf '[HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\Java Runtime Environment]\r\n"CurrentVersion"="1.8"\r\n\r\n'
      printf '[HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.8]\r\n"RuntimeLib"="%s"\r\n\r\n' \
        "$(reg_string "$jdk\\bin\\server\\jvm.dll")" ;;
  esac
}
# label | variables | registry; $here has no runtime.
while IFS='|' read -r label variables registry; do
  import_registry "$(registry_of "$registry")"
  out=$(cd "$scratch" && eval "env $variables" '"$WYR_WINE"' '"$scratch/search.exe"' /test 2>/dev/null | strip_cr
    exit "${PIPESTATUS[0]}")
  expect_eq "$label: runs on the runtime" "0 java.home=$jdk" "$? $(grep '^java.home=' <<<"$out")"
done <<CASES
JAVA_HOME|JAVA_HOME='$jdk'|
JRE_HOME ending in a backslash|JRE_HOME='$jdk\\'|
JRE_HOME without a runtime, then JAVA_HOME|JRE_HOME='$here' JAVA_HOME='$jdk'|
JavaSoft\\JDK with JavaHome|JAVA_HOME='$here'|jdk
the classic key with RuntimeLib|JAVA_HOME='$here'|classic
CASES

# --- env lines and the workdir: the same rules as on Linux ---------------------------------------
mkdir -p "$scratch/work" "$scratch/start/work"
printf 'env FIRST=from file\r\n' >"$scratch/folders.cfg"
pack folders --mainclass vmtest.Probe --jvmdll "$jdk\\bin\\server\\jvm.dll" --property probe.env=FIRST,SECOND,EMPTY \
  --env 'SECOND=%FIRST%, %OUTER%' --env FIRST=embedded --env EMPTY= --workdir work
out=$(cd "$scratch/start" && OUTER=outside wine_run "$scratch/folders.exe" /test | strip_cr; exit "${PIPESTATUS[0]}")
expect_eq "env and workdir: status" 0 "$?"
expect_eq "env lines in order, each expanded as it comes" "env FIRST=embedded
env SECOND=from file, outside
env EMPTY=" "$(grep '^env ' <<<"$out")"
expect_eq "relative workdir beside the executable" "user.dir=$here\\work" "$(grep '^user.dir=' <<<"$out")"
pack workdir --mainclass vmtest.Probe --jvmdll "$jdk\\bin\\server\\jvm.dll" --env "WD=$here" --workdir '%WD%\none'
launch workdir /test
expect_eq "missing workdir" "9 The working folder '$here\\none' does not exist or is not a folder." "$status $out"
# An inherited JAVA_HOME without a runtime; the env line's wins.
pack java-home --mainclass vmtest.Probe --jre-order e --env "JAVA_HOME=$jdk"
out=$(cd "$scratch" && JAVA_HOME="$here" wine_run "$scratch/java-home.exe" /test | strip_cr; exit "${PIPESTATUS[0]}")
expect_eq "env JAVA_HOME: runtime found" "0 java.home=$jdk" "$? $(grep '^java.home=' <<<"$out")"

finish
