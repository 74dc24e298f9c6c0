#!/usr/bin/env bash
# Runs as root against files another local account put in place (argument 1: a runtime's home): a
# planted runtime library, class path entry or settings file is not taken, nor a runtime beside the
# executable that account may change, the start-up cache does not hang from that account's folders,
# a folder swapped beneath a run changes nothing, and /install writes no unit where that account
# could reach it and warns when an account other than the service's own may change what the service
# runs.
# SPDX-License-Identifier: Apache-2.0
source "$(dirname "$0")/lib.sh"
runtime_home=$1
jvm="$runtime_home/lib/server/libjvm.so"
export LC_ALL=C.UTF-8
unset CLASSPATH CLASS_PATH JAVA_HOME JRE_HOME JAVA_TOOL_OPTIONS _JAVA_OPTIONS WYR_DEBUG
pack="$WYR_LINUX_DIR/wyr-pack"
fixtures="$WYR_SOURCE_DIR/tests/fixtures/planted"
if [ "$(id -u)" != 0 ]; then
  echo "$test_name: skipped: it needs root, to run as one account against files of another"
  exit 77
fi
allow_archive_writes_under_sanitizers

# The other account, made for this test and removed at its end.
other="wyrplant$$"
useradd --no-create-home --shell /usr/sbin/nologin "$other" || fail "useradd $other"
trap 'userdel "$other" 2>/dev/null; rm -rf "$scratch"' EXIT
as_other() { runuser -u "$other" -- "$@"; }
# The other account must reach its own folders below the scratch folder.
chmod 755 "$scratch"
home="$scratch/home"
mkdir -p "$home" && chown "$other" "$home"

cc -shared -fPIC -o "$scratch/libplanted.so" "$fixtures/planted_library.c" || fail "cc planted_library.c"
cc -shared -fPIC -o "$scratch/pause_at_open.so" "$fixtures/pause_at_open.c" -ldl || fail "cc pause_at_open.c"
export WYR_PLANTED_MARK="$scratch/mark"
: >"$WYR_PLANTED_MARK" && chmod 666 "$WYR_PLANTED_MARK"
# plant AS FOLDER...: the planted library at each FOLDER/lib/server/libjvm.so and a java program in
# FOLDER/bin, made through AS (as_other, or command for root).
plant() {
  local as=$1 folder
  shift
  for folder; do
    $as mkdir -p "$folder/lib/server" "$folder/bin"
    $as cp "$scratch/libplanted.so" "$folder/lib/server/libjvm.so"
    $as sh -c "printf '#!/bin/sh\n' >'$folder/bin/java' && chmod 755 '$folder/bin/java'"
  done
}
# marked: what the planted library said since the last call, and the mark emptied.
marked() { cat "$WYR_PLANTED_MARK"; : >"$WYR_PLANTED_MARK"; }

mkdir -p "$scratch/src/plant" "$scratch/classes" "$scratch/planted_classes"
cat >"$scratch/src/plant/Hello.java" <<'EOF'
package plant;
public class Hello { public static void main(String[] args) { System.out.println("hello"); } }
EOF
cat >"$scratch/src/plant/Planted.java" <<'EOF'
package plant;
public class Planted { public static void main(String[] args) { System.out.println("planted class ran"); } }
EOF
"$WYR_JDK_HOME/bin/javac" --release 11 -d "$scratch/classes" "$scratch/src/plant/Hello.java" || fail "javac"
"$WYR_JDK_HOME/bin/javac" --release 11 -d "$scratch/planted_classes" "$scratch/src/plant/Planted.java" || fail "javac"
"$WYR_JDK_HOME/bin/jar" cf "$scratch/hello.jar" -C "$scratch/classes" . || fail "jar"
"$WYR_JDK_HOME/bin/jar" cf "$scratch/planted.jar" -C "$scratch/planted_classes" . || fail "jar"
mkdir -p "$scratch/app"
# pack NAME [flags...]: NAME in the program folder, root's, closed to others.
pack() { local name=$1; shift; "$pack" -o "$scratch/app/$name" --launcher "$WYR_LINUX_DIR/wyr" --no-startup-cache \
  "$@" "$scratch/hello.jar" >/dev/null || fail "packing $name"; }

