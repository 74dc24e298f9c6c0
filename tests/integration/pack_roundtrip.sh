#!/usr/bin/env bash
# Packaging and inspecting on Linux: merged archive, settings text, bridge, service texts.
# SPDX-License-Identifier: Apache-2.0
. "$(dirname "$0")/pack_lib.sh"
cd "$scratch" || exit 1

make_jar first.jar Hi "hello from first" Hi
make_jar second.jar Hi "hello from second" Other
make_jar third.jar Extra "extra"
printf 'option -Dfrom.file=1\r\nproperty from.file=2' > app.cfg

"$pack" -o app --settings app.cfg --mainclass Hi --option -Xmx64m --property "a.b=c d" \
  --classpath 'lib/x.jar;lib/y.jar' --minjre 1.8 --jre-order ec --jvmdll '%JAVA_HOME%/lib/server/libjvm.so' \
  --log-folder '%ProgramData%\app logs' --log-size 512k --log-files 12 \
  --service-name "pack-roundtrip" --display-name "Pack round trip" --description "Packaged by the test" \
  --depends "one/two" first.jar second.jar third.jar 2> err
expect_eq "pack status" 0 $?
# Hi stands in two jars: the first jar's wins, and the packager says so.
expect_eq "pack names the duplicate" \
  "wyr-pack: 1 entry stands in more than one JAR; the first JAR's are kept, as on the class path: Hi.class" "$(cat err)"
[ -x app ] || fail "the package is not executable"
# The archive starts right after the launcher's image, which keeps its length.
stub_size=$(stat -c %s "$WYR_LINUX_DIR/wyr")
expect_eq "archive after the image" "PK" "$(tail -c +$((stub_size + 1)) app | head -c 2)"
expect_eq "image's ELF header kept" "$(head -c 64 "$WYR_LINUX_DIR/wyr" | od -An -tx1)" "$(head -c 64 app | od -An -tx1)"

inspect=$("$pack" --inspect app)
expected_settings="  option -Dfrom.file=1
  property from.file=2
  mainclass Hi
  option -Xmx64m
  property a.b=c d
  classpath lib/x.jar;lib/y.jar
  minjre 1.8
  jre_order ec
  jvmdll %JAVA_HOME%/lib/server/libjvm.so
  log_folder %ProgramData%\app logs
  log_size 512k
  log_files 12"
expect_contains "settings lines in order" "$expected_settings" "$inspect"
# The file's text, CR LF after its unterminated last line, then each flag's line with CR LF.
comment=$(python3 -c 'import zipfile,sys; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).comment)' app | od -An -c | tr -s ' \n' ' ')
expect_contains "file line break kept" '1 \r \n p r o p e r t y f r o m . f i l e = 2 \r \n m a i n' "$comment"
expect_contains "last line ends in CR LF" 'l o g _ f i l e s 1 2 \r \n' "$comment"

# First occurrence wins: Hi from first.jar, its manifest; Extra merged in; bridge added.
names=$(jar_names app)
expect_eq "Hi once" 1 "$(grep -c '^Hi.class$' <<<"$names")"
expect_eq "manifest once" 1 "$(grep -c '^META-INF/MANIFEST.MF$' <<<"$names")"
expect_contains "extra merged" "Extra.class" "$names"
for class in ServiceStatusManager ServiceStatusHandler; do
  expect_contains "bridge $class" "com/plovatek/wyr/$class.class" "$names"
done
expect_contains "entry count" "archive entries: $(wc -l <<<"$names")" "$inspect"
expect_contains "bridge present" "bridge classes: present" "$inspect"
expect_eq "first jar's manifest" "Main-Class: Hi" \
  "$(unzip -p app META-INF/MANIFEST.MF 2>/dev/null | tr -d '\r' | grep Main-Class)"

# The Java runtime reads the appended archive: the first jar's Hi, the third jar's Extra.
expect_eq "java -cp runs Hi" "hello from first a,b" "$("$WYR_JDK_HOME/bin/java" -cp app Hi a b)"
expect_eq "java -cp runs Extra" "extra x" "$("$WYR_JDK_HOME/bin/java" -cp app Extra x)"
expect_eq "java -jar uses the first manifest" "hello from first" "$("$WYR_JDK_HOME/bin/java" -jar app | sed 's/ *$//')"

for language in 1033 2052; do
  expect_contains "texts $language" "service texts, language $language:
  service name: pack-roundtrip
  display name: Pack round trip
  description: Packaged by the test
  dependencies: one/two" "$inspect"
