#!/usr/bin/env bash
# Benchmark: the packaged demo's /test against java -cp and a bare JNI host, alternating; the launchers' sizes against their limit; wyr-pack's peak memory.
# SPDX-License-Identifier: Apache-2.0
set -eEu
# A step that fails stops the benchmark with its line and command named, never silently: the
# failing command's own output may have been sent away.
failed_step=""
trap 'failed_step="line $LINENO: $BASH_COMMAND"' ERR
# The wine server this run keeps up, stopped at the end.
kept_wineserver=""
finish() {
  local status=$?
  [ -z "$kept_wineserver" ] || "$kept_wineserver" -k >/dev/null 2>&1 || true
  [ "$status" = 0 ] || echo "bench: stopped with status $status${failed_step:+ at $failed_step}" >&2
}
trap finish EXIT
build=$(realpath "${1:-build}")
runs=${BENCH_RUNS:-51}
java_home=${JAVA_HOME:-/usr/lib/jvm/java-17-openjdk-amd64}
libjvm="$java_home/lib/server/libjvm.so"
work="$build/bench"
mkdir -p "$work"
# A Linux path as wine's Z: drive shows it.
winpath() { local path=${1//\//\\}; printf 'Z:%s' "$path"; }
# Packaged programs keep their start-up archives here, not in the user's home.
export XDG_CACHE_HOME="$work/cache"

# The packaged demo: the demo's own when it exists, else one packaged here the same way.
hello="$build/demo/hello"
if [ ! -x "$hello" ]; then
  hello="$work/hello"
  "$build/linux/wyr-pack" -o "$hello" --launcher "$build/linux/wyr" --mainclass hello.Hello \
    "$build/linux/examples/hello/hello.jar" >/dev/null
fi
# The same classes as a plain jar, for java and the floor.
rm -rf "$work/classes" && mkdir -p "$work/classes"
(cd "$work/classes" && { unzip -qo "$hello" 2>/dev/null || [ -n "$(ls)" ]; })
rm -f "$work/hello.jar"
"$java_home/bin/jar" cf "$work/hello.jar" -C "$work/classes" .

cc -O2 -o "$work/jni_floor" "$(dirname "$0")/bench/jni_floor.c" -I"$java_home/include" -I"$java_home/include/linux" -ldl
# A run takes some 40 ms, so a millisecond is over 2%: each run is timed in nanoseconds.
timer="$work/run_timer"
cc -O2 -o "$timer" "$(dirname "$0")/bench/run_timer.c"

export JAVA_HOME="$java_home"
# Each runs its command behind the words given, such as the timer.
run_wyr() { "$@" "$hello" /test first second; }
run_java() { "$@" "$java_home/bin/java" -cp "$work/hello.jar" hello.Hello first second; }
run_floor() { "$@" "$work/jni_floor" "$libjvm" "$work/hello.jar" hello.Hello first second; }

# try_runs KIND...: each must work before it is timed.
try_runs() {
  local kind
  for kind; do
    "run_$kind" >"$work/$kind.out" 2>&1 || { echo "$kind failed:"; cat "$work/$kind.out"; exit 1; }
  done
}

# Wall time is what a user waits for; processor time (user + system) is less disturbed by
# whatever else the machine runs at the same time. Both in nanoseconds, by kind.
declare -A wall=() cpu=()
# time_runs ROUNDS KIND...: each kind once a round, the order rotated so that none always runs
# right after the same other one.
time_runs() {
  local rounds=$1; shift
  local kinds=("$@") round slot kind times real processor
  for ((round = 0; round < rounds; round++)); do
    for ((slot = 0; slot < ${#kinds[@]}; slot++)); do
      kind=${kinds[$(((round + slot) % ${#kinds[@]}))]}
      times=$("run_$kind" "$timer") || { echo "$kind failed while being timed"; exit 1; }
      read -r real processor <<<"$times"
      wall[$kind]+="$real "
      cpu[$kind]+="$processor "
    done
  done
}

median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { printf "%.1f\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# divide A B [FORMAT]
divide() { awk -v a="$1" -v b="$2" -v format="${3:-%.3f}" 'BEGIN { printf format, a / b }'; }
# print_medians KIND|LABEL...: a table of the medians in milliseconds.
print_medians() {
  local entry kind label
  printf '%-28s %12s %12s\n' "" "wall ms" "cpu ms"
  for entry; do
    IFS='|' read -r kind label <<<"$entry"
    printf '%-28s %12s %12s\n' "$label" "$(divide "$(median <<<"${wall[$kind]}")" 1000000 %.2f)" \
      "$(divide "$(median <<<"${cpu[$kind]}")" 1000000 %.2f)"
  done
}

try_runs wyr java floor
time_runs "$runs" wyr java floor
echo "== start-up to exit, medians of $runs alternating runs, runtime $java_home"
print_medians "wyr|wyr /test (packaged demo)" "java|java -cp" "floor|bare JNI host (floor)"
for measure in wall cpu; do
  declare -n values=$measure
  w=$(median <<<"${values[wyr]}")
  printf '%-5s ratio wyr / java %s (target <= 1.00), wyr / floor %s (target <= 1.02)\n' "$measure" \
    "$(divide "$w" "$(median <<<"${values[java]}")")" "$(divide "$w" "$(median <<<"${values[floor]}")")"
  unset -n values
done

# --- start-up cache: real applications, packaged, against java -cp with the same jars -------------
# Clojure and Rhino from Debian's packages (tools/install-deps.sh). Each runtime: Linux JDK 17 and 25,
# and the Windows JDKs 17 and 11 under wine when tools/fetch-windows-jdk.sh has them.
cache_runs=${BENCH_CACHE_RUNS:-11}
first_runs=${BENCH_FIRST_RUNS:-5}
# Clojure's own jar names the libraries it needs in its manifest's Class-Path; packaged, they are merged in.
# shellcheck disable=SC2034 # cache_bench reads it by the application's name
read -ra clojure_jars <<<"/usr/share/java/clojure.jar $(python3 -c '
import sys, zipfile
manifest = zipfile.ZipFile(sys.argv[1]).read("META-INF/MANIFEST.MF").decode().replace("\r\n", "\n").replace("\n ", "")
print(" ".join(line.split(":", 1)[1].strip() for line in manifest.splitlines() if line.startswith("Class-Path:")))
' /usr/share/java/clojure.jar 2>/dev/null)"
# shellcheck disable=SC2034 # cache_bench reads it by the application's name
rhino_jars=(/usr/share/java/rhino.jar)
declare -A app_main=([clojure]=clojure.main [rhino]=org.mozilla.javascript.tools.shell.Main)
declare -A app_script=([clojure]='(println (reduce + (range 100)))' [rhino]='print([1,2,3].map(function(x){return x*2}))')

# alternate COUNT PREPARE: java -cp and the packaged program in turns (which goes first alternates,
# so that a drift of the machine's speed falls on both alike); PREPARE runs, untimed, before each
# packaged run, and the cache's helpers are waited for after it. Prints the medians in ns:
# "java-wall java-cpu packaged-wall packaged-cpu".
alternate() {
  local count=$1 prepare=$2 round kind real processor
  local -A walls=() cpus=()
  for ((round = 0; round < count; round++)); do
    for kind in $( ((round % 2)) && echo "packaged plain" || echo "plain packaged"); do
      [ "$kind" = packaged ] && eval "$prepare"
      read -r real processor < <("run_$kind" "$timer") || return 1
      [ "$kind" = packaged ] && settle "$folder"
      walls[$kind]+="$real "
      cpus[$kind]+="$processor "
    done
  done
  echo "$(median <<<"${walls[plain]}") $(median <<<"${cpus[plain]}") $(median <<<"${walls[packaged]}")" \
    "$(median <<<"${cpus[packaged]}")"
}

# list_folder FOLDER: its entries; none while the first packaged run has not made it yet.
list_folder() { if [ -d "$1" ]; then ls -A "$1"; fi; }

# settle FOLDER: until the start-up cache's helpers there have finished, so that no build runs
# beside a timed run.
settle() { bash "$(dirname "$0")/wait-cache-helpers.sh" "$1" || true; }

# cache_bench LABEL STUB JAVA JVMDLL CACHE-FOLDER [RUNNER]: one runtime, both applications.
cache_bench() {
  local label=$1 stub=$2 java=$3 jvmdll=$4 folder=$5 runner=${6:-}
  echo "== start-up cache, $label: medians of $cache_runs runs (first run: $first_runs), each in turn with java -cp, ms"
  printf '%-8s %10s %10s %10s %10s %10s %10s %8s %8s %8s\n' "" "java wall" "java cpu" "2nd wall" "2nd cpu" \
    "1st wall" "1st cpu" "2nd/java" "1st/java" "archive"
  for app in clojure rhino; do
    local jars missing=0 jar
    eval "jars=(\"\${${app}_jars[@]}\")"
    for jar in "${jars[@]}"; do [ -f "$jar" ] || missing=1; done
    if [ $missing = 1 ]; then
      printf '%-8s not installed (tools/install-deps.sh)\n' "$app"
      continue
    fi
    local exe="$work/cache-$app-${label//[^a-z0-9]/}"
    case $stub in *.exe) exe+=.exe ;; esac
    "$build/linux/wyr-pack" -o "$exe" --launcher "$stub" --mainclass "${app_main[$app]}" --jvmdll "$jvmdll" \
      "${jars[@]}" >/dev/null
    local classpath
    if [ -n "$runner" ]; then
      classpath=$(for jar in "${jars[@]}"; do printf '%s;' "$(winpath "$jar")"; done)
    else
      classpath=$(IFS=:; echo "${jars[*]}")
    fi
    local script=${app_script[$app]}
    # Output must match before anything is timed: the first run, then with the archive.
    local expected got
    expected=$($runner "$java" -cp "$classpath" "${app_main[$app]}" -e "$script" 2>&1)
    local before family
    before=$(list_folder "$folder")
    for pass in first second; do
      got=$($runner "$exe" /test -e "$script" 2>&1)
      [ "$got" = "$expected" ] || { echo "$app: $pass run printed '$got', java -cp '$expected'"; return 1; }
      settle "$folder"
    done
    # The archives of this executable and runtime share the start of their names.
    family=$(comm -13 <(echo "$before") <(list_folder "$folder") | head -1 | cut -c1-16)
    [ -n "$family" ] || { echo "$app: no archive was made in $folder"; return 1; }
    # shellcheck disable=SC2317 # alternate runs them
    run_plain() { "$@" ${runner:+"$runner"} "$java" -cp "$classpath" "${app_main[$app]}" -e "$script"; }
    # shellcheck disable=SC2317 # alternate runs them
    run_packaged() { "$@" ${runner:+"$runner"} "$exe" /test -e "$script"; }
    local second first size
    second=$(alternate "$cache_runs" :)
    # The first run's cost is the run's own; the helper's build after it is waited for, untimed.
    first=$(alternate "$first_runs" "rm -f '$folder/$family'*")
    size=$(du -k "$folder/$family"*.jsa 2>/dev/null | awk '{ print int($1 / 1024) }')
    read -r plain_wall plain_cpu second_wall second_cpu <<<"$second"
    read -r first_plain_wall _ first_wall first_cpu <<<"$first"
    ms() { divide "$1" 1000000 %.0f; }
    printf '%-8s %10s %10s %10s %10s %10s %10s %8s %8s %6s MB\n' "$app" "$(ms "$plain_wall")" "$(ms "$plain_cpu")" \
      "$(ms "$second_wall")" "$(ms "$second_cpu")" "$(ms "$first_wall")" "$(ms "$first_cpu")" \
      "$(divide "$second_wall" "$plain_wall" %.2f)" "$(divide "$first_wall" "$first_plain_wall" %.2f)" "$size"
  done
  echo "   targets: 2nd/java <= 0.60, 1st/java <= 1.30 (wall)"
}

for jdk in /usr/lib/jvm/java-17-openjdk-amd64 /usr/lib/jvm/temurin-25-jdk-amd64; do
  [ -f "$jdk/lib/server/libjvm.so" ] || continue
  cache_bench "linux $(basename "$jdk")" "$build/linux/wyr" "$jdk/bin/java" "$jdk/lib/server/libjvm.so" \
    "$XDG_CACHE_HOME/wyr/startup-cache"
done
# Both Windows JDKs: 11 makes its archive with options of its own.
wine_jdks=()
for feature in 17 11; do
  windows_jdk=$(bash "$(dirname "$0")/fetch-windows-jdk.sh" --path "$feature" 2>/dev/null) && wine_jdks+=("$windows_jdk")
done
if [ ${#wine_jdks[@]} -gt 0 ] && [ -f "$build/win64/wyr.exe" ]; then
  export WINEPREFIX=${WINEPREFIX:-$build/wineprefix} WINEDEBUG=-all
  wine=${WYR_WINE:-/usr/lib/wine/wine64}
  "$(dirname "$wine")/wineserver" -p >/dev/null 2>&1 || true
  # Wine gives its programs the prefix's profile, whatever the environment says.
  wine_cache=$("$wine" cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')
  wine_cache=$("$wine" winepath -u "$wine_cache\\wyr\\startup-cache" 2>/dev/null | tr -d '\r')
  for windows_jdk in "${wine_jdks[@]}"; do
    cache_bench "wine, Windows JDK $(basename "$windows_jdk")" "$build/win64/wyr.exe" \
      "$(winpath "$windows_jdk/bin/java.exe")" \
      "$(winpath "$windows_jdk/bin/server/jvm.dll")" "$wine_cache" "$wine"
  done
else
  echo "== start-up cache under wine: no Windows JDK or no win64 build"
fi

# --- application folders: the executable beside a runtime that jlink trimmed ----------------------
# Each folder's size against the JDK it was linked from; the Linux folder's first start (the runtime's
# base archive from jlink, no start-up cache archive yet) and second start against java -cp on the
# full JDK, in turns as above.
folders="$work/folders"
rm -rf "$folders" && mkdir -p "$folders"
mib() { find "$1" -type f -printf '%s\n' | awk '{ total += $1 } END { printf "%.1f", total / 1048576 }'; }
echo "== application folders of the hello example: size against the full JDK"
"$build/linux/wyr-pack" --runtime "$java_home" -o "$folders/hello" "$build/linux/examples/hello/hello.jar" >/dev/null
printf '%-34s %8s MiB, the JDK %8s MiB\n' "Linux, $(basename "$java_home")" "$(mib "$folders/hello")" "$(mib "$java_home")"
if windows_jdk=$(bash "$(dirname "$0")/fetch-windows-jdk.sh" --path 2>/dev/null) && [ -f "$build/win64/wyr.exe" ]; then
  "$build/linux/wyr-pack" --runtime "$windows_jdk" --launcher "$build/win64/wyr.exe" -o "$folders/hello-windows" \
    "$build/linux/examples/hello/hello.jar" >/dev/null
  printf '%-34s %8s MiB, the JDK %8s MiB\n' "Windows, $(basename "$windows_jdk")" "$(mib "$folders/hello-windows")" \
    "$(mib "$windows_jdk")"
else
  echo "Windows: no Windows JDK or no win64 build"
fi
folder="$XDG_CACHE_HOME/wyr/startup-cache"
run_plain() { "$@" "$java_home/bin/java" -cp "$work/hello.jar" hello.Hello first second; }
run_packaged() { "$@" "$folders/hello/hello" /test first second; }
try_runs plain packaged
read -r plain_wall plain_cpu second_wall second_cpu <<<"$(alternate "$cache_runs" :)"
read -r first_plain_wall _ first_wall first_cpu <<<"$(alternate "$first_runs" "rm -rf '$folder'")"
echo "== the Linux folder's start, medians of $cache_runs runs (first run: $first_runs), each in turn with java -cp, ms"
printf '%-10s %10s %10s %10s %10s %10s %10s\n' "" "java wall" "java cpu" "2nd wall" "2nd cpu" "1st wall" "1st cpu"
printf '%-10s %10s %10s %10s %10s %10s %10s\n' hello "$(divide "$plain_wall" 1000000 %.0f)" \
  "$(divide "$plain_cpu" 1000000 %.0f)" "$(divide "$second_wall" 1000000 %.0f)" "$(divide "$second_cpu" 1000000 %.0f)" \
  "$(divide "$first_wall" 1000000 %.0f)" "$(divide "$first_cpu" 1000000 %.0f)"

# Every launcher, on every target, has the same limit, the build's: what a package adds to its application.
stub_budget=$(sed -n 's/^WYR_LAUNCHER_SIZE_LIMIT:INTERNAL=//p' "$build/linux/CMakeCache.txt")
[ -n "$stub_budget" ] || { echo "bench: no WYR_LAUNCHER_SIZE_LIMIT in $build/linux/CMakeCache.txt"; exit 1; }
echo "== launcher sizes"
stubs=()
while read -r _ preset _ _ console windowless _; do
  stubs+=("$preset/$console")
  [ "$windowless" = - ] || stubs+=("$preset/$windowless")
done < <(awk '!/^#/ && NF' "$(dirname "$0")/../cmake/targets.tsv")
for stub in "${stubs[@]}"; do
  if [ -f "$build/$stub" ]; then
    size=$(stat -c %s "$build/$stub")
    verdict=$([ "$size" -le "$stub_budget" ] && echo within || echo OVER)
    printf '%-16s %7d bytes, limit %7d, %6d to spare (%s)\n' "$stub" "$size" "$stub_budget" \
      $((stub_budget - size)) "$verdict"
  else
    printf '%-16s not built\n' "$stub"
  fi
done

# The Windows x86_64 launcher under wine64 on the Windows JDK the install step fetched, against
# the same runtime's java.exe under wine64, with the same classes. Processor time counts the
# wine processes of each run; the wineserver they share is kept up throughout, outside both.
wine=${WYR_WINE:-/usr/lib/wine/wine64}
wine_runs=${BENCH_WINE_RUNS:-21}
if ! windows_jdk=$(bash "$(dirname "$0")/fetch-windows-jdk.sh" --path 2>/dev/null); then
  echo "== no Windows JDK (tools/fetch-windows-jdk.sh): the wine64 comparison is left out"
elif [ ! -x "$wine" ] || [ ! -f "$build/win64/wyr.exe" ]; then
  echo "== no wine64 at $wine or no $build/win64/wyr.exe: the wine64 comparison is left out"
else
  export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all
  wineserver="$(dirname "$wine")/wineserver"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$wine" wineboot -i >/dev/null 2>&1 || true
    "$wineserver" -w >/dev/null 2>&1 || true
  fi
  "$wineserver" -p >/dev/null 2>&1 || true
  kept_wineserver=$wineserver
  "$build/linux/wyr-pack" -o "$work/hello.exe" --launcher "$build/win64/wyr.exe" --mainclass hello.Hello \
    --jvmdll "$(winpath "$windows_jdk")\\bin\\server\\jvm.dll" "$build/linux/examples/hello/hello.jar" >/dev/null
  run_wine_wyr() { "$@" "$wine" "$work/hello.exe" /test first second; }
  run_wine_java() { "$@" "$wine" "$windows_jdk/bin/java.exe" -cp "$(winpath "$work/hello.jar")" hello.Hello first second; }
  try_runs wine_wyr wine_java
  time_runs "$wine_runs" wine_wyr wine_java
  echo "== wine64, start-up to exit, medians of $wine_runs alternating runs, runtime $windows_jdk"
  print_medians "wine_wyr|wyr.exe /test (x86_64)" "wine_java|java.exe -cp"
  for measure in wall cpu; do
    declare -n values=$measure
    printf '%-5s ratio wyr.exe / java.exe %s (target <= 1.00)\n' "$measure" \
      "$(divide "$(median <<<"${values[wine_wyr]}")" "$(median <<<"${values[wine_java]}")")"
    unset -n values
  done
fi
# wyr-pack copies the jars' entries without holding them: its peak resident memory stays within
# 64 MiB plus the jars' central directories however large they are. Measured on a generated jar
# of about 1 GiB of stored random entries, made in a folder of its own and removed afterwards.
echo "== wyr-pack peak memory"
pack_work=$(mktemp -d "${TMPDIR:-/tmp}/wyr-pack-bench.XXXXXX")
python3 - "$pack_work/large.jar" <<'PY'
import os, sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_STORED) as jar:
    for index in range(1024):
        jar.writestr("data/part%04d.bin" % index, os.urandom(1 << 20))
PY
# The central directory's size, from the end record.
directory=$(python3 -c '
import struct, sys
data = open(sys.argv[1], "rb"); data.seek(-22, 2)
print(struct.unpack("<4s4H2IH", data.read(22))[5])' "$pack_work/large.jar")
/usr/bin/time -f '%M' -o "$pack_work/rss" "$build/linux/wyr-pack" -o "$pack_work/large" \
  --launcher "$build/linux/wyr" --mainclass hello.Hello "$pack_work/large.jar" ||
  { echo "wyr-pack failed on the large jar"; rm -rf "$pack_work"; exit 1; }
peak_kib=$(tail -1 "$pack_work/rss")
jar_mib=$(($(stat -c %s "$pack_work/large.jar") >> 20))
rm -rf "$pack_work"
budget_kib=$((64 * 1024 + (directory + 1023) / 1024))
verdict=$([ "$peak_kib" -le "$budget_kib" ] && echo within || echo OVER)
printf 'jar %d MiB, central directory %d bytes: peak %d KiB, budget %d KiB (%s)\n' \
  "$jar_mib" "$directory" "$peak_kib" "$budget_kib" "$verdict"
