#!/usr/bin/env bash
# Class-Path entries packaged as java -jar loads them: each entry form, hosts refused unprobed, the walk's limit.
# pack_class_path.sh checks: what wyr-pack packages and says for each form, against what java -jar loads.
# pack_class_path.sh run JDK: the packaged programs run on that Linux runtime as java -jar runs the jars.
# pack_class_path.sh wine: the same under wine, against the Windows JDK's java.exe.
# SPDX-License-Identifier: Apache-2.0
. "$(dirname "$0")/pack_lib.sh"
enter_pack_mode "$@"
# java -jar resolves a jar's Class-Path against its path with links resolved.
root=$(realpath "$scratch")

javac="$WYR_JDK_HOME/bin/javac"
jar="$WYR_JDK_HOME/bin/jar"
# library JAR CLASS: a jar holding an empty class CLASS.
library() {
  mkdir -p "src/$2" "$(dirname "$1")"
  echo "public class $2 { }" >"src/$2/$2.java"
  "$javac" -nowarn --release 8 -d "src/$2" "src/$2/$2.java" 2>/dev/null || fail "javac $2"
  "$jar" --create --file "$1" -C "src/$2" "$2.class" || fail "jar $1"
}
# The main class says which of the libraries' classes it can load.
mkdir -p src/probe
cat >src/probe/Probe.java <<'JAVA'
public class Probe {
    public static void main(String[] args) {
        StringBuilder loaded = new StringBuilder();
        for (String name : new String[] {"Near", "Spaced", "Secret", "Abs", "Decoy"}) {
            try {
                Class.forName(name);
                loaded.append(loaded.length() == 0 ? "" : " ").append(name);
            } catch (ClassNotFoundException absent) {
            }
        }
        System.out.println("loaded: " + loaded);
    }
}
JAVA
"$javac" -nowarn --release 8 -d src/probe src/probe/Probe.java 2>/dev/null || fail "javac Probe"
library base/app/lib/near.jar Near
library "base/app/lib/dep one.jar" Spaced
library base/secret/secret.jar Secret
library abs/abs.jar Abs
# Beside the link to a main jar, where java -jar does not look: it reads Class-Path from the jar's own folder.
library elsewhere/lib/near.jar Decoy

# app JAR ENTRY: a main jar whose Class-Path is ENTRY alone, written as it stands.
app() {
  python3 - "$1" "$2" src/probe/Probe.class <<'PY'
import sys, zipfile
jar, entry, probe = sys.argv[1:]
line = ("Class-Path: " + entry).encode()
# Manifest lines are at most 72 bytes; longer ones continue after a space.
folded = [line[:70]] + [b" " + line[at:at + 69] for at in range(70, len(line), 69)]
manifest = b"Manifest-Version: 1.0\r\nMain-Class: Probe\r\n" + b"\r\n".join(folded) + b"\r\n\r\n"
with zipfile.ZipFile(jar, "w") as archive:
    archive.writestr("META-INF/MANIFEST.MF", manifest)
    archive.write(probe, "Probe.class")
PY
}

# name | the main jar, in base/app | its Class-Path | the classes java -jar loads, which wyr-pack packages
# | where wyr-pack finds the jar it packages ("-" for none), or "refused: WHY" | where it runs (all, or linux)
cases="relative|r.jar|lib/near.jar|Near|$root/base/app/lib/near.jar|all
escaped space|s.jar|lib/dep%20one.jar|Spaced|$root/base/app/lib/dep one.jar|all
climbing out|c.jar|../secret/secret.jar|Secret|$root/base/secret/secret.jar|all
climbing out, escaped|e.jar|%2e%2e/secret/secret.jar|Secret|$root/base/app/../secret/secret.jar|all
absolute, as Debian's jars|a.jar|$root/abs/abs.jar|Abs|$root/abs/abs.jar|all
file URL|f.jar|file:$root/abs/abs.jar|Abs|$root/abs/abs.jar|all
file URL of no host|n.jar|file://$root/abs/abs.jar|Abs|$root/abs/abs.jar|all
through a link to the jar|../../elsewhere/link.jar|lib/near.jar|Near|$root/base/app/lib/near.jar|linux
missing|m.jar|lib/missing.jar||-|all
folder|d.jar|lib/||-|all
host|h.jar|//wyr-probe.invalid/share/x.jar||refused: names the host wyr-probe.invalid|all
file URL of a host|fh.jar|file://wyr-probe.invalid/x.jar||refused: names the host wyr-probe.invalid|all
another scheme|u.jar|http://wyr-probe.invalid/x.jar||refused: scheme http:|all
UNC path|w.jar|\\\\wyr-probe.invalid\\share\\x.jar||refused: backslash|all
backslash|b.jar|lib\\near.jar||refused: backslash|all"