done
# The Linux launcher reads its table from its own file: the new name reaches /install. The
# unit goes to a folder of the test's own and is taken away again.
export WYR_SYSTEMD_DIR="$scratch/units"
mkdir "$WYR_SYSTEMD_DIR"
output=$(./app /install 2>&1)
expect_eq "/install status" 0 $?
expect_eq "/install with the new name" "Service 'pack-roundtrip' installed successfully." "$output"
[ -f "$WYR_SYSTEMD_DIR/pack-roundtrip.service" ] || fail "no unit file under the new name"
expect_eq "/uninstall with the new name" "Service 'pack-roundtrip' uninstalled successfully." "$(./app /uninstall 2>&1)"
expect_eq "nothing left in the unit folder" "" "$(ls -A "$WYR_SYSTEMD_DIR")"

# Texts not given keep the launcher's; --no-bridge leaves the bridge out; an archive that
# already holds the bridge is not given a second copy.
"$pack" -o plain --no-bridge --display-name "Only display" first.jar
inspect=$("$pack" --inspect plain)
expect_contains "no bridge" "bridge classes: absent" "$inspect"
expect_contains "name kept" "service name: wyr
  display name: Only display" "$inspect"
"$pack" -o again app
expect_eq "bridge once" 1 "$(jar_names again | grep -c ServiceStatusManager)"
expect_eq "repacked entries" "$(jar_names app)" "$(jar_names again)"

# The manifest is the first one met, and only the jar it comes from keeps its signature files,
# which would not match another manifest.
python3 - <<'PY'
import zipfile
with zipfile.ZipFile("signed.jar", "w") as z:
    z.writestr("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\nMain-Class: Signed\r\n")
    for name in ("META-INF/APP.SF", "META-INF/APP.RSA", "META-INF/SIG-APP", "META-INF/notes.txt"):
        z.writestr(name, "x")
with zipfile.ZipFile("bare.jar", "w") as z:
    z.writestr("bare.txt", "no manifest here")
    z.writestr("META-INF/BARE.SF", "x")
PY
# jars | Main-Class of the kept manifest | signed.jar's signature files kept
while IFS='|' read -r jars main signatures; do
  # shellcheck disable=SC2086
  "$pack" -o merged --mainclass Hi $jars
  names=$(jar_names merged)
  expect_eq "$jars: manifest" "Main-Class: $main" \
    "$(unzip -p merged META-INF/MANIFEST.MF 2>/dev/null | tr -d '\r' | grep Main-Class)"
  expect_eq "$jars: one manifest" 1 "$(grep -c '^META-INF/MANIFEST.MF$' <<<"$names")"
  for name in APP.SF APP.RSA SIG-APP; do
    expect_eq "$jars: $name kept" "$signatures" "$(grep -qx "META-INF/$name" <<<"$names" && echo yes || echo no)"
  done
  expect_contains "$jars: plain META-INF file kept" "META-INF/notes.txt" "$names"
  expect_not_contains "$jars: manifest-less jar's signature dropped" "META-INF/BARE.SF" "$names"
done <<'CASES'
first.jar signed.jar|Hi|no
signed.jar first.jar|Signed|yes
bare.jar signed.jar first.jar|Signed|yes
bare.jar first.jar signed.jar|Hi|no
CASES

# Chinese texts travel through UTF-16 and back; a service name takes only what every service
# manager takes, so a Chinese one is refused.
LC_ALL=C.UTF-8 "$pack" -o chinese --display-name 服务 --description "中文说明" first.jar
inspect=$(LC_ALL=C.UTF-8 "$pack" --inspect chinese)
expect_contains "chinese display name" "display name: 服务" "$inspect"
expect_contains "chinese description" "description: 中文说明" "$inspect"
output=$(LC_ALL=C.UTF-8 "$pack" -o chinese-name --service-name 服务 first.jar 2>&1)
expect_eq "chinese service name: status" 1 $?
expect_contains "chinese service name: message" "the service name '服务' holds characters other than" "$output"
expect_eq "chinese service name: no output" "no" "$([ -e chinese-name ] && echo yes || echo no)"

# ZIP64 records whose values fit 32 bits are read and their entries copied as they are: zip's
# streamed output (ZIP64 end record, local extra field; with a pipe also a ZIP64 data
# descriptor), Python's forced ZIP64 local headers, and a central directory whose sizes and
# offsets all stand in ZIP64 extra fields, packaged after another jar so that its offset moves.
echo streamed | zip -q - - > streamed.zip
echo piped | zip -q - - | cat > piped.zip
python3 - <<'PY'
import io, struct, zipfile
class Pipe(io.RawIOBase):
    def __init__(self): self.data = bytearray()
    def writable(self): return True
    def write(self, b): self.data += b; return len(b)