# --- relative jvmdll and classpath entries, and the PATH's runtimes, from a folder not root's ----
# The start folder is the other account's: what it holds is passed over, with the trace's reason.
# Root's own folder next to it shows that each would have been taken.
mkdir -p "$scratch/root_start"
plant as_other "$home/start/jre" "$home/pathjre"
plant command "$scratch/root_start/jre" "$scratch/root_pathjre"
for start in "$home/start" "$scratch/root_start"; do
  as='command'
  [ "$start" = "$home/start" ] && as=as_other
  $as mkdir -p "$start/lib" && $as cp "$scratch/planted.jar" "$start/lib/planted.jar"
done
pack relative_jvm --mainclass plant.Hello --jvmdll jre/lib/server/libjvm.so
pack relative_jar --mainclass plant.Planted --jvmdll "$jvm" --classpath lib/planted.jar
pack path_jvm --mainclass plant.Hello --jre-order p
while IFS='|' read -r what exe start path root_status; do
  for owner in other root; do
    folder="$home/$start" search_path="$home/$path"
    [ $owner = root ] && folder="$scratch/root_$start" search_path="$scratch/root_$path"
    out=$(cd "$folder" && PATH="$search_path:/usr/bin:/bin" WYR_DEBUG=1 "$scratch/app/$exe" /test 2>&1)
    status=$?
    if [ $owner = other ]; then
      expect_eq "$what, the other account's: not taken" "" "$(marked)$(grep 'planted class ran' <<<"$out")"
      expect_contains "$what, the other account's: traced" "passed over" "$out"
      expect_contains "$what, the other account's: why" "another account owns it" "$out"
    else
      expect_eq "$what, root's own: taken" "$root_status" "$status $(marked)$(grep 'planted class ran' <<<"$out")"
    fi
  done
done <<CASES
relative jvmdll|relative_jvm|start||2 loaded with euid=0
relative classpath entry|relative_jar|start||0 planted class ran
PATH candidate|path_jvm|start|pathjre/bin|2 loaded with euid=0
CASES

# --- the settings file beside a root executable in a folder others share --------------------------
# In a sticky folder anyone may add a settings file; only root's own, closed to writers, is read.
shared="$scratch/shared"
mkdir -p "$shared" && chmod 1777 "$shared"
pack beside --mainclass plant.Hello --jvmdll "$jvm"
cp "$scratch/app/beside" "$shared/app"
while IFS='|' read -r what folder_mode owner file_mode expected verdict; do
  rm -f "$shared/app.cfg"
  chmod "$folder_mode" "$shared"
  printf 'jvmdll %s\r\n' "$scratch/libplanted.so" >"$scratch/planted.cfg"
  if [ "$owner" = other ]; then as_other cp "$scratch/planted.cfg" "$shared/app.cfg"; else cp "$scratch/planted.cfg" "$shared/app.cfg"; fi
  chmod "$file_mode" "$shared/app.cfg"
  out=$(WYR_DEBUG=1 "$shared/app" /test 2>&1)
  expect_eq "settings file, $what: what ran" "$expected" "$(marked)$(grep -x hello <<<"$out")"
  expect_contains "settings file, $what: traced" "wyr: settings $shared/app.cfg: $verdict" "$out"
done <<CASES
the other account's, in a sticky folder|1777|other|644|hello|ignored: another account owns it
root's, others may write it|1777|root|666|hello|ignored: another account may write it
root's, in a folder others may write|777|root|644|hello|ignored: another account may write it
root's, closed to writers, in a sticky folder|1777|root|644|loaded with euid=0|read
CASES
chmod 755 "$shared"

# --- the start-up cache below the other account's home ---------------------------------------------
# Root run with that account's home or cache folder (sudo -E, a service with such a home): no cache
# made there, and the trace says so.
"$pack" -o "$scratch/app/cached" --launcher "$WYR_LINUX_DIR/wyr" --mainclass plant.Hello --jvmdll "$jvm" \
  "$scratch/hello.jar" >/dev/null || fail "packing cached"
for variable in XDG_CACHE_HOME HOME; do
  if [ $variable = HOME ]; then
    out=$(env -u XDG_CACHE_HOME HOME="$home" WYR_DEBUG=1 "$scratch/app/cached" /test 2>&1)
  else
    out=$(XDG_CACHE_HOME="$home/.cache" WYR_DEBUG=1 "$scratch/app/cached" /test 2>&1)
  fi
  expect_contains "cache below the other account's home ($variable): the program runs" "hello" "$out"
  expect_contains "cache below the other account's home ($variable): traced" "wyr: cache folder: left out" "$out"
  expect_eq "cache below the other account's home ($variable): nothing made there" "" "$(listing "$home" | grep -v -e start -e pathjre)"
