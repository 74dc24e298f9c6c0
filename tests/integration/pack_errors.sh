#!/usr/bin/env bash
# Every way packaging fails: its exit status, a one-line message naming the cause, nothing at OUT.
# SPDX-License-Identifier: Apache-2.0
. "$(dirname "$0")/pack_lib.sh"
mkdir "$scratch/work" && cd "$scratch/work" || exit 1

make_jar good.jar Hi "hi" Hi
echo "just text, no archive" > text.jar
head -c $(( $(stat -c %s good.jar) / 2 )) good.jar > truncated.jar
# Central directories that do not add up: a wrong entry count, a wrong directory offset.
python3 - <<'PY'
data = bytearray(open("good.jar", "rb").read())
end = data.rfind(b"PK\x05\x06")
count = bytearray(data); count[end + 8] += 1; count[end + 10] += 1
open("count.jar", "wb").write(count)
offset = bytearray(data); offset[end + 16] = (offset[end + 16] + 7) % 256
open("offset.jar", "wb").write(offset)
PY
mkdir folder
printf 'mainclass A\r\n\0option -Xhidden\r\n' > nul.cfg
printf 'option PK\005\006\r\n' > signature.cfg
printf 'option %.0s-Xss1m\r\n' $(seq 200) > long.cfg
printf 'option -Xmx1g\r\n  MinJre 1.8\r\n' > minjre.cfg
printf 'LOG_SIZE 2M\n' > log.cfg
printf 'restart no\n' > restart.cfg
printf 'mainclass A\r\n' > main.cfg
printf 'workdir /srv/app\n' > workdir.cfg
{ printf 'option -Dpad='; printf 'y%.0s' $(seq 1985); printf '\r\n'; } > short.cfg
# More entries than a plain end record can count, so the jar has ZIP64 end records.
python3 -c '
import zipfile
with zipfile.ZipFile("many.jar", "w") as z:
    for index in range(65536): z.writestr("e%d" % index, "")'
long_option=$(printf 'o%.0s' $(seq 2100))
# An icon whose one image claims more bytes than the file holds.
printf '\0\0\1\0\1\0\20\20\0\0\1\0\40\0\377\0\0\0\26\0\0\0' > cut.ico
"$pack" -o packaged good.jar