pipe = Pipe()
with zipfile.ZipFile(pipe, "w", zipfile.ZIP_DEFLATED) as z:
    with z.open("python-stream.txt", "w", force_zip64=True) as f: f.write(b"python stream")
open("python-stream.zip", "wb").write(pipe.data)
with zipfile.ZipFile("python-seek.zip", "w") as z:
    with z.open("python-seek.txt", "w", force_zip64=True) as f: f.write(b"python seek")

data = open("third.jar", "rb").read()
end = data.rfind(b"PK\x05\x06")
count, size, offset = struct.unpack_from("<HII", data, end + 10)
central, at = bytearray(), offset
for _ in range(count):
    fields = list(struct.unpack_from("<4s6H3I5H2I", data, at))
    name_size, extra_size, comment_size = fields[10], fields[11], fields[12]
    body = data[at + 46:at + 46 + name_size + extra_size + comment_size]
    wide = struct.pack("<HHQQQ", 1, 24, fields[9], fields[8], fields[16])
    fields[8] = fields[9] = fields[16] = 0xFFFFFFFF
    fields[11] = extra_size + len(wide)
    name, rest = body[:name_size + extra_size], body[name_size + extra_size:]
    central += struct.pack("<4s6H3I5H2I", *fields) + name + wide + rest
    at += 46 + name_size + extra_size + comment_size
record = offset + len(central)
central += struct.pack("<4sQ2H2I4Q", b"PK\x06\x06", 44, 45, 45, 0, 0, count, count, len(central) - 0, offset)
central += struct.pack("<4sIQI", b"PK\x06\x07", 0, record, 1)
central += struct.pack("<4s4H2IH", b"PK\x05\x06", 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0)
open("wide-central.jar", "wb").write(data[:offset] + central)
PY
# jars | entry | its text (a class file's first four bytes)
while IFS='|' read -r jars entry text; do
  # shellcheck disable=SC2086
  "$pack" -o wide --no-bridge --mainclass Hi $jars 2> err
  expect_eq "$jars: pack status" "0 " "$? $(cat err)"
  # The entry's local records, descriptor included, stand in the package byte for byte.
  expect_eq "$jars: copied entry" "$text" "$(python3 -c '
import sys, zipfile
package, source, name = sys.argv[1], sys.argv[2], sys.argv[3]
z = zipfile.ZipFile(package)
assert z.testzip() is None
data = open(source, "rb").read()
offsets = {info.filename: info.header_offset for info in zipfile.ZipFile(source).infolist()}
start = offsets[name]
end = min([at for at in offsets.values() if at > start] + [data.find(b"PK\x01\x02", start)])
run = data[start:end]
assert run in open(package, "rb").read(), "local records changed"
content = z.read(name)
sys.stdout.write(content[:4].hex() if name.endswith(".class") else content.decode().strip())' wide "${jars##* }" "$entry")"
done <<'CASES'
streamed.zip|-|streamed
piped.zip|-|piped
first.jar python-stream.zip|python-stream.txt|python stream
first.jar python-seek.zip|python-seek.txt|python seek
first.jar wide-central.jar|Extra.class|cafebabe
CASES
expect_eq "java reads the moved ZIP64 entries" "extra z" "$("$WYR_JDK_HOME/bin/java" -cp wide Extra z)"

# The launcher takes the last end-record signature near the end of the file for the record.
# 0x4B50 entries and a central directory of 0x....0605 bytes spell one inside the record's own
# fields; the packager adds an empty folder entry so that the record stands alone.
python3 - <<'PY'
import zipfile
names = ["e%05d" % index for index in range(0x4B50)]
padding = (0x0605 - sum(46 + len(name) for name in names)) % 0x10000
with zipfile.ZipFile("spelling.jar", "w") as z:
    for index, name in enumerate(names):
        info = zipfile.ZipInfo(name)
        info.comment = b"c" * padding if index == 0 else b""
        z.writestr(info, b"")
data = open("spelling.jar", "rb").read()
assert data[-22 + 10:-22 + 14] == b"PK\x05\x06", "the fixture does not spell the signature"
PY
"$pack" -o spelling --no-bridge --no-startup-cache --mainclass Spelling spelling.jar
expect_eq "settings found as the launcher looks for them" "mainclass Spelling" "$(python3 -c '
import sys
data = open(sys.argv[1], "rb").read()
at = data.rfind(b"PK\x05\x06", max(0, len(data) - 2070), len(data) - 18)
sys.stdout.write(data[at + 22:].decode().strip())' spelling)"
expect_eq "padding entry added" "$((0x4B50 + 1)) META-INF/wyr-padding-1/" "$(python3 -c '
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
print(len(z.infolist()), z.infolist()[-1].filename)' spelling)"

