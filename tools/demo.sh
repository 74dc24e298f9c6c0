#!/usr/bin/env bash
# The demo: packages examples/hello and examples/clock-service for Linux, Windows x86_64 and
# Windows i686, runs hello in the console, then the clock under /test and as a notify service.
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

# The launcher finds its runtime through JAVA_HOME (or JRE_HOME) on Linux.
export JAVA_HOME=${JAVA_HOME:-/usr/lib/jvm/java-17-openjdk-amd64}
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
listener="" service=""
cleanup() {
  [ -z "$service" ] || kill "$service" 2>/dev/null || true
  [ -z "$listener" ] || kill "$listener" 2>/dev/null || true
  rm -f "$demo/notify"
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
echo "== notify datagrams (line breaks shown as |)"
cat "$demo/notify.log"
echo "== $log"
cat "$log"
echo "== exit status $status"
