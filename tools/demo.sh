#!/usr/bin/env bash
# The demo: packages the examples for every target and runs them in the console and as services.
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

# The clock as a Windows service of Wine's service manager, in a wine prefix of the demo's own.
# No Windows Java runtime exists here: the jvm.dll is the tests' runtime double, a scripted
# stand-in that plays the clock's part through the bridge and logs every call the launcher
# makes. The settings file beside a copy of clock-service.exe names it with its jvmdll line.
wine_service_demo() {
  local wine=${WYR_WINE:-/usr/lib/wine/wine64}
  local double="$build/win64/tests/fixtures/jvm_double/plain/jvm.dll"
  if [ ! -x "$wine" ] || [ ! -f "$double" ]; then
    echo "== no wine64 at $wine or no runtime double at $double: the Windows service run is left out"
    return 0
  fi
  local folder="$demo/wine"
  local exe="$folder/clock-service.exe"
  export WINEPREFIX="$demo/wineprefix" WINEDEBUG=-all
  rm -rf "$folder"
  mkdir -p "$folder/runtime-double"
  cp "$demo/clock-service.exe" "$exe"
  cp "$double" "$folder/runtime-double/jvm.dll"
  printf 'jvmdll runtime-double\\jvm.dll\r\n' > "$folder/clock-service.cfg"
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
  echo "== Windows x86_64: $exe as a service under wine64 (WINEPREFIX=$WINEPREFIX)"
  echo "== its runtime is the RUNTIME DOUBLE, not Java (no Windows Java runtime exists here):"
  sed 's/^/   /' "$folder/clock-service.cfg" | tr -d '\r'
  wineserver="$(dirname "$wine")/wineserver"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "== creating the wine prefix (once; this takes a while)"
    "$wine" wineboot -i >/dev/null 2>&1 || true
    "$wineserver" -w >/dev/null 2>&1 || true
  fi
  # Wine's services live as long as its wineserver: keep it up until the cleanup ends it.
  "$wineserver" -p >/dev/null 2>&1 || true
  # Left behind by an interrupted demo: removed first.
  "$wine" "$exe" /stop >/dev/null 2>&1 || true
  "$wine" "$exe" /uninstall >/dev/null 2>&1 || true
  local command status
  for command in /install /start /status /pause /continue /stop /status /uninstall; do
    echo "== clock-service.exe $command"
    status=0
    "$wine" "$exe" "$command" > "$folder/output" 2>/dev/null || status=$?
    tr -d '\r' < "$folder/output"
    [ "$status" -eq 0 ] || echo "   (exit status $status)"
  done
  echo "== what the launcher asked of the runtime double (from its log of every JNI call)"
  grep -E '^(main|bridge|System.exit|Call[A-Za-z]*Method|SetStaticBooleanField)' \
    "$folder/runtime-double/jvm-double.log" | sed 's/^/   /' || true
  "$wineserver" -k >/dev/null 2>&1 || true
  wineserver=""
}
# The Linux part has run; whatever goes wrong under wine does not fail the demo.
wine_service_demo || echo "== the wine64 service run did not complete"