# status | message fragment | output | arguments...
cases=(
  "1|cannot read the JAR 'missing.jar': no such file|out|missing.jar"
  "1|the JAR 'text.jar' is not a ZIP archive|out|text.jar"
  "1|the JAR 'truncated.jar' is truncated|out|truncated.jar"
  "1|the JAR 'count.jar' has a central directory that does not add up|out|count.jar"
  "1|the JAR 'offset.jar' has a central directory that does not add up|out|offset.jar"
  "1|the embedded settings text is 2123 bytes; the launcher reads at most 2048|out|--no-startup-cache|--option|$long_option|good.jar"
  "1|cannot write 'nowhere/out'|nowhere/out|good.jar"
  "1|cannot write 'folder'|folder|good.jar"
  "1|'good.jar' is also the JAR 'good.jar'|good.jar|good.jar"
  "1|'./good.jar' is also the JAR 'good.jar'|./good.jar|good.jar"
  "1|is also the launcher|$WYR_LINUX_DIR/wyr|good.jar"
  "1|'/bin/true' is not a wyr launcher|out|--launcher|/bin/true|good.jar"
  "1|'good.jar' is not a wyr launcher|out|--launcher|good.jar|good.jar"
  "1|already carries an application archive|out|--launcher|packaged|good.jar"
  "1|cannot read the settings file 'none.cfg'|out|--settings|none.cfg|good.jar"
  "1|the settings file 'nul.cfg' holds a NUL byte (at byte 13)|out|--settings|nul.cfg|good.jar"
  "1|the settings file 'signature.cfg' holds the ZIP end record signature|out|--settings|signature.cfg|good.jar"
  "1|the settings file 'long.cfg' is 3000 bytes; the launcher reads at most 2048|out|--settings|long.cfg|good.jar"
  "1|the embedded settings text is 2070 bytes; the launcher reads at most 2048 (2000 of them from the settings file 'short.cfg')|out|--no-startup-cache|--settings|short.cfg|--option|$(printf 'o%.0s' $(seq 47))|good.jar"
  "1|--minjre would have no effect: the settings file 'minjre.cfg' has a minjre line already|out|--settings|minjre.cfg|--minjre|11|good.jar"
  "1|the JAR 'many.jar': archives of more than 65535 entries (65536) are not supported|out|many.jar"
  "1|the service name is 256 bytes, more than 255|out|--service-name|$(printf 'n%.0s' $(seq 256))|good.jar"
  "1|the description is 1025 UTF-16 units long, more than its room of 1024|out|--description|$(printf 'd%.0s' $(seq 1025))|good.jar"
  "1|the dependencies is 513 UTF-16 units long|out|--depends|$(printf 'x%.0s' $(seq 513))|good.jar"
  "1|the service name 'a/b' holds characters other than ASCII letters, digits, '-', '_' and '.', or does not start with a letter or a digit|out|--service-name|a/b|good.jar"
  "1|the service name 'a:b' holds characters other than|out|--service-name|a:b|good.jar"
  "1|the service name 'a@b' holds characters other than|out|--service-name|a@b|good.jar"
  "1|the service name 'a b' holds characters other than|out|--service-name|a b|good.jar"
  "1|the service name '-a' holds characters other than|out|--service-name|-a|good.jar"
  "1|the service name '.a' holds characters other than|out|--service-name|.a|good.jar"
  "1|the service name '' holds characters other than|out|--service-name||good.jar"
  "2|--depends 'A//B' holds an empty service name|out|--depends|A//B|good.jar"
  "2|--depends '/A' holds an empty service name|out|--depends|/A|good.jar"
  "2|--depends 'A//' holds an empty service name|out|--depends|A//|good.jar"
  "1|the icon 'text.jar': it is not an icon file|out|--launcher|$WYR_WIN64_DIR/wyr.exe|--icon|text.jar|good.jar"
  "1|the icon 'cut.ico': its image 1 lies outside the file|out|--launcher|$WYR_WIN64_DIR/wyr.exe|--icon|cut.ico|good.jar"
  "1|the icon 'missing.ico': no such file|out|--launcher|$WYR_WIN64_DIR/wyr.exe|--icon|missing.ico|good.jar"
  "1|--icon and --version-info need a Windows launcher|out|--icon|cut.ico|good.jar"
  "1|--icon and --version-info need a Windows launcher|out|--version-info|ProductName=x|good.jar"
  "2|--version-info takes KEY=VALUE with a KEY of FileVersion|out|--version-info|Comments=x|good.jar"
  "2|--version-info takes KEY=VALUE|out|--version-info|ProductName|good.jar"
  "2|--version-info FileVersion takes one to four numbers|out|--version-info|FileVersion=1.2.3.4.5|good.jar"
  "2|--version-info ProductVersion takes one to four numbers of 0 to 65535 separated by dots, such as 1.2.3.4, not '1.65536'|out|--version-info|ProductVersion=1.65536|good.jar"
  "2|--version-info FileVersion takes one to four numbers|out|--version-info|FileVersion=1..2|good.jar"
  "2|--version-info ProductName given twice|out|--version-info|ProductName=a|--version-info|productname=b|good.jar"
  "2|--icon given twice|out|--icon|a.ico|--icon|b.ico|good.jar"
  "1|--ansi-code-page is for Windows launchers|out|--ansi-code-page|good.jar"
  "2|no output file|out|good.jar"
  "2|no JAR to package|out|"
  "2|unknown option --frobnicate|out|--frobnicate|good.jar"
  "2|unknown option --startup-cache|out|--startup-cache|auto|good.jar"
  "2|--property takes NAME=VALUE|out|--property|novalue|good.jar"
  "2|--env takes NAME=VALUE, not 'novalue'|out|--env|novalue|good.jar"
  "2|--env takes NAME=VALUE, not '=x'|out|--env|=x|good.jar"
  "2|--env takes NAME=VALUE, not ''|out|--env=|good.jar"
  "2|--minjre takes a version such as 8, 1.8, 11 or 21.0.2, not '1.x'|out|--minjre|1.x|good.jar"
  "2|--minjre takes a version|out|--minjre|8.|good.jar"
  "2|--minjre takes a version such as 8, 1.8, 11 or 21.0.2, not '1.8.0_392'|out|--minjre|1.8.0_392|good.jar"
  "2|--minjre takes a version such as 8, 1.8, 11 or 21.0.2, not '0'|out|--minjre|0|good.jar"
  "2|--mainclass given twice|out|--mainclass|A|--mainclass|B|good.jar"
  "1|both a main class and a main module are given|out|--mainclass|A|--main-module|app|good.jar"
  "1|both a main class and a main module are given|out|--settings|main.cfg|--main-module|app"
  "2|--main-module takes a module NAME or NAME/CLASS, such as app or app/org.example.Main, not ''|out|--main-module=|good.jar"
  "2|--main-module takes a module NAME or NAME/CLASS|out|--main-module|app/|good.jar"
  "2|--main-module takes a module NAME or NAME/CLASS|out|--main-module|/app.Main|good.jar"
  "2|--main-module takes a module NAME or NAME/CLASS|out|--main-module|app/a/Main|good.jar"
  "2|--main-module takes a module NAME or NAME/CLASS|out|--main-module|app /Main|good.jar"
  "2|--main-module given twice|out|--main-module|a|--main-module|b|good.jar"
  "2|no JAR to package|out|--module-path|mods"
  "2|--jre-order takes letters of c, s, i, e and p, such as ep, not 'csx'|out|--jre-order|csx|good.jar"
  "2|--jre-order takes letters|out|--jre-order||good.jar"
  "2|--stop-timeout takes whole seconds from 1 to 86400, not '0'|out|--stop-timeout|0|good.jar"
  "2|--stop-timeout takes whole seconds from 1 to 86400, not '86401'|out|--stop-timeout|86401|good.jar"
  "2|--stop-timeout takes whole seconds from 1 to 86400, not '1.5'|out|--stop-timeout|1.5|good.jar"
  "2|--restart takes no or on-failure, not 'always'|out|--restart|always|good.jar"
  "2|--service-hardening takes on or off, not 'yes'|out|--service-hardening|yes|good.jar"
  "2|--log-size takes a size from 1K to 1024G such as 10M or 512K, not '1023'|out|--log-size|1023|good.jar"
  "2|--log-size takes a size|out|--log-size|10 M|good.jar"
  "2|--log-files takes a number from 1 to 100, not '0'|out|--log-files|0|good.jar"
  "2|--log-folder needs a folder|out|--log-folder=|good.jar"
  "2|--workdir needs a folder|out|--workdir=|good.jar"
  "2|--service-account needs an account name|out|--service-account=|good.jar"
  "2|--workdir given twice|out|--workdir|a|--workdir|b|good.jar"
  "1|--workdir would have no effect: the settings file 'workdir.cfg' has a workdir line already|out|--settings|workdir.cfg|--workdir|/x|good.jar"
  "1|--log-size would have no effect: the settings file 'log.cfg' has a log_size line already|out|--settings|log.cfg|--log-size|1M|good.jar"
  "1|--restart would have no effect: the settings file 'restart.cfg' has a restart line already|out|--settings|restart.cfg|--restart|on-failure|good.jar"
  "2|--option value holds the ZIP end record signature|out|--option|-Da=PK$(printf '\005\006')|good.jar"
  "2|--inspect takes only the file to inspect|out|--inspect|packaged|good.jar"
  "2|--inspect takes only the file to inspect|out|--inspect|packaged|--gui"
  "2|--inspect takes only the file to inspect|out|--inspect|packaged|--ansi-code-page"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r -a fields <<<"$entry"
  status=${fields[0]} message=${fields[1]} output=${fields[2]}
  arguments=("${fields[@]:3}")
  [ "${#arguments[@]}" -eq 1 ] && [ -z "${arguments[0]}" ] && arguments=()
  # Usage cases without -o test the missing option itself.
  if [ "$message" = "no output file" ]; then command=("$pack" "${arguments[@]}"); else command=("$pack" -o "$output" "${arguments[@]}"); fi
  before=$(listing "$(dirname "$output")" 2>/dev/null)
  had_output=$([ -e "$output" ] && echo yes || echo no)
  "${command[@]}" > "$scratch/stdout" 2> "$scratch/stderr"
  actual=$?
  expect_eq "status for: $message" "$status" "$actual"
  expect_contains "message" "$message" "$(cat "$scratch/stderr")"
  expect_eq "one line for: $message" 1 "$(wc -l < "$scratch/stderr")"
  expect_eq "no output for: $message" "" "$(cat "$scratch/stdout")"
  if [ "$had_output" = no ]; then
    [ -e "$output" ] && fail "$message: something was left at $output"
  fi
  expect_eq "no leftovers for: $message" "$before" "$(listing "$(dirname "$output")" 2>/dev/null)"
done

# The launcher reads restart and service_hardening in any letter case, so wyr-pack takes their
# flags so too, and writes the value as given.
for entry in "--restart|NO|restart" "--restart|On-Failure|restart" "--service-hardening|OFF|service_hardening" \
  "--service-hardening|On|service_hardening"; do
  IFS='|' read -r flag value key <<<"$entry"
  rm -f cased
  status=0
  "$pack" -o cased "$flag" "$value" good.jar 2> "$scratch/stderr" || status=$?
  expect_eq "$flag $value: status ($(cat "$scratch/stderr"))" 0 "$status"
  expect_contains "$flag $value: its line" "  $key $value" "$("$pack" --inspect cased)"
done
rm -f cased

# A line break in a value would smuggle a line of its own into the settings text.
"$pack" -o out --option $'a\nmainclass Evil' good.jar 2> "$scratch/stderr"
expect_eq "line break status" 2 $?
expect_contains "line break message" "--option value holds a line break" "$(cat "$scratch/stderr")"
[ -e out ] && fail "line break: something was left at out"

# An existing file at OUT survives a failed run unchanged.
cp good.jar keep && sum=$(md5sum < keep)
"$pack" -o keep text.jar 2>/dev/null
expect_eq "failed run keeps an existing OUT" "$sum" "$(md5sum < keep)"

# A read-only file at OUT is refused and kept, whoever runs the packager (root included).
cp good.jar locked && chmod 0444 locked && sum=$(md5sum < locked) && before=$(listing)
"$pack" -o locked good.jar 2> "$scratch/stderr"
expect_eq "read-only OUT: status" 1 $?
expect_eq "read-only OUT: message" "wyr-pack: 'locked' exists and is read-only; remove it or make it writable first" \
  "$(cat "$scratch/stderr")"
expect_eq "read-only OUT kept" "$sum" "$(md5sum < locked)"
expect_eq "read-only OUT: no leftovers" "$before" "$(listing)"

# A request to end halfway through writing (Ctrl+C or Ctrl+\, a closed terminal or pipe, a
# termination) removes the temporary file, and nothing appears at OUT. No core file either.
ulimit -c 0
make_sparse_jar big.jar 512
for signal in TERM INT HUP QUIT PIPE; do
  before=$(listing)
  interrupt_while_writing "$signal" big.out "$scratch/stderr" "$pack" -o big.out --mainclass Big big.jar
  expect_eq "SIG$signal: ended by the signal" "$((128 + $(kill -l "$signal")))" "$interrupted_status"
  expect_eq "SIG$signal: nothing left" "$before" "$(listing)"
  expect_eq "SIG$signal: message" "wyr-pack: interrupted; big.out was not written" "$(cat "$scratch/stderr")"
done
rm -f big.jar

# Service texts the current character set cannot carry are refused rather than turned into
# '?': any byte past ASCII in the C locale, a byte that is not UTF-8 in a UTF-8 locale.
# locale | flag | text
while IFS='|' read -r locale flag text; do
  LC_ALL=$locale "$pack" -o out "$flag" "$text" good.jar 2> "$scratch/stderr"
  expect_eq "$locale $flag: status" 1 $?
  expect_contains "$locale $flag: message" "$flag '$text' holds characters that the current character set" \
    "$(cat "$scratch/stderr")"
  [ -e out ] && fail "$locale $flag: something was left at out"
done <<CASES
C|--display-name|Dienst für Grüße
C.UTF-8|--service-name|bad$(printf '\377')byte
C.UTF-8|--description|caf$(printf '\351')
CASES

# A package whose archive lost its last bytes is damaged, not a launcher without an archive.
head -c -5 packaged >'cut'
output=$("$pack" --inspect cut 2>&1)
expect_eq "inspect of a cut package: status" 1 $?
expect_contains "inspect of a cut package" "the archive of 'cut' is damaged" "$output"
output=$("$pack" --inspect "$WYR_LINUX_DIR/wyr" 2>&1)
expect_eq "inspect of the bare launcher: status" 0 $?
expect_contains "inspect of the bare launcher" "archive: none" "$output"

expect_eq "inspect of a missing file" 1 "$("$pack" --inspect missing 2>/dev/null; echo $?)"
expect_contains "inspect of a non-launcher" "not a wyr launcher" "$("$pack" --inspect good.jar 2>&1)"
finish
