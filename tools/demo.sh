#!/usr/bin/env bash
# The demo: packages the examples for every target and runs them in the console and as services.
# SPDX-License-Identifier: Apache-2.0
set -eu
build=$(realpath "${1:-build}")
source_dir=$(realpath "$(dirname "$0")/..")
pack="$build/linux/wyr-pack"
demo="$build/demo"
mkdir -p "$demo"

# package output launcher jar main-class service-name display-name description
package() {
  "$pack" -o "$1" --launcher "$2" --mainclass "$4" \
    --service-name "$5" --display-name "$6" --description "$7" "$3"
  echo "== packaged $1"
}
for example in hello clock-service; do
  jar="$build/linux/examples/$example/$example.jar"
  case $example in
    hello) set -- hello.Hello wyr-hello "wyr hello demo" "The wyr example application, run as a service" ;;
    clock-service) set -- clock.ClockService wyr-clock "wyr clock service" "Writes the time to a log file every second" ;;
  esac
  package "$demo/$example" "$build/linux/wyr" "$jar" "$@"
  package "$demo/$example.exe" "$build/win64/wyr.exe" "$jar" "$@"
  package "$demo/${example}32.exe" "$build/win32/wyr.exe" "$jar" "$@"
done
"$pack" --inspect "$demo/hello"

# The launcher finds its runtime through JAVA_HOME (or JRE_HOME) on Linux: without one, the
# JDK the build used, else the one whose java is on the PATH.
if [ -z "${JAVA_HOME:-}" ]; then
  JAVA_HOME=$(sed -n 's/^WYR_JDK_HOME:[A-Z]*=//p' "$build/linux/CMakeCache.txt" 2>/dev/null || true)
  if [ ! -x "$JAVA_HOME/bin/java" ] && command -v java >/dev/null; then
    JAVA_HOME=$(dirname "$(dirname "$(readlink -f "$(command -v java)")")")
  fi
fi
export JAVA_HOME
echo "== JAVA_HOME=$JAVA_HOME"
echo "== $demo/hello /test first second"
status=0
"$demo/hello" /test first second || status=$?
echo "== exit status $status"

log="$demo/clock-service.log"
rm -f "$log"
echo "== $demo/clock-service /test 3"
"$demo/clock-service" /test 3
echo "== $log"
cat "$log"

# The clock as a service without systemd: a notify socket of our own, signals as the controls.
rm -f "$log" "$demo/notify" "$demo/notify.log"
listener="" service="" wineserver=""
cleanup() {
  [ -z "$service" ] || kill "$service" 2>/dev/null || true
  [ -z "$listener" ] || kill "$listener" 2>/dev/null || true
  rm -f "$demo/notify"
  [ -z "$wineserver" ] || "$wineserver" -k >/dev/null 2>&1 || true
}
trap cleanup EXIT
python3 "$source_dir/tests/integration/notify_listener.py" "$demo/notify" "$demo/notify.log" &
listener=$!
for _ in $(seq 50); do [ -S "$demo/notify" ] && break; sleep 0.1; done
echo "== NOTIFY_SOCKET=$demo/notify $demo/clock-service   (then SIGTSTP, SIGCONT, SIGTERM)"
NOTIFY_SOCKET="$demo/notify" "$demo/clock-service" > "$demo/clock-service.out" &
service=$!
for signal in TSTP CONT TERM; do
  sleep 2
  kill -"$signal" "$service"
done
# A service that does not stop is ended, so that the demo never leaves it behind.
for _ in $(seq 100); do kill -0 "$service" 2>/dev/null || break; sleep 0.1; done
kill -0 "$service" 2>/dev/null && { echo "== the service did not stop; killing it"; kill -KILL "$service"; }
status=0
wait "$service" || status=$?
service=""
sleep 0.2
# Running is reported twice at the start: when the service main begins, and again when the
# clock registers its handler, which changes the controls the service accepts.
echo "== notify datagrams (line breaks shown as |; the second is the handler's registration)"
cat "$demo/notify.log"
echo "== $log"
cat "$log"
echo "== exit status $status"