done

# --- a folder swapped above the cache while the runtime opens its class list ------------------------
# The run is held just as its runtime opens the class list by name; the cache's folder is then
# renamed away and a link put in its place, leading to a folder whose class list is a link to a
# root-only file. The runtime writes where the run opened its folder, never through the links.
secret="$scratch/secret"
echo "root's own" >"$secret" && chmod 600 "$secret"
export XDG_CACHE_HOME="$scratch/cache"
rm -f "$scratch/seen" "$scratch/go"
ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}verify_asan_link_order=0" LD_PRELOAD="$scratch/pause_at_open.so" \
  WYR_PAUSE_SUFFIX=.classes WYR_PAUSE_SEEN="$scratch/seen" WYR_PAUSE_GO="$scratch/go" \
  "$scratch/app/cached" /test >"$scratch/swap_out" 2>&1 &
run_pid=$!
for _ in $(seq 600); do [ -e "$scratch/seen" ] && break; sleep 0.1; done
if [ -e "$scratch/seen" ]; then
  list_name=$(basename "$(cat "$scratch/seen")")
  mv "$XDG_CACHE_HOME/wyr" "$XDG_CACHE_HOME/wyr.moved"
  mkdir -p "$scratch/decoy/startup-cache"
  ln -s "$secret" "$scratch/decoy/startup-cache/$list_name"
  ln -s "$scratch/decoy" "$XDG_CACHE_HOME/wyr"
else
  fail "the run never opened its class list"
fi
touch "$scratch/go"
wait "$run_pid"
expect_eq "swap: the program's output" "hello" "$(cat "$scratch/swap_out")"
expect_eq "swap: the root-only file stays as it was" "root's own" "$(cat "$secret")"
wait_for_cache_helpers "$XDG_CACHE_HOME/wyr.moved/startup-cache"
expect_contains "swap: the archive was made from the list in the folder the run opened" ".jsa" \
  "$(ls "$XDG_CACHE_HOME/wyr.moved/startup-cache")"
unset XDG_CACHE_HOME

# --- /install: a unit folder others could write, and a wants folder that is a link ------------------
pack service --mainclass plant.Hello --jvmdll "$jvm" --service-name "wyrplant$$"
unit="wyrplant$$.service"
units="$scratch/units"
install() { WYR_SYSTEMD_DIR="$units" "$scratch/app/service" /install "$@"; }
while IFS='|' read -r what setup; do
  rm -rf "$units" "$scratch/elsewhere"
  mkdir -p "$units" "$scratch/elsewhere"
  eval "$setup"
  out=$(install auto)
  status=$?
  expect_eq "$what: refused" "1" "$status"
  expect_eq "$what: no unit" "" "$(listing "$units" | grep -v multi-user.target.wants)$(listing "$scratch/elsewhere")"
done <<'CASES'
unit folder others may write|chmod 777 "$units"
unit folder others may write, sticky|chmod 1777 "$units"
unit folder the other account's|chown "$other" "$units"
a folder above others may write|mkdir -p "$units/deeper" && chmod 777 "$units" && units="$units/deeper"
wants folder a link|ln -s "$scratch/elsewhere" "$units/multi-user.target.wants"
CASES
units="$scratch/units"
expect_contains "unit folder others may write: said" "another account may change the service manager's unit folder" \
  "$(rm -rf "$units" && mkdir -p "$units" && chmod 777 "$units" && install)"

# Installed where only root may write; a warning when an account other than root and the one the
# service runs as (User=, the /install word after the start word) may change what it runs,
# whoever installs it. The other account may install too, into a unit folder of its own.
while IFS='|' read -r what account installer warned setup; do
  rm -rf "$units" "$scratch/app/service.cfg"
  mkdir -p "$units"
  chmod 755 "$scratch/app"
  chown root "$scratch/app/service"
  eval "$setup"
  # shellcheck disable=SC2086 # no account word for the default account
  if [ "$installer" = other ]; then
    chown "$other" "$units"
    out=$(as_other env WYR_SYSTEMD_DIR="$units" "$scratch/app/service" /install demand $account)
  else
    out=$(install demand $account)
  fi
  expect_eq "$what: installed" "0" "$?"
  expect_eq "$what: the unit" "$unit" "$(ls "$units")"
  case $warned in
    no) expect_not_contains "$what: no warning" "another account may change" "$out" ;;
    *) expect_contains "$what: warned" "runs what another account may change" "$out" ;;
  esac
  WYR_SYSTEMD_DIR="$units" "$scratch/app/service" /uninstall >/dev/null
