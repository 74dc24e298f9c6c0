#!/usr/bin/env bash
# Texts beyond the ANSI code page under wine's English locale (code page 1252): messages in both
# languages, on a pipe and on a console, a service with a Chinese display name and description,
# and --ansi-code-page.
# SPDX-License-Identifier: Apache-2.0
. "$(dirname "$0")/pack_lib.sh"
cd "$scratch" || exit 1
export LC_ALL=C.UTF-8
unset JVM_DOUBLE_SCRIPT JVM_DOUBLE_LOG
double="$WYR_WIN64_DIR/tests/fixtures/jvm_double/plain/jvm.dll"
[ -f "$double" ] || { fail "no runtime double"; finish; }
"$(dirname "$WYR_WINE")/wineserver" -p >/dev/null 2>&1 || true

name="服务$$"
# Service names take ASCII alone, as every service manager does.
service="wyr-unicode-$$"
folder="$scratch/应用 王"
mkdir -p "$folder/rt"
cp "$double" "$folder/rt/jvm.dll"
# The service manager starts the launcher with an environment of its own: the script lies beside the double.
printf 'class com/plovatek/wyr/ServiceStatusManager;field isRunAsService Z;class app/Main;main wait' |
  tr ';' '\n' > "$folder/rt/jvm-double.txt"
echo "not a class" > readme.txt
zip -q app.jar readme.txt || fail "zip"
winfolder=$(winpath "$folder")
for variant in utf8 ansi; do
  flags=(); [ "$variant" = ansi ] && flags=(--ansi-code-page)
  "$pack" -o "$folder/$variant.exe" --launcher "$WYR_WIN64_DIR/wyr.exe" "${flags[@]}" --mainclass app.Main \
    --jvmdll "$winfolder\\rt\\jvm.dll" --service-name "$service-$variant" --display-name "wyr $name $variant" \
    --description "描述 $name" app.jar ||
    fail "packing $variant"
done
expect_contains "the manifest asks for UTF-8" "code page: UTF-8" "$("$pack" --inspect "$folder/utf8.exe")"
expect_contains "--ansi-code-page leaves it out" "code page: the system's ANSI code page" \
  "$("$pack" --inspect "$folder/ansi.exe")"
# Blanked in place: the same size, still well-formed, every other element kept.
python3 - "$pe_resources" "$folder/utf8.exe" "$folder/ansi.exe" <<'PY' || fail "the manifest of --ansi-code-page"
import subprocess, sys, xml.etree.ElementTree as tree
def manifest(path):
    return subprocess.run([sys.executable, sys.argv[1], path, "manifest"], capture_output=True, check=True).stdout
utf8, ansi = manifest(sys.argv[2]), manifest(sys.argv[3])
def names(text):
    return [element.tag for element in tree.fromstring(text).iter()]
code_page = "{http://schemas.microsoft.com/SMI/2019/WindowsSettings}activeCodePage"
assert len(utf8) == len(ansi), (len(utf8), len(ansi))
assert names(ansi) == [name for name in names(utf8) if name != code_page], names(ansi)
assert code_page in names(utf8)
PY

# message ID LANGUAGE NAME: the text of the string table's source with the service name filled in.
message() {
  local text
  text=$(awk -F'\t' -v id="$1" -v language="$2" '$1 == id && $3 == language { print $4 }' \
    "$WYR_SOURCE_DIR/resources/messages.tsv")
  printf '%s' "${text//%s/$3}"
}
# run LOCALE EXE ARGS...: the launcher's output through a pipe (out) and its exit status (status).
run() {
  local locale=$1 exe=$2; shift 2
  # Through env: the shell itself would warn about a locale the host lacks.
  out=$(env LC_ALL="$locale" "$WYR_WINE" "$exe" "$@" 2>/dev/null | strip_cr; exit "${PIPESTATUS[0]}")
  status=$?
}
# on_console EXE ARGS...: the launcher's output on a terminal, where wine gives it a console.
on_console() {
  python3 - "$WYR_WINE" "$@" <<'PY' | strip_cr | sed 's/\x1b\[[0-9?;]*[a-zA-Z]//g'
import os, pty, select, sys
pid, fd = pty.fork()
if pid == 0:
    os.execv(sys.argv[1], sys.argv[1:])
out = b""
while select.select([fd], [], [], 60)[0]:
    try:
        data = os.read(fd, 4096)
    except OSError:
        break
    if not data:
        break
    out += data
os.waitpid(pid, 0)
sys.stdout.buffer.write(out)
PY
}