while IFS='|' read -r name main entry _ _ _; do
  app "base/app/$(basename "$main")" "$entry"
done <<<"$cases"
ln -s "$root/base/app/link.jar" elsewhere/link.jar
mkdir -p out

case $mode in
checks)
  while IFS='|' read -r name main entry classes taken where; do
    main="base/app/$main"
    "$pack" -o "out/$name" --launcher "$WYR_LINUX_DIR/wyr" --no-startup-cache "$main" 2>err
    status=$?
    case $taken in
    refused:*)
      said=$(cat err)
      case $said in "wyr-pack: the Class-Path of '$main' names '$entry', "*) said=named ;; esac
      expect_eq "$name: refused, the jar and the entry named" "1 named" "$status $said"
      expect_contains "$name: why" "${taken#refused: }" "$(cat err)"
      [ -e "out/$name" ] && fail "$name: something was written"
      continue
      ;;
    -) expect_eq "$name: not packaged, with a warning" "0 1" "$status $(grep -c "names '$entry'.*not packaged\|a folder; only jars" err)" ;;
    *) expect_eq "$name: packaged, named" "0 wyr-pack: packaged from the Class-Path of '$main': '$taken'" "$status $(cat err)" ;;
    esac
    # What the package holds is what java -jar loads.
    packaged=$(jar_names "out/$name" | sed -n 's/^\(Near\|Spaced\|Secret\|Abs\|Decoy\)\.class$/\1/p' | paste -sd ' ')
    expect_eq "$name: java -jar loads" "loaded: $classes" "$("$WYR_JDK_HOME/bin/java" -jar "$main" 2>&1)"
    expect_eq "$name: packaged" "$classes" "$packaged"
  done <<<"$cases"

  # A jar named again, however spelled, is looked at once: a missing one is named once.
  app base/app/twice.jar "lib/missing.jar lib/near.jar lib/missing.jar %6cib/missing.jar lib/./near.jar"
  "$pack" -o out/twice --launcher "$WYR_LINUX_DIR/wyr" base/app/twice.jar 2>err
  expect_eq "named again: one line each" "0 wyr-pack: the Class-Path of 'base/app/twice.jar' names 'lib/missing.jar', but there is no '$root/base/app/lib/missing.jar'; not packaged
wyr-pack: packaged from the Class-Path of 'base/app/twice.jar': '$root/base/app/lib/near.jar'" "$? $(cat err)"

  # Debian's own jars name their Class-Path jars by absolute path: each comes along, every class of it.
  clojure=/usr/share/java/clojure.jar
  if [ -e "$clojure" ]; then
    "$pack" -o out/clojure --launcher "$WYR_LINUX_DIR/wyr" "$clojure" 2>err
    expect_eq "Debian's Clojure: status, its Class-Path jars named" "0 2" \
      "$? $(grep -c "^wyr-pack: packaged from the Class-Path of '$clojure': '/" err)"
    jar_names out/clojure | sort >packaged-names
    while read -r dependency; do
      expect_eq "Debian's Clojure: every class of $dependency packaged" "" \
        "$(jar_names "$dependency" | grep '\.class$' | sort | comm -23 - packaged-names | head -3)"
    done < <(sed -n "s|^wyr-pack: packaged from the Class-Path of '$clojure': '\(.*\)'\$|\1|p" err)
  fi

  # --no-class-path takes the jars given alone; a refused entry does not stop it.
  for main in r.jar h.jar; do
    "$pack" -o out/none --launcher "$WYR_LINUX_DIR/wyr" --no-bridge --no-class-path "base/app/$main" 2>err
    expect_eq "--no-class-path, $main: status, nothing said" "0 " "$? $(cat err)"
    expect_eq "--no-class-path, $main: the jar given alone" "Probe.class" "$(jar_names out/none | grep '\.class$')"
  done

  # Nothing is looked up for an entry that names a host, not even a file of that name here.
  if command -v strace >/dev/null; then
    for entry in '//wyr-probe.invalid/share/x.jar' '\\wyr-probe.invalid\share\x.jar' 'file://wyr-probe.invalid/x.jar' \
      '%5c%5cwyr-probe.invalid%5cx.jar' 'lib/near.jar http://wyr-probe.invalid/x.jar'; do
      app base/app/probe.jar "$entry"
      strace -f -e trace=file,network -o trace "$pack" -o out/probe --launcher "$WYR_LINUX_DIR/wyr" \
        base/app/probe.jar 2>/dev/null
      expect_eq "$entry: refused" 1 $?
      expect_eq "$entry: never looked up" "" "$(grep wyr-probe trace)"
    done
  else
    echo "strace is missing: the look-ups are not traced"
  fi

  # The walk keeps the jars it has still to read on a list, not the stack: a chain of 20,000 jars
  # stops at the limit with a message; one of 10,000 is packaged.
  python3 - <<'PY'
