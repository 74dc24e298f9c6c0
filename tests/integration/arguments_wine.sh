#!/usr/bin/env bash
# The Java program's arguments under wine64 on the real Windows JDK, against java.exe on the same raw command
# lines: wildcards expanded as java.exe expands them, and the windowless launcher's first argument.
# SPDX-License-Identifier: Apache-2.0
source "$(dirname "$0")/lib.sh"
require_windows_jdk 17
export LC_ALL=C.UTF-8
unset CLASSPATH CLASS_PATH JAVA_HOME JRE_HOME
raw=$WYR_WIN64_DIR/tests/fixtures/raw_command/raw_command.exe
[ -f "$raw" ] || { fail "no raw_command at $raw"; finish; }

# The program prints each argument in brackets on one line.
mkdir -p "$scratch/src" "$scratch/classes"
cat >"$scratch/src/Args.java" <<'JAVA'
public class Args {
    public static void main(String[] args) {
        StringBuilder line = new StringBuilder();
        for (String arg : args)
            line.append('[').append(arg).append(']');
        System.out.println(line);
    }
}
JAVA
"$WYR_JDK_HOME/bin/javac" --release 8 -d "$scratch/classes" "$scratch/src/Args.java" 2>/dev/null || fail "javac"
"$WYR_JDK_HOME/bin/jar" cf "$scratch/args.jar" -C "$scratch/classes" . || fail "jar"
runtime=$(winpath "$windows_jdk/bin/server/jvm.dll")
for kind in console windowless; do
  flags=(--jvmdll "$runtime" --jre-order c --mainclass Args)
  [ "$kind" = windowless ] && flags+=(--gui)
  "$WYR_LINUX_DIR/wyr-pack" -o "$scratch/$kind.exe" --launcher "$WYR_WIN64_DIR/wyr.exe" "${flags[@]}" \
    "$scratch/args.jar" >/dev/null || fail "packing $kind"
done
java=$(winpath "$windows_jdk/bin/java.exe")
console=$(winpath "$scratch/console.exe")
windowless=$(winpath "$scratch/windowless.exe")

# The folder the programs run in: names in either case, one with a dot first, folders, a space.
d=$scratch/d
mkdir -p "$d/sub/deep" "$d/fold1" "$d/fold2" "$d/empty"
(cd "$d" && touch a.txt ab.txt abc.txt b.TXT .hidden.txt c.log 'sp ace.txt' x. noext sub/x.txt sub/y.log sub/deep/z.txt)
D=$(winpath "$d")

# run_raw PROGRAM LINE: PROGRAM started from the folder with the raw command line "PROGRAM" LINE.
run_raw() { (cd "$d" && timeout 120 "$WYR_WINE" "$raw" "$1" "$2" 2>/dev/null | strip_cr); }

# Raw command line after the main class (java.exe) or /test (the packaged program) | the arguments
# the program gets. {D} is the folder's Windows path.
while IFS='|' read -r line expected; do
  line=${line//\{D\}/$D}; expected=${expected//\{D\}/$D}
  # java.exe under wine now and then faults as it starts; a second run tells that from a difference.
  got=$(run_raw "$java" "-cp $(winpath "$scratch/args.jar") Args $line")
  [ "$got" = "$expected" ] || got=$(run_raw "$java" "-cp $(winpath "$scratch/args.jar") Args $line")
  expect_eq "java.exe: $line" "$expected" "$got"
  expect_eq "console.exe /test $line" "$expected" "$(run_raw "$console" "/test $line")"
done <<'CASES'
*.txt|[.hidden.txt][a.txt][ab.txt][abc.txt][b.TXT][sp ace.txt]
*.TXT x|[.hidden.txt][a.txt][ab.txt][abc.txt][b.TXT][sp ace.txt][x]
"*.txt"|[*.txt]
a"*".txt|[a*.txt]
"a"*.txt x"y*"|[a.txt][ab.txt][abc.txt][xy*]
*."txt"|[.hidden.txt][a.txt][ab.txt][abc.txt][b.TXT][sp ace.txt]
a?.txt ???|[ab.txt][sub]
?|[?]
nomatch* no?match|[nomatch*][no?match]
fold*|[fold1][fold2]
empty\*|[empty\*]
.*|[.hidden.txt]
*.|[x.]
[ab]*.txt|[a.txt][ab.txt][abc.txt][b.TXT]
[^a]*.txt [^-a]*|[a.txt][ab.txt][abc.txt][[^-a]*]
{a,c}*.log|[c.log]
[* {a,* *]|[[*][{a,*][*]]
sub\*.txt sub/*.log|[sub\x.txt][sub\y.log]
sub\\deep\* sub\.\*.log|[sub\deep\z.txt][sub\y.log]
.\*.log sub\..\*.log ..\d\c*|[c.log][c.log][..\d\c.log]
s*\*.txt|[s*\*.txt]
a*.txt\ *.log/|[a.txt][ab.txt][abc.txt][c.log]
sp*|[sp ace.txt]
{D}\*.log {D}/sub/*.log|[{D}\c.log][{D}\sub\y.log]
-x *.log ""|[-x][c.log][]
CASES

# The console launcher takes a first word that is none of its commands as an unknown command.
expect_eq "console.exe with a file as its first argument: an unknown command" "" \
  "$(run_raw "$console" "\"$D\\sp ace.txt\" *.log")"

# The windowless launcher takes it as the program's first argument (a file dropped on it, an
# association's "%1"), the words' patterns expanded as after /test; its commands keep their words.
while IFS='|' read -r line expected; do
  line=${line//\{D\}/$D}; expected=${expected//\{D\}/$D}
  expect_eq "windowless.exe $line" "$expected" "$(run_raw "$windowless" "$line")"
done <<'CASES'
"{D}\sp ace.txt"|[{D}\sp ace.txt]
{D}\c.log more words|[{D}\c.log][more][words]
*.log|[c.log]
/tests -x /TEST|[/tests][-x][/TEST]
/TEST a*.txt|[a.txt][ab.txt][abc.txt]
CASES
finish
