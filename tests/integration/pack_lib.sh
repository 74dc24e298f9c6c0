# Shared by the packager's tests: small jars built on the spot, and the tool's location.
# shellcheck shell=bash
# SPDX-License-Identifier: Apache-2.0
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
# shellcheck disable=SC2034 # for the scripts that source this one
pack="$WYR_LINUX_DIR/wyr-pack"
pe_resources="$WYR_SOURCE_DIR/tests/integration/pe_resources.py"

# enter_pack_mode MODE [JDK]: for the scripts run as "checks", "run JDK" or "wine": sets mode and jdk
# (the build's JDK unless named), skips a wine run without the Windows JDK, and works in the scratch
# folder with no Java variables of the caller's.
enter_pack_mode() {
  mode=$1
  # shellcheck disable=SC2034 # for the scripts that call this one
  jdk=${2:-$WYR_JDK_HOME}
  [ "$mode" = wine ] && require_windows_jdk 17
  cd "$scratch" || exit 1
  export LC_ALL=C.UTF-8
  unset CLASSPATH CLASS_PATH JAVA_HOME JRE_HOME
}

# make_jar JAR CLASS GREETING [MAIN-CLASS]: a jar with one class printing GREETING and its arguments;
# its manifest's Main-Class is MAIN-CLASS, by default CLASS, none when MAIN-CLASS is "-".
make_jar() {
  local jar=$1 class=$2 greeting=$3 main=${4:-$2}
  [ "$main" = - ] && main=
  local work
  work=$(mktemp -d "$scratch/jar.XXXXXX")
  cat > "$work/$class.java" <<JAVA
public class $class {
    public static void main(String[] args) {
        System.out.println("$greeting " + String.join(",", args));
    }
}
JAVA
  "$WYR_JDK_HOME/bin/javac" -d "$work/classes" "$work/$class.java" || fail "javac $class"
  if [ -n "$main" ]; then
    "$WYR_JDK_HOME/bin/jar" --create --file "$jar" --main-class "$main" -C "$work/classes" . || fail "jar $jar"
  else
    "$WYR_JDK_HOME/bin/jar" --create --file "$jar" -C "$work/classes" . || fail "jar $jar"
  fi
}

# The packaged file's entry names, one per line, as the JDK's own jar tool lists them.
jar_names() { "$WYR_JDK_HOME/bin/jar" --list --file "$1"; }

# pe_service_texts FILE LANGUAGE: the first four entries of the service block of a PE file.
pe_service_texts() { python3 "$pe_resources" "$1" 6 17 "$2" | head -4; }

# make_sparse_jar JAR MIB: a jar of one stored entry of MIB mebibytes of zeros, sparse so that
# making it costs no disk; packaging it keeps the packager writing for a while.
make_sparse_jar() {
  python3 - "$1" "$2" <<'PY'
import struct, sys, zlib
size, name = int(sys.argv[2]) << 20, b"zeros.bin"
crc, chunk = 0, bytes(1 << 20)
for _ in range(size >> 20):
    crc = zlib.crc32(chunk, crc)
with open(sys.argv[1], "wb") as jar:
    jar.write(struct.pack("<IHHHHHIIIHH", 0x04034B50, 10, 0, 0, 0, 0x21, crc, size, size, len(name), 0) + name)
    jar.seek(size, 1)
    central = jar.tell()
    jar.write(struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 10, 0, 0, 0, 0x21, crc, size, size, len(name),
                          0, 0, 0, 0, 0, 0) + name)
    jar.write(struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, 46 + len(name), central, 0))
PY
}

# interrupt_while_writing SIGNAL OUT ERRORS COMMAND...: runs the packager in the background, its
# standard error to the file ERRORS, sends SIGNAL as soon as its temporary file appears in the
# current folder; its exit status lands in interrupted_status. A run that ends before it is caught writing (a
# busy machine) is tried again.
interrupt_while_writing() {
  local signal=$1 out=$2 errors=$3 pid
  shift 3
  set -m # background jobs then take SIGINT, which a script's background jobs otherwise ignore
  for _ in 1 2 3; do
    "$@" 2>"$errors" &
    pid=$!
    until compgen -G '.wyr-pack-*' >/dev/null || ! kill -0 "$pid" 2>/dev/null; do :; done
    # No SIGSTOP around the signal: with job control on, wait would report the stop (147) and
    # leave the packager running.
    kill "-$signal" "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    interrupted_status=$?
    { [ "$interrupted_status" -eq 0 ] && [ -f "$out" ] && rm "$out"; } || break
  done
  set +m
}
