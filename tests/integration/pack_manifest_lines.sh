#!/usr/bin/env bash
# Manifests rewritten by the packager read as java -jar reads the originals, whatever their line ends.
# pack_manifest_lines.sh JDK: java -jar of each manifest's jar against the package made from it.
# SPDX-License-Identifier: Apache-2.0
. "$(dirname "$0")/pack_lib.sh"
jdk=${1:-$WYR_JDK_HOME}
cd "$scratch" || exit 1
export LC_ALL=C.UTF-8
unset CLASSPATH CLASS_PATH JAVA_HOME JRE_HOME

# The main attributes of the jar (or package) the class came from, as java.util.jar reads them.
mkdir -p src classes
cat >src/Show.java <<'JAVA'
import java.io.File;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Map;
import java.util.jar.JarFile;

public class Show {
    public static void main(String[] args) throws Exception {
        File self = new File(Show.class.getProtectionDomain().getCodeSource().getLocation().toURI());
        List<String> lines = new ArrayList<>();
        try (JarFile jar = new JarFile(self)) {
            for (Map.Entry<Object, Object> attribute : jar.getManifest().getMainAttributes().entrySet())
                lines.add(attribute.getKey() + ": " + attribute.getValue());
        }
        Collections.sort(lines);
        System.out.println(String.join("|", lines));
    }
}
JAVA
"$jdk/bin/javac" -nowarn --release 8 -d classes src/Show.java 2>/dev/null || fail "javac Show"
# A jar without a manifest, first, so that the next jar's manifest is the one written, and its
# splash screen, which only the first jar may name, is removed from it.
python3 -c 'import zipfile; zipfile.ZipFile("bare.jar", "w").writestr("bare.txt", "x")'
# A multi-release jar after them, so that the manifest also gains Multi-Release: true.
python3 -c 'import zipfile; zipfile.ZipFile("mr.jar", "w").writestr("META-INF/MANIFEST.MF", "Multi-Release: true\r\n")'

# manifest_jar JAR MANIFEST: Show's class under the manifest's bytes exactly as given (printf %b).
manifest_jar() {
  printf '%b' "$2" >manifest.bin
  python3 - "$1" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as jar:
    jar.write("manifest.bin", "META-INF/MANIFEST.MF")
    jar.write("classes/Show.class", "Show.class")
PY
}

# with_multi_release ATTRIBUTES: the attributes as they read with Multi-Release: true added.
with_multi_release() { (tr '|' '\n' <<<"$1" | grep -v '^Multi-Release: '; echo "Multi-Release: true") | sort | paste -sd '|'; }

# Each manifest names a splash screen in its main section, and most have a line after it that
# java does not read as a main attribute: in a named section, or the last line without an end,
# which java leaves out with the attribute it would continue. Evil: marks such a line.
# case | manifest
while IFS='|' read -r name manifest; do
  manifest_jar case.jar "$manifest"
  java_sees=$("$jdk/bin/java" -jar case.jar 2>/dev/null)
  expect_contains "$name: java -jar reads the main section" "Main-Class: Show" "$java_sees"
  expected=$(tr '|' '\n' <<<"$java_sees" | grep -v '^SplashScreen-Image: ' | paste -sd '|')
  # The manifest rewritten without its splash screen; that and Multi-Release added; or, as the
  # first jar's, its splash screen kept and Multi-Release added.
  for variant in plain mr first; do
    case $variant in
    plain) jars="bare.jar case.jar" want=$expected ;;
    mr) jars="bare.jar case.jar mr.jar" want=$(with_multi_release "$expected") ;;
    first) jars="case.jar mr.jar" want=$(with_multi_release "$java_sees") ;;
    esac
    # shellcheck disable=SC2086
    "$pack" -o "out-$variant" --mainclass Show --no-startup-cache --jvmdll "$jdk/lib/server/libjvm.so" $jars \
      2>/dev/null || fail "$name, $variant: packaging"
    # The launcher says first that the splash screen image is missing.
    expect_eq "$name, $variant: the package's main attributes, as java reads them" "$want" \
      "$(./"out-$variant" /test 2>/dev/null | tail -n 1)"
    rm -f "out-$variant"
  done
done <<'CASES'
CR LF|Manifest-Version: 1.0\r\nMain-Class: Show\r\nSplashScreen-Image: s.png\r\n\r\nName: x\r\nSplashScreen-Image: evil.png\r\nEvil: yes\r\n
LF|Manifest-Version: 1.0\nMain-Class: Show\nSplashScreen-Image: s.png\n\nName: x\nSplashScreen-Image: evil.png\nEvil: yes\n
lone CR|Manifest-Version: 1.0\rMain-Class: Show\rSplashScreen-Image: s.png\r\rName: x\rSplashScreen-Image: evil.png\rEvil: yes\r
lone CR before, LF after|Main-Class: Show\rSplashScreen-Image: s.png\n\nName: x\nSplashScreen-Image: evil.png\nEvil: yes\n
lone CR before, CR LF after|Main-Class: Show\rSplashScreen-Image: s.png\r\n\r\nName: x\r\nSplashScreen-Image: evil.png\r\nEvil: yes\r\n
CR LF before, lone CR after|Main-Class: Show\r\nSplashScreen-Image: s.png\r\rName: x\rSplashScreen-Image: evil.png\rEvil: yes\r
LF before, lone CR blank line|Main-Class: Show\nSplashScreen-Image: s.png\n\rName: x\nSplashScreen-Image: evil.png\nEvil: yes\n
splash first|SplashScreen-Image: s.png\rMain-Class: Show\n\nName: x\nSplashScreen-Image: evil.png\nEvil: yes\n
splash between|A: 1\rSplashScreen-Image: s.png\nMain-Class: Show\r\n\nName: x\rSplashScreen-Image: evil.png\rEvil: yes\r
continuation lines|Main-Class: Sh\r\n ow\rSplashScreen-Image: s.\n png\r\n\rName: x\nSplashScreen-Image: evil.png\nEvil: yes\n
continuation ending in a lone CR|Main-Class: Show\nSplashScreen-Image: s\r .png\r\nName: x\nSplashScreen-Image: evil.png\nEvil: yes\n
two splash lines|SplashScreen-Image: a.png\nMain-Class: Show\rsplashscreen-image: b.png\r\n\nName: x\nEvil: yes\n
last line without an end|Manifest-Version: 1.0\nMain-Class: Show\nSplashScreen-Image: s.png
lone CR, last line without an end|Main-Class: Show\rSplashScreen-Image: s.png
a line without an end after the splash screen|Main-Class: Show\nSplashScreen-Image: s.png\nEvil: yes
a continued line without an end after the splash screen|Main-Class: Show\rSplashScreen-Image: s.png\r\n .png\rEvil: yes
CASES
finish
