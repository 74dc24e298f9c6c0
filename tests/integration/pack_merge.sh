#!/usr/bin/env bash
# Merged jars run as the same jars on the class path: services, multi-release jars, the first jar's manifest.
# pack_merge.sh checks: the packager's messages and what it writes.
# pack_merge.sh run JDK: each jar set run by java from the jars and packaged, on that Linux runtime.
# pack_merge.sh wine: the multi-release and service sets packaged for Windows, on the Windows JDK.
# SPDX-License-Identifier: Apache-2.0
. "$(dirname "$0")/pack_lib.sh"
enter_pack_mode "$@"

javac="$WYR_JDK_HOME/bin/javac"
jar="$WYR_JDK_HOME/bin/jar"
# compile FOLDER RELEASE SOURCE...: the sources' classes in FOLDER.
compile() {
  local folder=$1 release=$2
  shift 2
  "$javac" -nowarn --release "$release" -d "$folder" -cp "$folder:base:mr-base" "$@" 2>/dev/null || fail "javac $*"
}
# source FILE: writes standard input to FILE, making its folder.
source_file() { mkdir -p "$(dirname "$1")" && cat >"$1"; }

mkdir -p src jars/lib out
# Services across three jars: the main jar's own provider, then one from each library, one of
# them named again by the last jar.
source_file src/svc/Greeter.java <<'JAVA'
package svc;
public interface Greeter { }
JAVA
for provider in P0 P1 P2; do
  echo "package svc; public class $provider implements Greeter { }" | source_file "src/svc/$provider.java"