# Texts at their full room fit; the launcher still finds all of them.
long_name=$(printf 'n%.0s' $(seq 255))
long_description=$(printf 'd%.0s' $(seq 1024))
"$pack" -o full --service-name "$long_name" --display-name "$(printf 'p%.0s' $(seq 256))" \
  --description "$long_description" --depends "$(printf 'x%.0s' $(seq 512))" first.jar
expect_contains "full name" "service name: $long_name" "$("$pack" --inspect full)"
# The launcher reads the whole 255-byte name, but no unit file can carry it: with ".service"
# it passes the file system's 255-byte limit on a name, so the install reports a failure.
output=$(./full /install 2>&1)
expect_eq "full name /install status" 1 $?
expect_eq "full name via /install" "Service '$long_name' install failed." "$output"
expect_eq "no unit for the full name" "" "$(ls -A "$WYR_SYSTEMD_DIR")"

# A settings text of exactly 2048 bytes is still embedded (2048 = "option " + 2025 + CR LF, then
# "mainclass Hi" + CR LF from first.jar's Main-Class).
"$pack" -o limit --no-startup-cache --option "$(printf 'o%.0s' $(seq 2025))" first.jar
expect_contains "2048-byte settings text" "settings text: 2048 bytes" "$("$pack" --inspect limit)"

# A settings file of exactly 2048 bytes whose last line has no line break is embedded as it
# stands: with no flag line to follow, it needs no line break of its own.
{ printf 'option -Dpad='; printf 'y%.0s' $(seq 2021); printf '\r\nmainclass Hi'; } > full.cfg
"$pack" -o fullcfg --settings full.cfg first.jar 2> err
expect_eq "2048-byte settings file: status" "0 " "$? $(cat err)"
expect_contains "2048-byte settings file embedded" "settings text: 2048 bytes" "$("$pack" --inspect fullcfg)"

# A settings file that an editor saved with a UTF-8 byte order mark: the mark is no part of its
# first line, and does not count against the 2048 bytes.
{ printf '\xEF\xBB\xBFmainclass Hi\r\noption -Dpad='; printf 'y%.0s' $(seq 2019); printf '\r\n'; } > bom.cfg
"$pack" -o bomcfg --settings bom.cfg first.jar 2> err
expect_eq "settings file with a byte order mark: status" "0 " "$? $(cat err)"
expect_contains "the byte order mark left out" "settings text: 2048 bytes
  mainclass Hi
" "$("$pack" --inspect bomcfg)"

# An output name at the file system's limit of 255 bytes: the temporary file beside it must
# not need a longer one.
name_max=$(getconf NAME_MAX .)
long_output=$(printf 'l%.0s' $(seq $((name_max - 4)))).bin
"$pack" -o "$long_output" first.jar 2> err
expect_eq "output name of $name_max bytes: status" "0 " "$? $(cat err)"
expect_eq "output name of $name_max bytes runs" "hello from first q" "$("$WYR_JDK_HOME/bin/java" -cp "$long_output" Hi q)"

# Entries are copied in pieces of 1 MiB: one that spans several pieces, with others around it,
# comes out whole (every entry's CRC checks out).
python3 - <<'PY'
import os, zipfile
with zipfile.ZipFile("pieces.jar", "w") as jar:
    jar.writestr("before.txt", "before")
    jar.writestr("large.bin", os.urandom((7 << 19) + 3))
    jar.writestr("after.txt", "after", zipfile.ZIP_DEFLATED)
PY
"$pack" -o pieces --no-bridge first.jar pieces.jar
expect_eq "entries copied whole" "None $(python3 -c 'import zipfile; print(zipfile.ZipFile("pieces.jar").read("large.bin").hex()[:64])')" \
  "$(python3 -c 'import zipfile; z = zipfile.ZipFile("pieces"); print(z.testzip(), z.read("large.bin").hex()[:64])')"

# Versions as users write them: a feature number alone, or three numbers; p is a search letter.
"$pack" -o major --minjre 11 first.jar
expect_contains "minjre 11" "  minjre 11" "$("$pack" --inspect major)"
"$pack" -o major --minjre 21.0.2 --jre-order pe first.jar
expect_contains "minjre 21.0.2" "  minjre 21.0.2" "$("$pack" --inspect major)"
expect_contains "jre_order pe" "  jre_order pe" "$("$pack" --inspect major)"

expect_contains "help" "wyr-pack --inspect FILE" "$("$pack" --help)"
expect_contains "version" "wyr-pack " "$("$pack" --version)"
finish