# The Windows x86_64 programs under wine64, in a wine prefix of the demo's own: hello.exe in the
# console and clock-service.exe as a service of Wine's service manager, both on the Windows JDK
# the install step fetched (tools/fetch-windows-jdk.sh). Copies of the two executables name it
# with the jvmdll line of their settings file. Only where that JDK is absent does the clock run
# on the tests' runtime double, a scripted stand-in that plays the clock's part through the
# bridge and logs every call the launcher makes; the demo says so.
winpath() { local path=${1//\//\\}; printf 'Z:%s' "$path"; }
wine_demo() {
  local wine=${WYR_WINE:-/usr/lib/wine/wine64}
  if [ ! -x "$wine" ]; then
    echo "== no wine64 at $wine: the Windows runs are left out"
    return 0
  fi
  local folder="$demo/wine"
  local exe="$folder/clock-service.exe"
  local jdk="" jvm double=""
  export WINEPREFIX="$demo/wineprefix" WINEDEBUG=-all
  rm -rf "$folder"
  mkdir -p "$folder"
  cp "$demo/clock-service.exe" "$exe"
  cp "$demo/hello.exe" "$folder/hello.exe"
  if jdk=$(bash "$source_dir/tools/fetch-windows-jdk.sh" --path 2>/dev/null); then
    jvm="$(winpath "$jdk")\\bin\\server\\jvm.dll"
    echo "== Windows x86_64 under wine64 (WINEPREFIX=$WINEPREFIX), on the Windows JDK in $jdk"
  else
    double="$build/win64/tests/fixtures/jvm_double/plain/jvm.dll"
    if [ ! -f "$double" ]; then
      echo "== no Windows JDK (tools/fetch-windows-jdk.sh) and no runtime double at $double: the Windows runs are left out"
      return 0
    fi
    mkdir -p "$folder/runtime-double"
    cp "$double" "$folder/runtime-double/jvm.dll"
    jvm='runtime-double\jvm.dll'
    cat > "$folder/runtime-double/jvm-double.txt" <<'SCRIPT'
# The clock's part: main registers the clock as the handler of pause, continue and stop.
class com/plovatek/wyr/ServiceStatusManager
field isRunAsService Z
class clock/ClockService
main handler clock/ClockService wait 120
method canPause ()Z
method onPause ()Z
method onContinue ()Z
method onStop ()Z
SCRIPT
    echo "== Windows x86_64 under wine64 (WINEPREFIX=$WINEPREFIX)"
    echo "== NO WINDOWS JDK (tools/fetch-windows-jdk.sh fetches it): the clock runs on the RUNTIME DOUBLE, not Java,"
    echo "   and hello.exe, which only a real runtime can run, is left out"
  fi
  printf 'jvmdll %s\r\n' "$jvm" > "$folder/clock-service.cfg"
  printf 'jvmdll %s\r\n' "$jvm" > "$folder/hello.cfg"
  sed 's/^/   clock-service.cfg: /' "$folder/clock-service.cfg" | tr -d '\r'
  wineserver="$(dirname "$wine")/wineserver"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "== creating the wine prefix (once; this takes a while)"
    "$wine" wineboot -i >/dev/null 2>&1 || true
    "$wineserver" -w >/dev/null 2>&1 || true
  fi
  # Wine's services live as long as its wineserver: keep it up until the cleanup ends it.
  "$wineserver" -p >/dev/null 2>&1 || true
  local status
  if [ -n "$jdk" ]; then
    echo "== hello.exe /test first second"
    status=0
    "$wine" "$folder/hello.exe" /test first second > "$folder/output" 2>/dev/null || status=$?
    tr -d '\r' < "$folder/output"
    echo "== exit status $status"
  fi
  # Left behind by an interrupted demo: removed first.
  "$wine" "$exe" /stop >/dev/null 2>&1 || true
  "$wine" "$exe" /uninstall >/dev/null 2>&1 || true
  local command
  for command in /install /start /status /pause /continue /stop /status /uninstall; do
    echo "== clock-service.exe $command"
    status=0
    "$wine" "$exe" "$command" > "$folder/output" 2>/dev/null || status=$?
    tr -d '\r' < "$folder/output"
    [ "$status" -eq 0 ] || echo "   (exit status $status)"
    # Let the clock tick between the controls. Its handler of pause and continue is registered
    # before its first tick: on a busy machine the runtime takes longer than two seconds to get
    # there, and a pause asked for earlier is refused.
    if [ -n "$jdk" ] && [ "$command" = /start ]; then
      for _ in $(seq 300); do grep -q 'tick 1 ' "$folder/clock-service.log" 2>/dev/null && break; sleep 0.1; done
    fi
    [ -z "$jdk" ] || case $command in /start|/pause|/continue) sleep 2 ;; esac
  done
  if [ -n "$jdk" ]; then
    echo "== $folder/clock-service.log (written by the service)"
    tr -d '\r' < "$folder/clock-service.log" | sed 's/^/   /' || true
  else
    echo "== what the launcher asked of the runtime double (from its log of every JNI call)"
    grep -E '^(main|bridge|System.exit|Call[A-Za-z]*Method|SetStaticBooleanField)' \
      "$folder/runtime-double/jvm-double.log" | sed 's/^/   /' || true
  fi
  "$wineserver" -k >/dev/null 2>&1 || true
  wineserver=""
}
# The Linux part has run; whatever goes wrong under wine does not fail the demo.
wine_demo || echo "== the wine64 runs did not complete"
