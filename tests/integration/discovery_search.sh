#!/usr/bin/env bash
# Runtime search of a built executable: jre_order, jvmdll, homes, PATH, the system default, candidate checks and, under wine, the registry.
# SPDX-License-Identifier: Apache-2.0
. "$(dirname "$0")/lib.sh"
target=$1

app=$scratch/app
start=$scratch/start
mkdir -p "$app" "$start"
# The settings file is probe.cfg on both platforms: Windows replaces ".exe", Linux appends.
settings=$app/probe.cfg

if [ "$target" = linux ]; then
  cp "$WYR_LINUX_DIR/tests/fixtures/discovery_probe/discovery_probe" "$app/probe"
  native() { printf '%s' "$1"; }
  sep=/
  lib=libjvm.so
  libdir=lib
else
  cp "$WYR_WIN64_DIR/tests/fixtures/discovery_probe/discovery_probe.exe" "$app/probe.exe"
  # The Unix root is drive Z: in every wine prefix.
  native() { local path=${1//\//\\}; printf 'Z:%s' "$path"; }
  sep=\\
  lib=jvm.dll
  libdir=bin
fi
S=$(native "$scratch")

# Registry cases are .reg files, each imported into the private prefix after removing whatever
# the case before registered. Runtimes left registered there would answer for s and i: start
# without any, and leave none behind for the other tests.
javasoft='SOFTWARE\JavaSoft'
classic="$javasoft\\Java Runtime Environment"
# shellcheck disable=SC2034 # read by the cases below, which run through eval
ibm='SOFTWARE\IBM\Java2 Runtime Environment'
reg_escape() { local text=${1//\\/\\\\}; printf '%s' "${text//\"/\\\"}"; }
# version_only KEY VERSION: the vendor key names a version whose subkey is missing.
version_only() { reg_text+="[HKEY_LOCAL_MACHINE\\$1]"$'\r\n'"\"CurrentVersion\"=\"$2\""$'\r\n\r\n'; }
# reg_key KEY [VALUE-NAME VALUE]... (a key below HKEY_LOCAL_MACHINE with string values)
reg_key() {
  reg_text+="[HKEY_LOCAL_MACHINE\\$1]"$'\r\n'
  shift
  while [ $# -gt 0 ]; do
    reg_text+="\"$1\"=\"$(reg_escape "$2")\""$'\r\n'
    shift 2
  done
  reg_text+=$'\r\n'
}
# register KEY VERSION [VALUE-NAME VALUE]...: the key's CurrentVersion and that version's subkey
register() {
  version_only "$1" "$2"
  local key="$1\\$2"
  shift 2
  reg_key "$key" "$@"
}
import_registry() {
  local removed='' key
  for key in JavaSoft IBM 'Eclipse Adoptium' 'Eclipse Foundation' AdoptOpenJDK 'Microsoft\JDK' 'Azul Systems'; do
    removed+="[-HKEY_LOCAL_MACHINE\\SOFTWARE\\$key]"$'\r\n\r\n'
  done
  printf 'REGEDIT4\r\n\r\n%s%s' "$removed" "$reg_text" >"$scratch/case.reg"
  # Wine's reg.exe now and then fails an import while other wine tests run beside it; the
  # keys are what this test is about, so try again before giving up.
  for _ in 1 2 3; do
    wine_run reg import "$S\\case.reg" >/dev/null && return
    sleep 1
  done
  fail "reg import of: $reg_text"
}
clear_registry() { reg_text=; import_registry; }
if [ "$target" = wine ]; then
  clear_registry
  trap 'clear_registry; rm -rf "$scratch"' EXIT
fi
# shellcheck disable=SC2034 # read by the cases below, which run through eval
long_path="$S\\$(printf 'x%.0s' $(seq 1 280))\\jvm.dll"

# probe [NAME=value...] -> prints the chosen library; standard error into $scratch/trace. On Linux
# the system default Java is looked for below $scratch/system and PATH holds no java, unless the
# arguments say otherwise.
mkdir -p "$scratch/system" "$scratch/nopath"
probe() {
  if [ "$target" = linux ]; then
    (cd "$start" && env -u JRE_HOME -u JAVA_HOME DISCOVERY_PROBE_SYSTEM_ROOT="$scratch/system" PATH="$scratch/nopath" "$@" \
       "$app/probe" 2>"$scratch/trace")
  else
    (cd "$start" && env -u JRE_HOME -u JAVA_HOME "$@" "$WYR_WINE" "$app/probe.exe" 2>"$scratch/trace" | strip_cr)
  fi
}

# The strategies that explained themselves in the last probe's trace, a letter for each run of one.
strategies_run() {
  strip_cr <"$scratch/trace" |
    sed -n -e 's/^wyr: configured .*/c/p' -e 's/^wyr: registry \([si]\) .*/\1/p' -e 's/^wyr: system .*/s/p' \
      -e 's/^wyr: environment .*/e/p' -e 's/^wyr: path .*/p/p' |
    uniq | tr -d '\n'
}

# Creates files below the scratch folder; a name ending in / is a folder.
layout() {
  local entry
  for entry in "$@"; do
    case $entry in
      */) mkdir -p "$scratch/$entry" ;;
      *) mkdir -p "$(dirname "$scratch/$entry")" && echo "not a runtime" >"$scratch/$entry" ;;
    esac
  done
}
clear_layout() { rm -rf "$scratch/rt" "$scratch/jre" "$scratch/jdk" "$scratch/conf" "$scratch/lit" "$scratch/empty" "$app/jre" "$start/jre"; }

# A runtime in a home folder and a configured library, both fake: existence is all the search asks.
home_layout="rt/$libdir/server/$lib"
home_found="$S${sep}rt$sep$libdir${sep}server$sep$lib"
configured="$S${sep}conf$sep$lib"

# The default order: Linux takes the homes, then the PATH, before the system's default.
if [ "$target" = linux ]; then default_order=cepsi; else default_order=csiep; fi

# Order cases: jre_order value ("-" for no line) | jvmdll present? | expected | checks of jvmdll |
# the strategies that ran, in order, as the trace names them (c, s, i, e; {default} for those of
# the default order up to e) | the order the trace's first line names
while IFS='|' read -r order present expected checks strategies order_line; do
  clear_layout
  layout "$home_layout"
  [ "$present" = yes ] && layout "conf/$lib"
  {
    [ "$order" = - ] || printf 'jre_order %s\r\n' "$order"
    printf 'jvmdll %s\r\n' "$configured"
  } >"$settings"
  case $expected in configured) want=$configured ;; home) want=$home_found ;; *) want= ;; esac
  got=$(probe JAVA_HOME="$S${sep}rt" WYR_DEBUG=1)
  expect_eq "jre_order '$order' (jvmdll present: $present)" "$want" "$got"
  expect_eq "jre_order '$order': jvmdll checks" "$checks" "$(grep -c '^wyr: configured ' "$scratch/trace")"
  strategies=${strategies//\{default\}/${default_order%%p*}}
  expect_eq "jre_order '$order' (jvmdll present: $present): strategies run" "$strategies" "$(strategies_run)"
  order_line=${order_line//\{default\}/$default_order}
  expect_eq "jre_order '$order': the order traced" "wyr: search order: $order_line" "$(strip_cr <"$scratch/trace" | grep '^wyr: search ')"
done <<'EOF'
-|yes|configured|1|c|{default} (the default)
-|no|home|1|{default}|{default} (the default)
E|yes|home|0|e|e (jre_order)
sie|yes|home|0|sie|sie (jre_order)
xyz|yes|configured|1|c|{default} (the default)
xyz|no|home|1|{default}|{default} (the default)
xe|yes|home|0|e|xe (jre_order)
cc|no||2|c|cc (jre_order)
EOF

# jvmdll cases: value | layout | expected ({S} is the scratch folder, / the platform separator)
while IFS='|' read -r value files expected; do
  clear_layout
  # shellcheck disable=SC2086
  layout $files
  value=${value//\{S\}/$S}; value=${value//\//$sep}
  expected=${expected//\{S\}/$S}; expected=${expected//\//$sep}
  printf 'jre_order c\r\njvmdll %s\r\n' "$value" >"$settings"
  expect_eq "jvmdll '$value' with [$files]" "$expected" "$(probe)"
done <<EOF
jre/$lib|app/jre/$lib start/jre/$lib|{S}/app/jre/$lib
jre/$lib|start/jre/$lib|{S}/start/jre/$lib
jre/$lib|start/jre/|
{S}/conf/missing.dll|conf/$lib|
{S}/conf|conf/$lib|
EOF
rm -f "$settings"

# Standard output holds the result alone; the explanation goes to standard error.
clear_layout
layout "$home_layout"
out=$(probe JAVA_HOME="$S${sep}rt")
expect_eq "no trace without WYR_DEBUG" "" "$(cat "$scratch/trace")"
expect_eq "found without WYR_DEBUG" "$home_found" "$out"
out=$(probe JAVA_HOME="$S${sep}rt" WYR_DEBUG=1)
expect_eq "found with WYR_DEBUG" "$home_found" "$out"
expect_contains "trace accepts the winner" "wyr: environment $home_found: accepted" "$(strip_cr <"$scratch/trace")"

# Through the launcher itself: an accepted path that does not load is reported as no runtime.
if [ "$target" = linux ]; then
  cp "$WYR_LINUX_DIR/wyr" "$app/launcher"
else
  cp "$WYR_WIN64_DIR/wyr.exe" "$app/launcher.exe"
fi
launch() {
  if [ "$target" = linux ]; then
    (cd "$start" && env -u JRE_HOME -u JAVA_HOME LC_ALL=en_US.UTF-8 WYR_DEBUG=1 "$app/launcher" /test 2>"$scratch/trace"
     echo "status=$?")
  else
    (cd "$start" && env -u JRE_HOME -u JAVA_HOME LC_ALL=en_US.UTF-8 WYR_DEBUG=1 "$WYR_WINE" "$app/launcher.exe" /test \
       2>"$scratch/trace" | strip_cr; echo "status=${PIPESTATUS[0]}")
  fi
}
clear_layout
layout conf/
while IFS='|' read -r value verdict; do
  printf 'jre_order c\r\njvmdll %s\r\n' "$value" >"$app/launcher.cfg"
  expect_eq "launch with jvmdll $value" $'Java Runtime Environment not found.\nstatus=1' "$(launch)"
  expect_contains "launch with jvmdll $value: candidate" "wyr: configured $value: $verdict" "$(strip_cr <"$scratch/trace")"
done <<EOF
$S${sep}conf|not a file
$S${sep}conf$sep$lib|not found
EOF

# A candidate that is accepted but does not load: the message gives the system's reason the
# library did not load, with or without WYR_DEBUG; the trace names the settings read and that reason.
printf 'not a library' >"$scratch/conf/$lib"
printf 'jre_order c\r\njvmdll %s\r\n' "$S${sep}conf$sep$lib" >"$app/launcher.cfg"
if [ "$target" = linux ]; then
  load_reason="$S/conf/$lib: file too short"
else
  load_reason="error 193: Bad EXE format for %1."
fi
expect_eq "launch with a library that does not load" \
  "Java Runtime Environment not found."$'\n'"The system's reason: $load_reason"$'\nstatus=1' "$(launch)"
trace=$(strip_cr <"$scratch/trace")
expect_contains "trace: the settings file" "wyr: settings $S${sep}app${sep}launcher.cfg: read, $(wc -c <"$app/launcher.cfg") bytes" "$trace"
expect_contains "trace: no embedded settings" "wyr: settings embedded in the executable: none" "$trace"
if [ "$target" = linux ]; then
  expect_contains "trace: the library's load" "wyr: library $S/conf/$lib: $S/conf/$lib: file too short" "$trace"
else
  # 193: not a valid application for this system.
  expect_contains "trace: the library's load" "wyr: library $S${sep}conf$sep$lib: failed (error 193)" "$trace"
fi

if [ "$target" = linux ]; then
  # The installed JDKs, found through JAVA_HOME and JRE_HOME exactly as a user would set them.
  for jdk in /usr/lib/jvm/java-17-openjdk-amd64 /usr/lib/jvm/temurin-25-jdk-amd64; do
    [ -e "$jdk/lib/server/libjvm.so" ] || continue
    expect_eq "JAVA_HOME=$jdk" "$jdk/lib/server/libjvm.so" "$(probe JAVA_HOME="$jdk")"
    expect_eq "JRE_HOME=$jdk/ wins over JAVA_HOME" "$jdk/lib/server/libjvm.so" \
      "$(probe JRE_HOME="$jdk/" JAVA_HOME="$S${sep}rt")"
  done

  # With no settings at all: java on the PATH through alternatives-style links, and the system's
  # default-java, each leading to the installed JDK.
  jdk=/usr/lib/jvm/java-17-openjdk-amd64
  if [ -x "$jdk/bin/java" ] && [ -e "$jdk/lib/server/libjvm.so" ]; then
    found=$(realpath "$jdk")/lib/server/libjvm.so
    rm -f "$settings"
    mkdir -p "$scratch/usr/bin" "$scratch/etc/alternatives" "$scratch/system/usr/lib/jvm"
    ln -s "$scratch/etc/alternatives/java" "$scratch/usr/bin/java"
    ln -s "$jdk/bin/java" "$scratch/etc/alternatives/java"
    expect_eq "java on PATH through links" "$found" "$(probe PATH="$scratch/nopath::$scratch/usr/bin" WYR_DEBUG=1)"
    expect_eq "java on PATH: strategies run" "cep" "$(strategies_run)"
    ln -s "$jdk" "$scratch/system/usr/lib/jvm/default-java"
    expect_eq "default-java" "$found" "$(probe WYR_DEBUG=1)"
    expect_eq "default-java: strategies run" "ceps" "$(strategies_run)"
    rm -rf "${scratch:?}/usr" "${scratch:?}/etc" "$scratch/system/usr"
  fi

  # On this machine as it stands (its default-java, its PATH): JRE_HOME and JAVA_HOME naming
  # another JDK win over both, as with every Linux tool.
  other=/usr/lib/jvm/temurin-25-jdk-amd64
  if [ -e /usr/lib/jvm/default-java ] && [ -e "$other/lib/server/libjvm.so" ] &&
    [ "$(realpath /usr/lib/jvm/default-java)" != "$(realpath "$other")" ]; then
    rm -f "$settings"
    for variable in JRE_HOME JAVA_HOME; do
      expect_eq "$variable over the PATH and default-java" "$other/lib/server/libjvm.so" \
        "$(probe DISCOVERY_PROBE_SYSTEM_ROOT= PATH="$PATH" "$variable=$other" WYR_DEBUG=1)"
      expect_eq "$variable over the PATH and default-java: strategies run" "ce" "$(strategies_run)"
    done
    expect_contains "without them, the system's default-java" "$(realpath /usr/lib/jvm/default-java)" \
      "$(probe DISCOVERY_PROBE_SYSTEM_ROOT=)"
  fi

  # minjre against the release files: 8 is 1.8.0; 21 passes over the installed 17 for the 25.
  clear_layout
  layout "jre/jre/lib/amd64/server/$lib" "jdk/lib/server/$lib"
  printf 'JAVA_VERSION="1.8.0"\n' >"$scratch/jre/release"
  printf 'JAVA_VERSION="21.0.2"\n' >"$scratch/jdk/release"
  while IFS='|' read -r minjre jre_home java_home expected verdict; do
    jre_home=${jre_home//\{S\}/$S}; java_home=${java_home//\{S\}/$S}
    expected=${expected//\{S\}/$S}; verdict=${verdict//\{S\}/$S}
    { [ -e "$jre_home" ] && [ -e "$java_home" ]; } || continue
    printf 'jre_order e\r\nminjre %s\r\n' "$minjre" >"$settings"
    expect_eq "minjre $minjre, JRE_HOME $jre_home" "$expected" "$(probe JRE_HOME="$jre_home" JAVA_HOME="$java_home" WYR_DEBUG=1)"
    expect_contains "minjre $minjre: verdict" "$verdict" "$(cat "$scratch/trace")"
  done <<'CASES'
8|{S}/jre/jre|{S}/jdk|{S}/jre/jre/lib/amd64/server/libjvm.so|{S}/jre/jre/lib/amd64/server/libjvm.so: accepted
1.8|{S}/jre/jre|{S}/jdk|{S}/jre/jre/lib/amd64/server/libjvm.so|{S}/jre/jre/lib/amd64/server/libjvm.so: accepted
11|{S}/jre/jre|{S}/jdk|{S}/jdk/lib/server/libjvm.so|{S}/jre/jre/lib/amd64/server/libjvm.so: too old: 1.8.0 < 11
21|/usr/lib/jvm/java-17-openjdk-amd64|/usr/lib/jvm/temurin-25-jdk-amd64|/usr/lib/jvm/temurin-25-jdk-amd64/lib/server/libjvm.so|lib/server/libjvm.so: too old: 17.
CASES

  # A FIFO named like the runtime library, through jvmdll and through a home: passed over without
  # being opened, so the launch ends at once instead of waiting for a writer.
  clear_layout
  mkdir -p "$scratch/rt/lib/server"
  mkfifo "$scratch/rt/lib/server/$lib"
  while IFS='|' read -r order home; do
    printf 'jre_order %s\r\njvmdll %s\r\n' "$order" "$scratch/rt/lib/server/$lib" >"$app/launcher.cfg"
    got=$(cd "$start" && env -u JRE_HOME JAVA_HOME="$home" LC_ALL=en_US.UTF-8 WYR_DEBUG=1 timeout 20 "$app/launcher" /test \
      2>"$scratch/trace"; echo "status=$?")
    expect_eq "FIFO through jre_order $order" $'Java Runtime Environment not found.\nstatus=1' "$got"
    expect_contains "FIFO through jre_order $order: verdict" "$scratch/rt/lib/server/$lib: not a file" "$(cat "$scratch/trace")"
  done <<CASES
c|
e|$scratch/rt
CASES
  rm -f "$app/launcher.cfg"
  finish
fi

# ---- Windows only: the folder probe's Windows layouts and the registry.

# Folder cases: JRE_HOME | JAVA_HOME | layout | expected  ("-" leaves a variable undefined)
while IFS='|' read -r jre_home java_home files expected; do
  clear_layout
  # shellcheck disable=SC2086
  layout $files
  jre_home=${jre_home//\{S\}/$S}; java_home=${java_home//\{S\}/$S}; expected=${expected//\{S\}/$S}
  vars=()
  [ "$jre_home" = - ] || vars+=("JRE_HOME=$jre_home")
  [ "$java_home" = - ] || vars+=("JAVA_HOME=$java_home")
  printf 'jre_order e\r\n' >"$settings"
  expect_eq "JRE_HOME '$jre_home', JAVA_HOME '$java_home', [$files]" "$expected" "$(probe "${vars[@]}")"
done <<'EOF'
{S}\jre|-|jre/bin/client/jvm.dll|{S}\jre\bin\client\jvm.dll
-|{S}\jdk\|jdk/jre/bin/server/jvm.dll|{S}\jdk\jre\bin\server\jvm.dll
-|{S}\jdk\bin|jdk/bin/ jdk/jre/bin/client/jvm.dll|{S}\jdk\bin\..\jre\bin\client\jvm.dll
{S}\jre|-|jre/jvm.dll jre/bin/server/jvm.dll|{S}\jre\jvm.dll
{S}\jre|-|jre/bin/server jre/bin/client/jvm.dll|{S}\jre\bin\client\jvm.dll
{S}\jre|-|jre/bin/server/deeper/jvm.dll|
{S}\empty|{S}\jdk|empty/bin/ jdk/bin/server/jvm.dll|{S}\jdk\bin\server\jvm.dll
|{S}\jdk|jdk/bin/server/jvm.dll|{S}\jdk\bin\server\jvm.dll
{S}\jre|{S}\jdk|jre/bin/server/jvm.dll jdk/jvm.dll|{S}\jre\bin\server\jvm.dll
EOF

# A home written with slashes and ending in one gets no backslash of its own.
clear_layout
layout jre/bin/client/jvm.dll
slashed="Z:$scratch/jre/"
expect_eq "home ending in /" "${slashed}bin\\client\\jvm.dll" "$(probe JRE_HOME="$slashed")"

# Two subfolders with a runtime: the one the folder listing returns first wins.
clear_layout
for name in delta alpha charlie bravo; do layout "jre/bin/$name/"; done
for name in delta charlie bravo; do layout "jre/bin/$name/jvm.dll"; done
first=
for name in $(wine_run cmd /c dir /b /ad "$S\\jre\\bin" | strip_cr); do
  [ -e "$scratch/jre/bin/$name/jvm.dll" ] && { first=$name; break; }
done
expect_eq "first listed subfolder wins" "$S\\jre\\bin\\$first\\jvm.dll" "$(probe JRE_HOME="$S\\jre")"

# Registry cases: jre_order ("-" for no line) | registration commands | layout | expected
while IFS='|' read -r order commands files expected; do
  clear_layout
  # shellcheck disable=SC2086
  layout $files
  commands=${commands//\{S\}/$S}; expected=${expected//\{S\}/$S}
  reg_text=
  eval "$commands"
  import_registry
  if [ "$order" = - ]; then : >"$settings"; else printf 'jre_order %s\r\n' "$order" >"$settings"; fi
  expect_eq "jre_order $order: $commands" "$expected" "$(probe WYR_TEST_RT="$S\\rt" JAVA_HOME="$S\\jdk")"
done <<'EOF'
s|register "$classic" 1.6 RuntimeLib '{S}\rt\bin\client\jvm.dll'|rt/bin/client/jvm.dll|{S}\rt\bin\client\jvm.dll
s|register "$javasoft\JRE" 9 RuntimeLib '{S}\rt\bin\server\jvm.dll'|rt/bin/server/jvm.dll|{S}\rt\bin\server\jvm.dll
s|register "$javasoft\JDK" 17 JavaHome '{S}\rt'|rt/bin/server/jvm.dll rt/bin/client/jvm.dll|{S}\rt\bin\server\jvm.dll
s|register "$javasoft\JDK" 17 JavaHome '{S}\rt\'|rt/bin/client/jvm.dll|{S}\rt\bin\client\jvm.dll
s|register "$javasoft\JDK" 17 JavaHome '{S}\rt'|rt/bin/|
s|register "$classic" 1.8 RuntimeLib '{S}\rt\bin\client\jvm.dll'; register "$javasoft\JDK" 17 JavaHome '{S}\jdk'|rt/bin/client/jvm.dll jdk/bin/server/jvm.dll|{S}\rt\bin\client\jvm.dll
s|version_only "$classic" 1.8|rt/bin/client/jvm.dll|
s|version_only "$classic" 1.8; register "$javasoft\JDK" 17 JavaHome '{S}\jdk'|jdk/bin/server/jvm.dll|{S}\jdk\bin\server\jvm.dll
s|register "$classic" 1.6 RuntimeLib '{S}\rt\bin\client\jvm.dll' JavaHome '{S}\jdk'|jdk/bin/server/jvm.dll|
s|register "$classic" 1.6 RuntimeLib '{S}\rt\bin\client\jvm.dll'; register "$javasoft\JRE" 9 RuntimeLib '{S}\jdk\bin\server\jvm.dll'|jdk/bin/server/jvm.dll|{S}\jdk\bin\server\jvm.dll
s|register "$javasoft\JRE" 11 JavaHome '{S}\rt'; register "$javasoft\JDK" 17 JavaHome '{S}\jdk'|rt/bin/server/jvm.dll jdk/bin/server/jvm.dll|{S}\rt\bin\server\jvm.dll
s|register "$classic" 1.6 RuntimeLib '%WYR_TEST_RT%\jvm.dll'|rt/jvm.dll|
s|register "$classic" 1.6 RuntimeLib '{S}\lit\%WYR_TEST_RT%\jvm.dll'|rt/jvm.dll lit/%WYR_TEST_RT%/jvm.dll|{S}\lit\%WYR_TEST_RT%\jvm.dll
s|register "$classic" 1.6 RuntimeLib "$long_path"|rt/jvm.dll|
s|register "$ibm" 1.8 RuntimeLib '{S}\rt\jvm.dll'|rt/jvm.dll|
i|register "$ibm" 1.8 RuntimeLib '{S}\rt\jvm.dll'|rt/jvm.dll|{S}\rt\jvm.dll
i|register "$classic" 1.6 RuntimeLib '{S}\rt\jvm.dll'|rt/jvm.dll|
i|register "$ibm" 1.8 JavaHome '{S}\rt'|rt/bin/server/jvm.dll|
s|register "$classic" 1.6 JavaHome '{S}\rt'|rt/bin/server/jvm.dll|{S}\rt\bin\server\jvm.dll
csie|register "$ibm" 1.8 RuntimeLib '{S}\rt\jvm.dll'|rt/jvm.dll jdk/bin/server/jvm.dll|{S}\rt\jvm.dll
-|register "$ibm" 1.8 RuntimeLib '{S}\jdk\jvm.dll'; register "$classic" 1.8 RuntimeLib '{S}\rt\jvm.dll'|rt/jvm.dll jdk/jvm.dll|{S}\rt\jvm.dll
ie|register "$classic" 1.6 RuntimeLib '{S}\rt\jvm.dll'|rt/jvm.dll jdk/bin/server/jvm.dll|{S}\jdk\bin\server\jvm.dll
EOF

# A RuntimeLib of exactly 260 bytes stored without its terminator fills the whole buffer: the
# path must come back as stored, with nothing read past it. reg.exe always stores a terminator,
# so a helper sets the value; padding folders make the path exactly that long.
exact_folder="$scratch/rt"
exact_path="$S\\rt"
while [ $((${#exact_path} + 8)) -lt 260 ]; do
  # Each folder costs its name and a backslash; none may leave a gap of one.
  gap=$((260 - 8 - ${#exact_path}))
  room=$((gap > 101 ? 100 : gap - 1))
  [ $((gap - room - 1)) -ne 1 ] || room=$((room - 1))
  padding=$(printf 'p%.0s' $(seq 1 "$room"))
  exact_folder+="/$padding"
  exact_path+="\\$padding"
done
exact_path+='\jvm.dll'
clear_layout
mkdir -p "$exact_folder" && echo "not a runtime" >"$exact_folder/jvm.dll"
reg_text=
version_only "$javasoft\\JRE" 11
import_registry
stored=$(wine_run "$WYR_WIN64_DIR/tests/fixtures/discovery_probe/registry_writer.exe" "$javasoft\\JRE\\11" RuntimeLib \
  "$exact_path" | strip_cr)
expect_eq "260-byte RuntimeLib stored without its terminator" "stored 260 units" "$stored"
printf 'jre_order s\r\n' >"$settings"
expect_eq "260-byte RuntimeLib found exactly as stored" "$exact_path" "$(probe WYR_DEBUG=1)"
expect_contains "260-byte RuntimeLib accepted in the trace" "wyr: registry s $exact_path: accepted" \
  "$(strip_cr <"$scratch/trace")"

# ---- Windows: today's installers with their defaults, recreated around the real Windows JDK (the
# runtime double with a release file where it is not at hand) in a folder standing for
# C:\Program Files, and found with no settings at all. The system PATH lives in the registry, as
# the installers set it; the prefix's own value comes back when the test ends.
environment_key='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
system_path=$(wine_run reg query "$environment_key" /v PATH | strip_cr | sed -n 's/^ *PATH *REG_[A-Z_]* *//p')
[ -n "$system_path" ] || fail "the prefix's system PATH cannot be read"
set_system_path() { wine_run reg add "$environment_key" /v PATH /t REG_EXPAND_SZ /d "$1" /f >/dev/null || fail "reg add PATH $1"; }
trap 'set_system_path "$system_path"; clear_registry; rm -rf "$scratch"' EXIT

windows_jdk=$(bash "$WYR_SOURCE_DIR/tools/fetch-windows-jdk.sh" --path 2>/dev/null) || windows_jdk=
pf="$scratch/Program Files"
PF=$(native "$pf")
# install_runtime FOLDER [VERSION DLL]: a runtime in FOLDER below $pf: a link to the real JDK, or
# (with a version, or without the JDK) a double laid out like one, its release file naming VERSION.
install_runtime() {
  local folder="$pf/$1"
  mkdir -p "$(dirname "$folder")"
  if [ $# -eq 1 ] && [ -n "$windows_jdk" ]; then
    ln -s "$windows_jdk" "$folder"
    return
  fi
  mkdir -p "$folder/bin/server"
  cp "${3:-$WYR_WIN64_DIR/tests/fixtures/jvm_double/plain/jvm.dll}" "$folder/bin/server/jvm.dll"
  # Any program stands for java.exe: the search only finds it and follows it.
  cp "$WYR_WIN64_DIR/tests/fixtures/discovery_probe/discovery_probe.exe" "$folder/bin/java.exe"
  printf 'JAVA_VERSION="%s"\n' "${2:-17.0.7}" >"$folder/release"
}
# The library of a runtime installed in FOLDER, as the registry names it and as the PATH leads to
# it: through the link, when the folder is one.
registered_library() { printf '%s\\%s\\bin\\server\\jvm.dll' "$PF" "${1//\//\\}"; }
path_library() {
  if [ -L "$pf/$1" ]; then
    printf '%s\\bin\\server\\jvm.dll' "$(native "$(realpath "$pf/$1")")"
  else
    registered_library "$1"
  fi
}

# Vendor | install folder below Program Files | registry commands ({F} is the folder as Windows
# names it) | PATH entry the installer puts first. Sources, the vendors' own where one was found:
# - Eclipse Temurin: adoptium/installer, wix/Main.hotspot.wxs and wix/Includes/
#   OpenJDK.Variables.wxi.template: the value Path ([INSTALLDIR], with its closing backslash) below
#   SOFTWARE\<manufacturer>\<JDK|JRE>\<MSI version>\hotspot\MSI, the folder <manufacturer>\
#   jdk-<MSI version>-hotspot, and [INSTALLDIR]bin put first on the system PATH by FeatureEnvironment
#   (level 1, on by default; FeatureJavaHome and FeatureOracleJavaSoft are level 2, off). The
#   manufacturer was "AdoptOpenJDK" (adoptium/temurin-build issue 459), then "Eclipse Foundation"
#   in 2021 (adoptium/obsolete---adoptium.net issue 214), now "Eclipse Adoptium".
# - Microsoft Build of OpenJDK: microsoft/openjdk issue 143 (its MSI is built from the Adoptium
#   installer sources, whose microsoft branding adoptium/installer keeps in wix/Lang/
#   OpenJDK.microsoft.*.wxl.template, so the key is SOFTWARE\Microsoft\JDK\<version>\hotspot\MSI)
#   and learn.microsoft.com/java/openjdk/install as quoted there: FeatureEnvironment, "Update the
#   PATH environment variable", is a default; microsoft/openjdk issue 560 shows bin put first.
# - Azul Zulu: no Azul page was found; InstallationPath below SOFTWARE\Azul Systems\Zulu\zulu-<N>
#   is the key public scripts read, and corretto/corretto-8 issue 14 reports that Zulu's MSI also
#   writes part of the JavaSoft keys and sets JAVA_HOME.
# - Oracle JDK 11 and later: bugs.openjdk.org JDK-8259858 (after JDK-8241304): the installers put
#   copies of java.exe, javaw.exe, javac.exe and jshell.exe in a folder of their own on the PATH,
#   C:\Program Files\Common Files\Oracle\Java\javapath; the SOFTWARE\JavaSoft\JDK key is the one
#   docs.oracle.com/javase/9/install (installation on Windows, registry keys) describes.
# - Amazon Corretto: the Corretto user guide's Windows page was not found; corretto/corretto-8
#   issues 14, 40 and 260 and corretto/corretto-11 issue 301 show that the MSI writes the JavaSoft
#   keys (SOFTWARE\JavaSoft\JDK from 11 on) with its "Add to PATH" feature, on by default (issue
#   36); JavaHome stands here for the values it writes there. Its own SOFTWARE\Amazon key, seen in
#   the preview of 2018 (adoptium/temurin-build issue 459), is not read.
# - BellSoft Liberica: no BellSoft page was found; bell-sw/Liberica issue 54 (2021) added the
#   JavaSoft keys to the MSI on request, whether by default is not said, so only the PATH entry is
#   recreated.
while IFS='|' read -r vendor folder commands entry; do
  rm -rf "$pf"
  install_runtime "$folder"
  F="$PF\\${folder//\//\\}"
  commands=${commands//\{F\}/$F}
  reg_text=
  eval "$commands"
  import_registry
  if [ "${entry#Common Files}" != "$entry" ]; then
    # Oracle's javapath holds a copy of java.exe, not a link.
    mkdir -p "$pf/$entry"
    cp "$pf/$folder/bin/java.exe" "$pf/$entry/java.exe"
    entry="$PF\\${entry//\//\\}"
  else
    entry=${entry//\{F\}/$F}
  fi
  set_system_path "$entry;$system_path"
  rm -f "$settings"
  if [ -n "$commands" ]; then want=$(registered_library "$folder"); else want=$(path_library "$folder"); fi
  expect_eq "$vendor with no settings" "$want" "$(probe WYR_DEBUG=1)"
  expect_contains "$vendor with no settings: accepted" "$want: accepted" "$(strip_cr <"$scratch/trace")"
  printf 'jre_order p\r\n' >"$settings"
  if [ "$vendor" = Oracle ]; then want=$(registered_library "$folder"); else want=$(path_library "$folder"); fi
  expect_eq "$vendor through the PATH" "$want" "$(probe WYR_DEBUG=1)"
  [ "$vendor" != Oracle ] || expect_contains "Oracle's javapath in the trace" \
    "wyr: path $entry: Oracle's javapath: the runtime the JavaSoft keys register" "$(strip_cr <"$scratch/trace")"
done <<'EOF'
Eclipse Temurin|Eclipse Adoptium/jdk-17.0.7.7-hotspot|reg_key 'SOFTWARE\Eclipse Adoptium\JDK\17.0.7.7\hotspot\MSI' Path '{F}\' Main 1|{F}\bin
Temurin of 2021|Eclipse Foundation/jdk-17.0.1.12-hotspot|reg_key 'SOFTWARE\Eclipse Foundation\JDK\17.0.1.12\hotspot\MSI' Path '{F}\'|{F}\bin
AdoptOpenJDK|AdoptOpenJDK/jdk-11.0.11.9-hotspot|reg_key 'SOFTWARE\AdoptOpenJDK\JRE\11.0.11.9\hotspot\MSI' Path '{F}\'|{F}\bin
Microsoft|Microsoft/jdk-17.0.7.7-hotspot|reg_key 'SOFTWARE\Microsoft\JDK\17.0.7.7\hotspot\MSI' Path '{F}\'|{F}\bin
Azul Zulu|Zulu/zulu-17|reg_key 'SOFTWARE\Azul Systems\Zulu\zulu-17' InstallationPath '{F}\'|{F}\bin\
Oracle|Java/jdk-17|register 'SOFTWARE\JavaSoft\JDK' 17 JavaHome '{F}'|Common Files/Oracle/Java/javapath
Amazon Corretto|Amazon Corretto/jdk17.0.7_7|register 'SOFTWARE\JavaSoft\JDK' 17 JavaHome '{F}'|{F}\bin
BellSoft Liberica|BellSoft/LibericaJDK-17||{F}\bin
EOF

# Oracle's installers of Java 8 made the programs in their javapath links to a javapath_target_N
# folder of copies: the link followed still leads to the runtime the JavaSoft keys register.
rm -rf "$pf"
install_runtime "Java/jre1.8.0_391" 1.8.0_391
mkdir -p "$pf/Oracle/Java/javapath" "$pf/Oracle/Java/javapath_target_1234"
cp "$pf/Java/jre1.8.0_391/bin/java.exe" "$pf/Oracle/Java/javapath_target_1234/java.exe"
ln -s ../javapath_target_1234/java.exe "$pf/Oracle/Java/javapath/java.exe"
reg_text=
register "$classic" 1.8 RuntimeLib "$(registered_library Java/jre1.8.0_391)"
import_registry
set_system_path "$PF\\Oracle\\Java\\javapath;$system_path"
printf 'jre_order p\r\n' >"$settings"
expect_eq "Java 8 javapath of links" "$(registered_library Java/jre1.8.0_391)" "$(probe WYR_DEBUG=1)"

# A development kit of Java 8 keeps its runtime below jre\, not bin\: the home a vendor key names
# is searched all the same, and its release file of 1.8.0_392 meets minjre 8.
while IFS='|' read -r folder commands; do
  rm -rf "$pf"
  mkdir -p "$pf/$folder/jre/bin/server" "$pf/$folder/bin"
  cp "$WYR_WIN64_DIR/tests/fixtures/jvm_double/plain/jvm.dll" "$pf/$folder/jre/bin/server/jvm.dll"
  printf 'JAVA_VERSION="1.8.0_392"\n' >"$pf/$folder/release"
  F="$PF\\${folder//\//\\}"
  reg_text=
  eval "${commands//\{F\}/$F}"
  import_registry
  printf 'jre_order s\r\nminjre 8\r\n' >"$settings"
  expect_eq "Java 8 development kit in $folder" "$F\\jre\\bin\\server\\jvm.dll" "$(probe WYR_DEBUG=1)"
  expect_contains "Java 8 development kit in $folder: verdict" "$F\\jre\\bin\\server\\jvm.dll: accepted" \
    "$(strip_cr <"$scratch/trace")"
done <<'EOF'
Eclipse Adoptium/jdk-8.0.392.8-hotspot|reg_key 'SOFTWARE\Eclipse Adoptium\JDK\8.0.392.8\hotspot\MSI' Path '{F}\'
Zulu/zulu-8|reg_key 'SOFTWARE\Azul Systems\Zulu\zulu-8' InstallationPath '{F}\'
EOF

# The highest version the vendor keys name wins, whichever vendor it comes from; a runtime too
# old for minjre is passed over for the next; a 32-bit runtime first on the PATH is passed over
# for the 64-bit one behind it. Doubles with release files stand for the other versions.
rm -rf "$pf"
install_runtime Java/jdk-17
install_runtime "Eclipse Adoptium/jdk-21.0.2.13-hotspot" 21.0.2
install_runtime "Zulu/zulu-11" 11.0.22
install_runtime "Eclipse Adoptium x86/jdk-17.0.7.7-hotspot" 17.0.7 "$WYR_WIN32_DIR/tests/fixtures/jvm_double/plain/jvm.dll"
reg_text=
reg_key 'SOFTWARE\Azul Systems\Zulu\zulu-11' InstallationPath "$PF\\Zulu\\zulu-11\\"
reg_key 'SOFTWARE\Eclipse Adoptium\JDK\21.0.2.13\hotspot\MSI' Path "$PF\\Eclipse Adoptium\\jdk-21.0.2.13-hotspot\\"
import_registry
jdk21=$(registered_library "Eclipse Adoptium/jdk-21.0.2.13-hotspot")
printf 'jre_order s\r\n' >"$settings"
expect_eq "highest vendor version" "$jdk21" "$(probe)"
register 'SOFTWARE\JavaSoft\JDK' 17 JavaHome "$PF\\Java\\jdk-17"
import_registry
jdk17=$(registered_library Java/jdk-17)
while IFS='|' read -r minjre expected verdict; do
  { [ -z "$minjre" ] || printf 'minjre %s\r\n' "$minjre"; } >"$settings"
  expect_eq "JavaSoft 17 and Adoptium 21, minjre '$minjre'" "$expected" "$(probe WYR_DEBUG=1)"
  expect_contains "minjre '$minjre': verdict" "$verdict" "$(strip_cr <"$scratch/trace")"
done <<EOF
|$jdk17|$jdk17: accepted
17|$jdk17|$jdk17: accepted
21|$jdk21|$jdk17: too old: 17.0.7 < 21
25|$jdk17|wyr: search $jdk17: taken, as no candidate passed
EOF
clear_registry
rm -f "$settings"
# An empty entry and a quoted one, as installers and users leave them, are read as the shell reads them.
set_system_path "$PF\\Eclipse Adoptium x86\\jdk-17.0.7.7-hotspot\\bin;;\"$PF\\Java\\jdk-17\\bin\";$system_path"
expect_eq "32-bit runtime ahead on the PATH" "$(path_library Java/jdk-17)" "$(probe WYR_DEBUG=1)"
expect_contains "32-bit runtime ahead on the PATH: verdict" \
  "$(registered_library "Eclipse Adoptium x86/jdk-17.0.7.7-hotspot"): wrong architecture" "$(strip_cr <"$scratch/trace")"
# A quoted folder may hold a ';' of its own.
install_runtime "Semi;colon/jdk-17" 17.0.7
set_system_path "\"$PF\\Semi;colon\\jdk-17\\bin\";$system_path"
expect_eq "quoted PATH entry holding a ';'" "$(registered_library "Semi;colon/jdk-17")" "$(probe WYR_DEBUG=1)"
# A quote that nothing closes takes no ';' into a folder: the entries after it are read all the same.
set_system_path "\"$PF\\Nowhere\\bin;$PF\\Java\\jdk-17\\bin;$system_path"
expect_eq "unclosed quote in the PATH" "$(path_library Java/jdk-17)" "$(probe WYR_DEBUG=1)"

finish