done <<CASES
closed to others||root|no|:
the executable's folder others may write||root|yes|chmod 777 "\$scratch/app"
the settings file the other account's||root|yes|touch "\$scratch/app/service.cfg"; chown "\$other" "\$scratch/app/service.cfg"
the executable the service account's own|$other|root|no|chown "\$other" "\$scratch/app/service"
closed to others, run as the other account|$other|root|no|:
the executable the other account's, run as root|LocalSystem|root|yes|chown "\$other" "\$scratch/app/service"
the executable the other account's, run as a user of each run|virtual|root|yes|chown "\$other" "\$scratch/app/service"
the executable the other account's, run as nobody|nobody|root|yes|chown "\$other" "\$scratch/app/service"
the other account installs its executable to run as root||other|yes|chown "\$other" "\$scratch/app/service"
CASES
chmod 755 "$scratch/app"
chown root "$scratch/app/service"

# --- the runtime beside the executable -----------------------------------------------------------
# An application folder of root's whose runtime/ holds the planted library: loaded (status 2, it
# has no JNI_CreateJavaVM) only while no other account may change a folder from the executable's
# down to it, or the library; else refused with the entry and its owner or mode named, and
# /install warns of it. Folders above the executable's do not count.
bundled="$scratch/bundled"
# what | set-up | exit status and mark | the entry the message names | its owner or mode
other_uid=$(id -u "$other")
while IFS='|' read -r what setup expected entry detail; do
  rm -rf "$bundled" "$home/linked"
  chmod 755 "$scratch"
  mkdir -p "$bundled" && chmod 755 "$bundled"
  plant command "$bundled/runtime"
  "$pack" -o "$bundled/app" --launcher "$WYR_LINUX_DIR/wyr" --no-startup-cache --mainclass plant.Hello \
    --jvmdll runtime/lib/server/libjvm.so --service-name "wyrbundled$$" "$scratch/hello.jar" >/dev/null ||
    fail "packing bundled"
  eval "$setup"
  out=$(cd / && "$bundled/app" /test 2>&1)
  status=$?
  expect_eq "bundled runtime, $what: what ran" "$expected" "$status $(marked)"
  rm -rf "$units" && mkdir -p "$units"
  warning=$(WYR_SYSTEMD_DIR="$units" "$bundled/app" /install)
  WYR_SYSTEMD_DIR="$units" "$bundled/app" /uninstall >/dev/null
  if [ -z "$entry" ]; then
    expect_not_contains "bundled runtime, $what: no warning at /install" "will not load its Java runtime" "$warning"
    continue
  fi
  library="$bundled/runtime/lib/server/libjvm.so"
  expect_eq "bundled runtime, $what: the message" \
    "The Java runtime '$library' is not loaded: another account may change '$entry' ($detail)." "$out"
  expect_contains "bundled runtime, $what: /install warns" \
    "Service 'wyrbundled$$' will not load its Java runtime '$library': another account may change '$entry' ($detail)." \
    "$warning"
done <<CASES
closed to others||2 loaded with euid=0||
the folders above open to others|chmod 777 "$scratch"|2 loaded with euid=0||
the server folder the other account's|chown "$other" "$bundled/runtime/lib/server"|11 |$bundled/runtime/lib/server|owner $other, uid $other_uid
the library the other account's|chown "$other" "$bundled/runtime/lib/server/libjvm.so"|11 |$bundled/runtime/lib/server/libjvm.so|owner $other, uid $other_uid
lib open to others|chmod 777 "$bundled/runtime/lib"|11 |$bundled/runtime/lib|mode 0777
the executable's folder open to others, sticky|chmod 1777 "$bundled"|11 |$bundled|mode 1777
CASES
chmod 755 "$scratch"

# A runtime/ that links to a folder of the other account's is held to that folder's chain.
rm -rf "$bundled/runtime" "$home/linked"
plant as_other "$home/linked"
ln -s "$home/linked" "$bundled/runtime"
out=$(cd / && "$bundled/app" /test 2>&1)
expect_eq "bundled runtime linked to the other account's folder: refused" "11 " "$? $(marked)"
expect_contains "bundled runtime linked to the other account's folder: said" \
  "The Java runtime '$bundled/runtime/lib/server/libjvm.so' is not loaded" "$out"
finish