# Wine takes C.UTF-8 for English with code page 1252. It turns Unix paths into Windows ones by
# the host's charset, and zh_CN.UTF-8 is not installed here: a copy in a plain folder runs the
# Chinese case, naming the same service.
mkdir plain
cp "$folder/utf8.exe" plain/utf8.exe
# Messages in both languages carry the name intact, with the UTF-8 code page or without it.
# locale | executable | message language | name as written
while IFS='|' read -r locale exe language shown; do
  run "$locale" "$exe" /status
  expect_eq "$locale $exe: not installed" "$(message 284 "$language" "$shown")" "$out"
  expect_eq "$locale $exe: status" 1 "$status"
done <<CASES
C.UTF-8|$folder/utf8.exe|1033|$service-utf8
zh_CN.UTF-8|plain/utf8.exe|2052|$service-utf8
C.UTF-8|$folder/ansi.exe|1033|$service-ansi
CASES
# A console decodes by its own code page (437 here), whatever the process's ANSI one is.
expect_eq "console: the name intact" "$(message 284 1033 "$service-utf8")" "$(on_console "$folder/utf8.exe" /status)"
# A console wraps long lines: the checks below join them again.
# The search's explanation on standard error, naming a path in the same folder.
"$pack" -o "$folder/trace.exe" --launcher "$WYR_WIN64_DIR/wyr.exe" --mainclass app.Main --jre-order c \
  --jvmdll "$winfolder\\rt\\缺少.dll" app.jar || fail "packing trace.exe"
expect_contains "WYR_DEBUG on a console" "$winfolder\\rt\\缺少.dll: not found" \
  "$(WYR_DEBUG=1 on_console "$folder/trace.exe" /test | tr -d '\n')"
# wyr-pack.exe's own output on a console, and on a pipe: the texts it read from the package, and
# an error naming a file, on standard output and standard error.
# stream | file inspected in the folder | expected text
while IFS='|' read -r stream file expected; do
  args=(--inspect "$winfolder\\$file")
  expect_contains "wyr-pack.exe $stream on a console" "$expected" \
    "$(on_console "$WYR_WIN64_DIR/wyr-pack.exe" "${args[@]}" | tr -d '\n')"
  if [ "$stream" = output ]; then
    shown=$(env LC_ALL=C.UTF-8 "$WYR_WINE" "$WYR_WIN64_DIR/wyr-pack.exe" "${args[@]}" 2>/dev/null | strip_cr)
  else
    shown=$(env LC_ALL=C.UTF-8 "$WYR_WINE" "$WYR_WIN64_DIR/wyr-pack.exe" "${args[@]}" 2>&1 >/dev/null | strip_cr)
  fi
  expect_contains "wyr-pack.exe $stream on a pipe" "$expected" "$shown"
done <<CASES
output|utf8.exe|display name: wyr $name utf8
error|缺少$$.exe|缺少$$.exe
CASES

# The service: registered under its own name, started, stopped, removed.
# shellcheck disable=SC2317 # the EXIT trap runs it
cleanup() { wine_run plain/utf8.exe /stop >/dev/null; wine_run plain/utf8.exe /uninstall >/dev/null; rm -rf "$scratch"; }
trap cleanup EXIT
run C.UTF-8 "$folder/utf8.exe" /install
# Wine's manager refuses the flag that counts non-crash failures; /install says so on a line of its own.
expect_eq "install" "$(message 273 1033 "$service-utf8")" "$(head -1 <<<"$out")"
wine_run reg query "HKLM\\System\\CurrentControlSet\\Services\\$service-utf8" /v ImagePath >/dev/null ||
  fail "no service key named $service-utf8"
# The texts it was registered with, as the registry holds them (exported in UTF-16).
wine_run regedit /E "$(winpath "$scratch/service.reg")" \
  "HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\$service-utf8" >/dev/null
registered=$(iconv -f UTF-16 -t UTF-8 "$scratch/service.reg" | strip_cr)
expect_contains "display name" "\"DisplayName\"=\"wyr $name utf8\"" "$registered"
expect_contains "description" "\"Description\"=\"描述 $name\"" "$registered"
run C.UTF-8 "$folder/utf8.exe" /start
case $out in
  "$(message 277 1033 "$service-utf8")" | "$(message 280 1033 "$service-utf8")") ;;
  *) fail "start: $out" ;;
esac
# await_state WHAT ID: asks /status until it answers message ID, for at most 20 seconds.
await_state() {
  local expected
  expected=$(message "$2" 1033 "$service-utf8")
  for _ in $(seq 40); do
    run C.UTF-8 "$folder/utf8.exe" /status
    [ "$out" = "$expected" ] && break
    sleep 0.5
  done
  expect_eq "$1" "$expected" "$out"
}
await_state running 277
run C.UTF-8 "$folder/utf8.exe" /stop
await_state stopped 279
run zh_CN.UTF-8 plain/utf8.exe /uninstall
expect_eq "uninstall, in Chinese" "$(message 275 2052 "$service-utf8")" "$out"
finish
