#!/usr/bin/env bash
# The start-up cache of the Windows launcher on a Windows JDK under wine: made, used, replaced, and in service mode.
# SPDX-License-Identifier: Apache-2.0
source "$(dirname "$0")/lib.sh"
# The Windows JDK's feature version is the argument (17 when there is none).
require_windows_jdk "${1:-17}"
export LC_ALL=C.UTF-8
unset CLASSPATH CLASS_PATH JAVA_HOME JRE_HOME JAVA_TOOL_OPTIONS _JAVA_OPTIONS
"$(dirname "$WYR_WINE")/wineserver" -p >/dev/null 2>&1 || true
jvm=$(winpath "$windows_jdk/bin/server/jvm.dll")

# Wine gives its processes the prefix's own profile folders, whatever the environment says.
cache=$(wine_cache_folder)
[ -n "$cache" ] || { fail "no local application data folder in the prefix"; finish; }

mkdir -p "$scratch/src" "$scratch/classes" "$scratch/app"
cat > "$scratch/src/Talk.java" <<'EOF'
public class Talk {
    public static void main(String[] args) throws Exception {
        java.util.List<String> words = java.util.stream.Stream.of(args).map(String::toUpperCase)
            .collect(java.util.stream.Collectors.toList());
        System.out.println("out " + words + " " + java.util.regex.Pattern.matches("a+b", "aab"));
        System.err.println("err " + String.format("%05d", words.size()));
        if (args.length == 1 && args[0].equals("exit"))
            System.exit(3);
        if (args.length == 1 && args[0].startsWith("report="))
            java.nio.file.Files.write(java.nio.file.Paths.get(args[0].substring(7)), System.getenv("LOCALAPPDATA").getBytes());
    }
}
EOF
"$WYR_JDK_HOME/bin/javac" --release 11 -d "$scratch/classes" "$scratch/src/Talk.java" || fail "javac"
"$WYR_JDK_HOME/bin/jar" cf "$scratch/talk.jar" -C "$scratch/classes" . || fail "jar"
app="$scratch/app/talk.exe"
suffix=$$
pack() { local out=$1; shift; "$WYR_LINUX_DIR/wyr-pack" -o "$out" --launcher "$WYR_WIN64_DIR/wyr.exe" \
  --mainclass Talk --jvmdll "$jvm" "$@" "$scratch/talk.jar" >/dev/null || fail "packing $out"; }
run() {
  local out status
  out=$("$WYR_WINE" "$1" /test one two 2>"$scratch/stderr" | strip_cr; exit "${PIPESTATUS[0]}")
  status=$?
  wait_for_cache_helpers "$cache"
  printf '%s|%s|%s' "$status" "$out" "$(strip_cr <"$scratch/stderr")"
}
# The archives of the programs of this script only: other tests share the prefix.
ours=()
archive_of() { listing "$cache" 2>/dev/null | grep -F -f <(printf '%s\n' "$@"); }
family() { (cd "$cache" 2>/dev/null && ls -A) | sort >"$scratch/before"; }
new_files() { comm -13 "$scratch/before" <((cd "$cache" 2>/dev/null && ls -A) | sort); }
# shellcheck disable=SC2317 # the EXIT trap runs it
cleanup() {
  [ -n "${service:-}" ] && { wine_run "$service" /stop; wine_run "$service" /uninstall; } >/dev/null 2>&1
  settle_wine_helpers
  # A run that made no archive adds an empty name, which must not stand for every file.
  for name in "${ours[@]}"; do [ -z "$name" ] || rm -f "$cache/$name"*; done
  rm -rf "$scratch"
}
trap cleanup EXIT

pack "$scratch/app/plain.exe" --no-startup-cache
pack "$app"
expected=$(run "$scratch/app/plain.exe")
expect_eq "reference run" "0|out [ONE, TWO] true|err 00002" "$expected"

# --- made on the first run, used on the second, replaced on repackaging ----------------------------
family
expect_eq "first run output" "$expected" "$(run "$app")"
made=$(new_files)
ours+=("${made:0:16}")
case $made in *.jsa) ;; *) fail "no archive after the first run: '$made'" ;; esac
expect_eq "second run output" "$expected" "$(run "$app")"
printf 'option -Xlog:class+load=info\r\n' >"$scratch/app/talk.cfg"
expect_contains "second run maps the archive, the program's classes too" "Talk source: shared objects file" \
  "$(wine_run "$app" /test | strip_cr)"
rm "$scratch/app/talk.cfg"
sleep 1
pack "$app" --property repackaged=1
expect_eq "repackaged: output" "$expected" "$(run "$app")"
expect_eq "repackaged: one new archive instead of the old" "1" "$(archive_of "${made:0:16}" | wc -l)"
[ "$(archive_of "${made:0:16}")" != "$made" ] || fail "repackaging kept the archive $made"

