#!/usr/bin/env bash
# Service files joined from hostile jars: memory, output and work stay bounded by what the jars hold.
# SPDX-License-Identifier: Apache-2.0
. "$(dirname "$0")/pack_lib.sh"
cd "$scratch" || exit 1
export LC_ALL=C.UTF-8

# service_jars JAR... : each argument is JAR=NAMES:PROVIDERS:FIRST:COPIES, a jar whose NAMES
# service files (s.S0 ...) each hold PROVIDERS lines p.P<FIRST> ... of 60 bytes and more, the
# whole written COPIES times; with no PROVIDERS, one line of 1 MiB. One compressed copy serves
# every entry, so that thousands of entries of 1 MiB cost little to make, as an attacker's would.
service_jars() {
  python3 - "$@" <<'PY'
import struct, sys, zlib
for argument in sys.argv[1:]:
    path, shape = argument.split("=")
    names, providers, first, copies = (int(part) for part in shape.split(":"))
    lines = "".join("p.P%d%s\n" % (first + index, "x" * 52) for index in range(providers))
    text = (lines * copies).encode() if providers else b"y" * ((1 << 20) - 1) + b"\n"
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    packed = packer.compress(text) + packer.flush()
    crc = zlib.crc32(text)
    central = b""
    with open(path, "wb") as jar:
        for index in range(names):
            name = b"META-INF/services/s.S%d" % index
            offset = jar.tell()
            jar.write(struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 8, 0, 0x21, crc, len(packed), len(text),
                                  len(name), 0) + name + packed)
            central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, 8, 0, 0x21, crc, len(packed),
                                   len(text), len(name), 0, 0, 0, 0, 0, offset) + name
        start = jar.tell()
        jar.write(central + struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, names, names, len(central), start, 0))
PY
}

# 2,000 service files of 1 MiB in each of two jars of a few megabytes: joined whole they would
# take gigabytes of memory and output. wyr-pack refuses them before it unpacks any, within a
# memory bound far below that (not under the sanitizers, which reserve terabytes of addresses).
service_jars bomb1.jar=2000:0:0:1 bomb2.jar=2000:0:0:1
(
  [ "${WYR_SANITIZED:-0}" = 1 ] || ulimit -v 600000
  "$pack" -o bomb --mainclass X bomb1.jar bomb2.jar 2>err
)
expect_eq "service files beyond the joining limit: status and message" "1 wyr-pack: the service files that stand in more than one JAR unpack to 4194304000 bytes, more than the 16777216 bytes that are joined; the largest is META-INF/services/s.S0 of 'bomb1.jar' (1048576 bytes)" "$? $(cat err)"
[ -e bomb ] && fail "service files beyond the joining limit: something was written"

# Two providers' files of one name that, joined, pass what one service file may hold.
service_jars wide1.jar=1:9000:0:1 wide2.jar=1:9000:9000:1
"$pack" -o wide --mainclass X wide1.jar wide2.jar 2>err
expect_eq "a joined service file beyond 1 MiB: status and message" "1 wyr-pack: the service file META-INF/services/s.S0 joined from 2 JARs comes to more than 1048576 bytes, the most a service file may hold" "$? $(cat err)"
[ -e wide ] && fail "a joined service file beyond 1 MiB: something was written"

# Within the limits: six names, each in two jars whose files repeat every line, the second jar's
# overlapping the first's but for 100 providers of its own. Each name joins to every provider
# once, and the package holds less than the jars that went into it.
service_jars fit1.jar=6:7000:0:2 fit2.jar=6:7000:100:2
"$pack" -o fit --mainclass X --no-startup-cache fit1.jar fit2.jar 2>err
expect_eq "joined within the limits: status" "0 " "$? $(cat err)"
inspect=$("$pack" --inspect fit)
for index in 0 5; do
  providers=$(sed -n "s/^  META-INF\/services\/s.S$index: //p" <<<"$inspect" | tr -d ' ' | tr , '\n' | cut -c1-8)
  expect_eq "s.S$index: every provider once, in jar order" "7100 p.P0xxxx p.P6999x p.P7000x p.P7099x 7100" \
    "$(wc -l <<<"$providers") $(sed -n '1p;7000p;7001p;7100p' <<<"$providers" | paste -sd ' ') $(sort -u <<<"$providers" | wc -l)"
done
launcher=$(stat -c %s "$WYR_LINUX_DIR/wyr")
package=$(stat -c %s fit)
inputs=$(($(stat -c %s fit1.jar) + $(stat -c %s fit2.jar)))
[ $((package - launcher)) -lt "$inputs" ] ||
  fail "joined service files: the archive takes $((package - launcher)) bytes, the jars $inputs"
finish