done
source_file src/SvcMain.java <<'JAVA'
public class SvcMain {
    public static void main(String[] args) {
        for (svc.Greeter greeter : java.util.ServiceLoader.load(svc.Greeter.class))
            System.out.println(greeter.getClass().getName());
    }
}
JAVA
compile base 8 src/svc/*.java src/SvcMain.java
mkdir -p s0/META-INF/services s1/META-INF/services s2/META-INF/services
printf '# the main jar'"'"'s own\nsvc.P0  # first\n' >s0/META-INF/services/svc.Greeter
printf 'svc.P1\n' >s1/META-INF/services/svc.Greeter
printf 'svc.P2\r\n\r\nsvc.P1\r\n' >s2/META-INF/services/svc.Greeter
"$jar" --create --file jars/sm.jar -C base SvcMain.class -C base svc/Greeter.class -C base svc/P0.class -C s0 META-INF
"$jar" --create --file jars/s1.jar -C base svc/P1.class -C s1 META-INF
"$jar" --create --file jars/s2.jar -C base svc/P2.class -C s2 META-INF

# A multi-release library behind a main jar that is not: the library's V has a Java 11 version;
# its Shadow too, but the main jar's Shadow comes first on the class path, at every version.
for version in base 11; do
  for class in V Shadow; do
    echo "package lib; public class $class { public static String which() { return \"lib $class $version\"; } }" |
      source_file "src-$version/lib/$class.java"
  done
done
echo 'package lib; public class Shadow { public static String which() { return "main Shadow"; } }' |
  source_file src-main/lib/Shadow.java
source_file src-main/MrMain.java <<'JAVA'
public class MrMain {
    public static void main(String[] args) {
        System.out.println(lib.V.which() + ", " + lib.Shadow.which());
    }
}
JAVA
compile mr-base 8 src-base/lib/*.java
compile mr-11 11 src-11/lib/*.java
compile mr-main 8 src-main/lib/Shadow.java src-main/MrMain.java
"$jar" --create --file jars/mrmain.jar -C mr-main .
"$jar" --create --file jars/mrlib.jar -C mr-base . --release 11 -C mr-11 .
# The same classes laid out as versions in a jar that does not say Multi-Release: java reads them
# as plain resources, never as versions, whatever the other jars say.
python3 - jars/nomr.jar <<'PY'
import os, sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as jar:
    for root, prefix in (("mr-base", ""), ("mr-11", "META-INF/versions/11/")):
        for name in sorted(os.listdir(root + "/lib")):
            jar.write(root + "/lib/" + name, prefix + "lib/" + name)
PY

# Main-Class only; Add-Opens; Class-Path naming a jar beside it (a space escaped as %20).
source_file src-app/Hello.java <<'JAVA'
public class Hello {
    public static void main(String[] args) { System.out.println("hello from " + Dep.where()); }
}
JAVA
echo 'public class Dep { public static String where() { return "the Class-Path jar"; } }' | source_file src-dep/Dep.java
source_file src-opens/Opens.java <<'JAVA'
public class Opens {
    public static void main(String[] args) {
        try {
            java.lang.reflect.Field hash = String.class.getDeclaredField("hash");
            hash.setAccessible(true);
            System.out.println("java.lang opened");
        } catch (Exception | Error failure) {
            System.out.println("java.lang closed: " + failure.getClass().getName());
        }
    }
}
JAVA
compile dep 8 src-dep/Dep.java
"$jar" --create --file "jars/lib/dep one.jar" -C dep .
cp -r dep app && compile app 8 src-app/Hello.java && rm app/Dep.class
printf 'Main-Class: Hello\nClass-Path: lib/dep%%20one.jar\n' >app.mf
"$jar" --create --file jars/app.jar --manifest app.mf -C app .
compile opens 11 src-opens/Opens.java
printf 'Main-Class: Opens\nAdd-Opens: java.base/java.lang\n' >opens.mf
"$jar" --create --file jars/opens.jar --manifest opens.mf -C opens .

# A class in two jars: the first jar's wins. Both jars also hold a module descriptor, folders and
# a manifest, which are no conflict.
for jar_number in 1 2; do
  echo "public class Dup { public static String which() { return \"Dup of jar $jar_number\"; } }" |
    source_file "src-dup$jar_number/Dup.java"
done
echo 'public class DupMain { public static void main(String[] a) { System.out.println(Dup.which()); } }' |
  source_file src-dup1/DupMain.java
compile dup1 8 src-dup1/*.java
compile dup2 8 src-dup2/*.java
"$jar" --create --file jars/dup1.jar -C dup1 .
"$jar" --create --file jars/dup2.jar -C dup2 .
python3 - jars/dup1.jar jars/dup2.jar <<'PY'
import sys, zipfile
for name in sys.argv[1:]:
    with zipfile.ZipFile(name, "a") as jar:
        jar.writestr("module-info.class", b"\xca\xfe\xba\xbe")
PY

# name | java's arguments, in jars/ | wyr-pack's arguments, in jars/ | where it runs (all, or linux)
jar_sets="services|-cp sm.jar:s1.jar:s2.jar SvcMain|--mainclass SvcMain sm.jar s1.jar s2.jar|all
multi-release|-cp mrmain.jar:mrlib.jar MrMain|--mainclass MrMain mrmain.jar mrlib.jar|all
multi-release-first|-cp mrlib.jar:mrmain.jar MrMain|--mainclass MrMain mrlib.jar mrmain.jar|linux
versions-not-multi-release|-cp nomr.jar:mrmain.jar:mrlib.jar MrMain|--mainclass MrMain nomr.jar mrmain.jar mrlib.jar|linux
main-class|-jar app.jar|app.jar|linux
add-opens|-jar opens.jar|opens.jar|linux
class-path|-jar app.jar|app.jar|linux
duplicate|-cp dup1.jar:dup2.jar DupMain|--mainclass DupMain dup1.jar dup2.jar|linux"

case $mode in
run)
  while IFS='|' read -r name reference arguments where; do
    # shellcheck disable=SC2086
    expected=$(cd jars && "$jdk/bin/java" $reference 2>&1)
    # shellcheck disable=SC2086
    (cd jars && "$pack" -o "../out/$name" --no-startup-cache --jvmdll "$jdk/lib/server/libjvm.so" $arguments \
      2>/dev/null) || fail "$name: packaging"
    expect_eq "$name: packaged as on the class path" "$expected" "$(out/"$name" /test 2>&1)"
  done <<<"$jar_sets"
  # What the class path gives, spelled out: the sets must show the behaviours they stand for.
  expect_eq "services: each provider once, in jar order" "svc.P0 svc.P1 svc.P2" "$(out/services /test | paste -sd ' ')"
  expect_eq "multi-release: the library's version, the main jar's Shadow" "lib V 11, main Shadow" "$(out/multi-release /test)"
  expect_eq "multi-release-first: the library's versions, not the later jar's Shadow" "lib V 11, lib Shadow 11" \
    "$(out/multi-release-first /test)"
  expect_eq "versions-not-multi-release: the plain classes of the jar that does not say Multi-Release" \
    "lib V base, lib Shadow base" "$(out/versions-not-multi-release /test)"
  expect_eq "add-opens: reflective access" "java.lang opened" "$(out/add-opens /test)"
  expect_eq "class-path: the jar beside it" "hello from the Class-Path jar" "$(out/class-path /test)"
  expect_eq "duplicate: the first jar's class" "Dup of jar 1" "$(out/duplicate /test)"
  ;;
wine)
  windows_jvm="$(winpath "$windows_jdk")\\bin\\server\\jvm.dll"
  while IFS='|' read -r name reference arguments where; do
    [ "$where" = all ] || continue
    # shellcheck disable=SC2086
    expected=$(cd jars && "$WYR_JDK_HOME/bin/java" $reference 2>&1)
    # shellcheck disable=SC2086
    (cd jars && "$pack" -o "../out/$name.exe" --launcher "$WYR_WIN64_DIR/wyr.exe" --no-startup-cache \
      --jvmdll "$windows_jvm" $arguments 2>/dev/null) || fail "$name: packaging"
    expect_eq "$name: packaged as on the class path, under wine" "$expected" \
      "$(wine_run "out/$name.exe" /test | strip_cr)"
  done <<<"$jar_sets"
  ;;
checks)
  cd jars || exit 1
  # The main class: from the first jar's manifest, or --mainclass, or else an error naming both.
  "$pack" -o ../out/hello app.jar 2>err
  expect_eq "Main-Class taken: status, the Class-Path jar named" \
    "0 wyr-pack: packaged from the Class-Path of 'app.jar': '$(realpath lib)/dep one.jar'" "$? $(cat err)"
  inspect=$("$pack" --inspect ../out/hello)
  expect_contains "Main-Class as the mainclass line" "  mainclass Hello" "$inspect"
  expect_contains "inspect: where the main class came from" "main class: Hello (the manifest's Main-Class)" "$inspect"
  "$pack" -o ../out/given --mainclass Dep app.jar 2>/dev/null
  expect_contains "--mainclass wins" "main class: Dep (the mainclass line)" "$("$pack" --inspect ../out/given)"
  printf 'mainclass Dep\r\n' >../main.cfg
  "$pack" -o ../out/fromfile --settings ../main.cfg sm.jar 2>err
  expect_eq "a settings file's mainclass line is enough" "0 " "$? $(cat err)"
  "$pack" -o ../out/none sm.jar s1.jar 2>err
  expect_eq "no main class: status" 1 $?
  expect_eq "no main class: message" "wyr-pack: no main class: give --mainclass CLASS, or a Main-Class attribute in the manifest of the first JAR 'sm.jar'" "$(cat err)"
  [ -e ../out/none ] && fail "no main class: something was written"

  # Services joined; the multi-release flag in the written manifest, the first jar's Main-Class kept.
  "$pack" -o ../out/services --mainclass SvcMain sm.jar s1.jar s2.jar
  inspect=$("$pack" --inspect ../out/services)
  expect_contains "inspect: joined service file" "service files: 1
  META-INF/services/svc.Greeter: svc.P0, svc.P1, svc.P2" "$inspect"
  expect_contains "inspect: not multi-release" "multi-release: no" "$inspect"
  printf 'Main-Class: MrMain\nSplashScreen-Image: splash.png\n' >../mr.mf
  "$jar" --create --file ../mrsplash.jar --manifest ../mr.mf -C ../mr-main .
  "$pack" -o ../out/mr ../mrsplash.jar mrlib.jar 2>err
  expect_eq "multi-release: status, the library's Shadow named" "0 wyr-pack: 2 entries stand in more than one JAR; the first JAR's are kept, as on the class path: lib/Shadow.class, META-INF/versions/11/lib/Shadow.class" "$? $(cat err)"
  expect_contains "inspect: multi-release" "multi-release: yes" "$("$pack" --inspect ../out/mr)"
  manifest=$(unzip -p ../out/mr META-INF/MANIFEST.MF 2>/dev/null | tr -d '\r')
  for line in "Main-Class: MrMain" "SplashScreen-Image: splash.png" "Multi-Release: true"; do
    expect_contains "written manifest: the first jar's, multi-release" "$line" "$manifest"
  done
  # A splash screen only the first jar may name: another jar's manifest, used for want of the
  # first's, loses it.
  python3 -c 'import zipfile; zipfile.ZipFile("../bare.jar", "w").writestr("bare.txt", "x")'
  "$pack" -o ../out/splash --mainclass MrMain ../bare.jar ../mrsplash.jar
  expect_not_contains "another jar's splash screen dropped" "SplashScreen" \
    "$(unzip -p ../out/splash META-INF/MANIFEST.MF 2>/dev/null)"

  # VM options from the first jar's manifest, as java -jar derives them; what java -jar skips is
  # skipped with a warning; a native access it refuses is refused.
  # manifest lines | option lines in the settings, or the message
  while IFS='|' read -r lines expected; do
    printf 'Main-Class: Opens\n%b' "$lines" >../grants.mf
    "$jar" --create --file ../grants.jar --manifest ../grants.mf -C ../opens .
    "$pack" -o ../out/grants ../grants.jar 2>err
    status=$?
    if [ "$status" -eq 0 ]; then
      actual="$(grep '^  option' <<<"$("$pack" --inspect ../out/grants)" | tr -d '\n')$(cat err)"
    else
      actual="$status $(cat err)"
      [ -e ../out/grants ] && fail "$lines: something was written"
    fi
    expect_eq "manifest $lines" "$expected" "$actual"
    rm -f ../out/grants
  done <<'CASES'
Add-Opens: java.base/java.lang java.base/java.util\n|  option --add-opens=java.base/java.lang=ALL-UNNAMED  option --add-opens=java.base/java.util=ALL-UNNAMED
Add-Exports: java.base/sun.nio.ch\nAdd-Opens: java.base/java.io\n|  option --add-exports=java.base/sun.nio.ch=ALL-UNNAMED  option --add-opens=java.base/java.io=ALL-UNNAMED
Add-Opens: java.base/java.lang \n java.desktop/java.awt\n|  option --add-opens=java.base/java.lang=ALL-UNNAMED  option --add-opens=java.desktop/java.awt=ALL-UNNAMED
Add-Opens: java.base\n|wyr-pack: the manifest of '../grants.jar' has Add-Opens: java.base, which is not MODULE/PACKAGE; left out, as java -jar leaves it out
Enable-Native-Access: ALL-UNNAMED\n|  option --enable-native-access=ALL-UNNAMED
Enable-Native-Access: java.base\n|1 wyr-pack: the manifest of '../grants.jar' says Enable-Native-Access: java.base; only ALL-UNNAMED is allowed
CASES

  # Class-Path: jars beside it packaged after it and named; one missing is named too (the entry
  # forms: pack_class_path.sh).
  printf 'Main-Class: Hello\nClass-Path: lib/dep%%20one.jar missing.jar\n' >../cp.mf
  "$jar" --create --file cp.jar --manifest ../cp.mf -C ../app .
  "$pack" -o ../out/cp cp.jar 2>err
  here=$(realpath .)
  expect_eq "Class-Path notes and warnings" "wyr-pack: packaged from the Class-Path of 'cp.jar': '$here/lib/dep one.jar'
wyr-pack: the Class-Path of 'cp.jar' names 'missing.jar', but there is no '$here/missing.jar'; not packaged" "$(cat err)"
  expect_contains "Class-Path jar packaged" "Dep.class" "$(jar_names ../out/cp)"

  # Service files as deflate writes them at length (dynamic codes) and unpacked (stored blocks).
  python3 - <<'PY'
import zipfile
first = "".join("p.First%d\n" % index for index in range(2000))
second = "".join("p.Second%d\n" % index for index in range(50)) + first
with zipfile.ZipFile("../big1.jar", "w", zipfile.ZIP_DEFLATED) as jar:
    jar.writestr("META-INF/services/big.Service", first)
with zipfile.ZipFile("../big2.jar", "w", zipfile.ZIP_DEFLATED, compresslevel=0) as jar:
    jar.writestr("META-INF/services/big.Service", second)
PY
  "$pack" -o ../out/big --mainclass X ../big1.jar ../big2.jar
  providers=$("$pack" --inspect ../out/big | sed -n 's/^  META-INF\/services\/big.Service: //p' | tr -d ' ' | tr , '\n')
  expect_eq "long service files joined" "2050 p.First0 p.First1999 p.Second0 p.Second49" \
    "$(wc -l <<<"$providers") $(sed -n '1p;2000p;2001p;2050p' <<<"$providers" | paste -sd ' ')"

  # Duplicates: counted, the first five named, and "..." only when more stand behind them.
  # count | the warning's end
  while IFS='|' read -r count named; do
    python3 - "$count" <<'PY'
import sys, zipfile
for name in ("../many1.jar", "../many2.jar"):
    with zipfile.ZipFile(name, "w") as jar:
        for index in range(int(sys.argv[1])):
            jar.writestr("res/r%d.txt" % index, name)
PY
    "$pack" -o ../out/many --mainclass X ../many1.jar ../many2.jar 2>err
    expect_eq "$count duplicates named" "wyr-pack: $count entries stand in more than one JAR; the first JAR's are kept, as on the class path: $named" "$(cat err)"
  done <<'CASES'
5|res/r0.txt, res/r1.txt, res/r2.txt, res/r3.txt, res/r4.txt
6|res/r0.txt, res/r1.txt, res/r2.txt, res/r3.txt, res/r4.txt, ...
7|res/r0.txt, res/r1.txt, res/r2.txt, res/r3.txt, res/r4.txt, ...
CASES
  # Versions start at 9: META-INF/versions/8/ is a plain folder, no version of the first jar's
  # class, and is packaged; META-INF/versions/9/ is one, shadowed by it.
  python3 - <<'PY'
import zipfile
with zipfile.ZipFile("../v8.jar", "w") as jar:
    jar.writestr("META-INF/MANIFEST.MF", "Multi-Release: true\r\n")
    for version in (8, 9):
        jar.writestr("META-INF/versions/%d/lib/V.class" % version, "v%d" % version)
PY
  "$pack" -o ../out/v8 --mainclass MrMain mrlib.jar ../v8.jar 2>err
  expect_eq "versions from 9: the shadowed one named" "wyr-pack: 1 entry stands in more than one JAR; the first JAR's are kept, as on the class path: META-INF/versions/9/lib/V.class" "$(cat err)"
  names=$(jar_names ../out/v8)
  expect_contains "versions from 9: versions/8 packaged as a plain entry" "META-INF/versions/8/lib/V.class" "$names"
  expect_not_contains "versions from 9: versions/9 of the later jar left out" "META-INF/versions/9/" "$names"
  # A jar that does not say Multi-Release keeps its versions folder out of the versioned archive
  # (the later jar's version of the same class is shadowed by its plain one).
  "$pack" -o ../out/nomr --mainclass MrMain nomr.jar mrlib.jar 2>/dev/null
  expect_not_contains "versions of a jar that is not multi-release left out" "META-INF/versions/11/lib/V.class" \
    "$(jar_names ../out/nomr)"
  "$pack" -o ../out/dup --mainclass DupMain dup1.jar dup2.jar 2>err
  expect_eq "folders, manifests and module descriptors are no conflict" \
    "wyr-pack: 1 entry stands in more than one JAR; the first JAR's are kept, as on the class path: Dup.class" "$(cat err)"
  ;;
*)
  fail "mode: checks, run JDK or wine, not '$mode'"
  ;;
esac
finish