# --- a program in a folder named with a space and a letter beyond ASCII: its helper is started by
# that name, and builds all the same ---------------------------------------------------------------
spaced="$scratch/app dir é"
mkdir -p "$spaced"
cp "$app" "$spaced/talk.exe"
family
expect_eq "spaced folder: output" "$expected" "$(run "$spaced/talk.exe")"
spaced_archive=$(new_files)
ours+=("${spaced_archive:0:16}")
case $spaced_archive in *.jsa) ;; *) fail "spaced folder: no archive but '$spaced_archive'" ;; esac

# --- the program ends the process through System.exit: the archive is made all the same -----------
pack "$scratch/app/exiting.exe"
family
wine_run "$scratch/app/exiting.exe" /test exit >/dev/null
expect_eq "System.exit: status" 3 $?
wait_for_cache_helpers "$cache"
exiting=$(new_files)
ours+=("${exiting:0:16}")
case $exiting in *.jsa) ;; *) fail "System.exit: no archive but '$exiting'" ;; esac

# --- a damaged archive is passed over and replaced ------------------------------------------------
name=$(archive_of "${made:0:16}")
chmod u+w "$cache/$name" && truncate -s 100000 "$cache/$name"
expect_eq "truncated: output" "$expected" "$(run "$app")"
expect_eq "truncated: replaced" "1" "$(archive_of "${made:0:16}" | wc -l)"
[ "$(stat -c %s "$cache/$name")" -gt 100000 ] || fail "the truncated archive was not replaced"

# --- a new version put in place with the old one's size and write time runs as itself ------------
mkdir -p "$scratch/loud"
sed 's/"out "/"OUT "/' "$scratch/src/Talk.java" >"$scratch/loud/Talk.java"
"$WYR_JDK_HOME/bin/javac" --release 11 -d "$scratch/loud_classes" "$scratch/loud/Talk.java" || fail "javac"
for variant in classes loud_classes; do
  "$WYR_JDK_HOME/bin/jar" --create --no-compress --date=2020-01-01T00:00:00Z --file "$scratch/$variant.jar" \
    -C "$scratch/$variant" . || fail "jar"
  "$WYR_LINUX_DIR/wyr-pack" -o "$scratch/$variant.exe" --launcher "$WYR_WIN64_DIR/wyr.exe" --mainclass Talk \
    --jvmdll "$jvm" "$scratch/$variant.jar" >/dev/null || fail "packing $variant"
  touch -d '2021-01-01 00:00:00' "$scratch/$variant.exe"
done
expect_eq "same-size versions" "$(stat -c %s "$scratch/classes.exe")" "$(stat -c %s "$scratch/loud_classes.exe")"
installed_exe="$scratch/app/installed.exe"
cp -p "$scratch/classes.exe" "$installed_exe"
family
run "$installed_exe" >/dev/null
replaced=$(new_files)
ours+=("${replaced:0:16}")
expect_eq "old version, archive used" "$expected" "$(run "$installed_exe")"
cp -p "$scratch/loud_classes.exe" "$installed_exe.new" && mv -f "$installed_exe.new" "$installed_exe"
expect_eq "same size and time: the new version runs" "${expected/out /OUT }" "$(run "$installed_exe")"

# --- a folder whose access list lets others write is not used (wine shows the Unix mode's "other"
# bits as an entry for Everyone) ------------------------------------------------------------------
for folder in "$cache" "$cache/.."; do
  rm -f "$cache/${replaced:0:16}"*
  chmod o+w "$folder"
  expect_eq "$folder writable by others: output" "${expected/out /OUT }" "$(run "$installed_exe")"
  chmod o-w "$folder"
  expect_eq "$folder writable by others: nothing written" "" "$(archive_of "${replaced:0:16}")"
done
expect_eq "closed again: used" "${expected/out /OUT }" "$(run "$installed_exe")"
expect_eq "closed again: archive" "1" "$(archive_of "${replaced:0:16}" | wc -l)"

# --- service mode: the archive lands in the service account's profile -----------------------------
service="$scratch/app/service.exe"
pack "$service" --service-name "wyrcache$suffix" --display-name "wyr cache test $suffix"
wine_run "$service" /install >/dev/null
family
# The service reports the profile folder of its own environment, which the service manager gave it.
report="$scratch/service-profile.txt"
wine_run "$service" /start "report=$(winpath "$report")" >/dev/null
for ((waited = 0; waited < 600; waited++)); do
  [ -s "$report" ] && new_files | grep -qE '\.(request|jsa)$' && break
  sleep 0.1
done
# The service runs on: its helper builds once its class list has stopped growing.
wait_for_cache_helpers "$cache"
service_profile=$(cat "$report" 2>/dev/null)
[ -n "$service_profile" ] || fail "the service did not run"
service_cache=$(wine_run winepath -u "$service_profile\\wyr\\startup-cache" | strip_cr)
service_archive=$(new_files | grep '\.jsa$')
ours+=("${service_archive:0:16}")
expect_eq "service archive in the service's profile" "1" "$(listing "$service_cache" 2>/dev/null | grep -cxF "$service_archive")"
finish