import os, zipfile
os.makedirs("chain")
for index in range(20000):
    with zipfile.ZipFile("chain/c%d.jar" % index, "w") as jar:
        manifest = "Manifest-Version: 1.0\r\n" + ("Class-Path: c%d.jar\r\n" % (index + 1) if index < 19999 else "")
        jar.writestr("META-INF/MANIFEST.MF", manifest + "\r\n")
        jar.writestr("r/%d.txt" % index, "")
PY
  "$pack" -o out/chain --launcher "$WYR_LINUX_DIR/wyr" --mainclass X chain/c0.jar 2>err
  expect_eq "a chain past the limit: refused" "1 wyr-pack: more than 10000 JARs to merge: the Class-Path of '$root/chain/c9999.jar' names '$root/chain/c10000.jar' beyond that" "$? $(cat err)"
  [ -e out/chain ] && fail "a chain past the limit: something was written"
  "$pack" -o out/chain --launcher "$WYR_LINUX_DIR/wyr" --mainclass X chain/c10000.jar 2>err
  expect_eq "a chain at the limit: packaged, each jar named" "0 9999" "$? $(grep -c '^wyr-pack: packaged from the Class-Path' err)"
  expect_eq "a chain at the limit: every jar's entry" 10000 "$(jar_names out/chain | grep -c '^r/')"
  ;;
run)
  jvm="$jdk/lib/server/libjvm.so"
  while IFS='|' read -r name main entry classes taken where; do
    case $taken in refused:*) continue ;; esac
    "$pack" -o "out/$name" --launcher "$WYR_LINUX_DIR/wyr" --no-startup-cache --jvmdll "$jvm" "base/app/$main" \
      2>/dev/null || fail "$name: packaging"
    expect_eq "$name: packaged as java -jar runs it" "$("$jdk/bin/java" -jar "base/app/$main" 2>&1)" \
      "$(out/"$name" /test 2>&1)"
  done <<<"$cases"
  ;;
wine)
  windows_jvm="$(winpath "$windows_jdk")\\bin\\server\\jvm.dll"
  while IFS='|' read -r name main entry classes taken where; do
    [ "$where" = all ] || continue
    case $taken in refused:*) continue ;; esac
    "$pack" -o "out/$name.exe" --launcher "$WYR_WIN64_DIR/wyr.exe" --no-startup-cache --jvmdll "$windows_jvm" \
      "base/app/$main" 2>/dev/null || fail "$name: packaging"
    expect_eq "$name: packaged as java.exe -jar runs it" \
      "$(wine_run "$windows_jdk/bin/java.exe" -jar "$(winpath "$root/base/app/$main")" | strip_cr)" \
      "$(wine_run "out/$name.exe" /test | strip_cr)"
  done <<<"$cases"
  # wyr-pack.exe reads the entries as wyr-pack does: a backslash, which java.exe takes for a
  # separator (\tmp\...\secret.jar is a path on the current drive there), is refused too.
  app base/app/drive.jar "${root//\//\\}\\base\\secret\\secret.jar"
  while IFS='|' read -r name main entry classes taken where; do
    case $taken in refused:*) ;; *) [ "$name" = relative ] || continue ;; esac
    "$WYR_WINE" "$WYR_WIN64_DIR/wyr-pack.exe" -o "out/$name.exe" --launcher "$(winpath "$WYR_WIN64_DIR/wyr.exe")" \
      "$(winpath "$root/base/app/$main")" >/dev/null 2>err
    status=$?
    case $taken in
    refused:*) expect_eq "wyr-pack.exe, $name: refused" "1 1" "$status $(grep -c "names '.*', .*; refused" err)" ;;
    *) expect_eq "wyr-pack.exe, $name: packaged" "0 1" "$status $(grep -c "packaged from the Class-Path" err)" ;;
    esac
  done <<<"$cases
current drive|drive.jar|-||refused: backslash|all"
  ;;
*)
  fail "mode: checks, run JDK or wine, not '$mode'"
  ;;
esac
finish
