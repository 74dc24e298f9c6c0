#!/usr/bin/env bash
# The Windows x86_64 launcher under wine64 with the scripted runtime double: options, launch failures, bin folder.
# SPDX-License-Identifier: Apache-2.0
source "$(dirname "$0")/lib.sh"
export LC_ALL=C.UTF-8
unset CLASSPATH CLASS_PATH JAVA_HOME JRE_HOME JVM_DOUBLE_SCRIPT JVM_DOUBLE_LOG
doubles=$WYR_WIN64_DIR/tests/fixtures/jvm_double
[ -f "$doubles/plain/jvm.dll" ] || { fail "no runtime double in $doubles"; finish; }

here=$(winpath "$scratch")
echo "not a class" >"$scratch/readme.txt"
(cd "$scratch" && zip -q app.jar readme.txt) || fail "zip"

# pack NAME [wyr-pack flags...]: an application whose runtime is rt\jvm.dll beside it.
pack() {
  local name=$1; shift
  "$WYR_LINUX_DIR/wyr-pack" -o "$scratch/$name.exe" --launcher "$WYR_WIN64_DIR/wyr.exe" --jvmdll 'rt\jvm.dll' "$@" \
    "$scratch/app.jar" >/dev/null || fail "packing $name"
}

# runtime DOUBLE SCRIPT: puts that double (none, or "text" for a file that is no library) at
# rt\jvm.dll, with the script (";" separates lines).
runtime() {
  rm -rf "$scratch/rt" && mkdir -p "$scratch/rt"
  case $1 in
    "") ;;
    text) echo "not a library" >"$scratch/rt/jvm.dll" ;;
    *) cp "$doubles/$1/jvm.dll" "$scratch/rt/jvm.dll" ;;
  esac
  tr ';' '\n' <<<"$2" >"$scratch/rt/jvm-double.txt"
}

# launch NAME ARGS...: sets out (launcher and program output), status and log (the double's).
launch() {
  local name=$1; shift
  out=$(cd "$scratch" && wine_run "$scratch/$name.exe" "$@" | strip_cr; exit "${PIPESTATUS[0]}")
  status=$?
  log=$(cat "$scratch/rt/jvm-double.log" 2>/dev/null)
}

# --- options in order, the class path joined with ";" ----------------------------------------------
runtime plain 'class app/Main;main print'
printf 'option -Dfrom.file=1\r\nproperty file.prop=2\r\nclasspath C:\\file\\entry.jar\r\n' >"$scratch/order.cfg"
mkdir -p "$scratch/lib" && : >"$scratch/lib/a.jar"
pack order --mainclass app.Main --option -Xmx64m --option '-Dembedded=%WYR_TEST_VALUE%' --property a=1 \
  --property 'empty=' --classpath 'lib\a.jar;;C:\b.jar;'
# The empty CLASS_PATH adds no entry: an empty one would be the current folder to Java.
out=$(cd "$scratch" && WYR_TEST_VALUE=expanded CLASSPATH='C:\env\c.jar;D:\x' CLASS_PATH='' \
  wine_run "$scratch/order.exe" /test | strip_cr; exit "${PIPESTATUS[0]}")
expect_eq "order: status" 0 "$?"
expect_eq "order: options as the VM received them" "JNI_CreateJavaVM version 0x10002 options 9 ignoreUnrecognized 1
option 0 -Dfrom.file=1
option 1 -Xmx64m
option 2 -Dembedded=expanded
option 3 -Dfile.prop=2
option 4 -Da=1
option 5 -Dempty=
option 6 -Djava.class.path=$here\\order.exe;C:\\file\\entry.jar;$here\\lib\\a.jar;C:\\b.jar;C:\\env\\c.jar;D:\\x
option 7 -Dwyr.app.path=$here\\order.exe
option 8 -Dapplication.home=$here\\" "$(grep -E '^(JNI_CreateJavaVM version|option )' "$scratch/rt/jvm-double.log")"

# --- the fewest options: none from the settings, or a property line without a value ----------------
# The runtime is found through JAVA_HOME, so the settings need no line at all; without a main
# class the launch ends at 7, after the VM received its options.
# label | settings lines | the settings' own options, before the three fixed ones
while IFS='|' read -r label lines own; do
  runtime plain ''
  printf '%b' "$lines" >"$scratch/few.txt"
  "$WYR_LINUX_DIR/wyr-pack" -o "$scratch/few.exe" --launcher "$WYR_WIN64_DIR/wyr.exe" --settings "$scratch/few.txt" \
    --mainclass app.Main "$scratch/app.jar" >/dev/null || fail "packing few"
  comment_out_mainclass "$scratch/few.exe" app.Main
  JAVA_HOME="$here\\rt" launch few /test
  # shellcheck disable=SC2206
  options=($own "-Djava.class.path=$here\\few.exe" "-Dwyr.app.path=$here\\few.exe" "-Dapplication.home=$here\\")
  expected="JNI_CreateJavaVM version 0x10002 options ${#options[@]} ignoreUnrecognized 1"
  for index in "${!options[@]}"; do expected+=$'\n'"option $index ${options[$index]}"; done
  expect_eq "$label: options as the VM received them" "$expected" "$(grep -E '^(JNI_CreateJavaVM version|option )' <<<"$log")"
  expect_eq "$label: status" 7 "$status"
done <<'CASES'
no settings at all||
property line without a value|property\r\n|-D
property line of spaces|property   \r\n|-D
CASES

# --- arguments: ANSI code page (UTF-8 by the manifest) to UTF-16, in order, an empty array for none ---
pack args --mainclass app.Main
while IFS='|' read -r label expected args; do
  runtime plain 'class app/Main;main print'
  eval "set -- $args"
  launch args /test "$@"
  expect_eq "$label: status" 0 "$status"
  expect_eq "$label: strings made" "$(printf '%b' "$expected")" "$(grep -E '^(NewObjectArray|NewString )' <<<"$log")"
done <<'CASES'
none|NewObjectArray 0 java/lang/String|
two|NewObjectArray 2 java/lang/String\nNewString 1 [a] units 0061\nNewString 2 [bc] units 0062 0063|a bc
empty and spaced|NewObjectArray 2 java/lang/String\nNewString 0 [] units \nNewString 3 [x y] units 0078 0020 0079|"" "x y"
beyond ASCII|NewObjectArray 2 java/lang/String\nNewString 2 [éü] units 00E9 00FC\nNewString 1 [中] units 4E2D|"éü" "中"
beyond the BMP|NewObjectArray 1 java/lang/String\nNewString 2 [😀] units D83D DE00|"😀"
CASES
# The whole road of a successful launch, ending with the VM released.
runtime plain 'class app/Main;main print'
launch args /test first
expect_eq "program output" "argument 0 [first]" "$out"
expect_eq "successful launch: last calls" "main: argument 0 [first]
ExceptionOccurred -> none
DeleteLocalRef [Ljava/lang/String;
DeleteLocalRef app/Main
DetachCurrentThread
DestroyJavaVM" "$(tail -6 <<<"$log")"
expect_not_contains "no minjre: no version probe" "getProperty" "$log"
# As java.exe does, the VM lives on a thread of its own, which also destroys it (the tail above):
# the process's first thread starts a VM markedly slower under wine.
expect_contains "the VM's own thread" "JNI_CreateJavaVM thread: another" "$log"

# --- every outcome: message, exit status, and how far the launch got -------------------------------
printf 'minjre\r\n' >"$scratch/empty-minjre.txt"
# label | double | script | wyr-pack flags | status | output (\n between lines) | in the log | not in the log
while IFS='|' read -r label double script flags expected_status expected_out wanted unwanted; do
  runtime "$double" "$script"
  eval "pack outcome $flags"
  launch outcome /test
  expect_eq "$label: status" "$expected_status" "$status"
  expect_eq "$label: output" "${expected_out//\\n/$'\n'}" "$out"
  [ -z "$wanted" ] || expect_contains "$label: log" "$wanted" "$log"
  [ -z "$unwanted" ] || expect_not_contains "$label: log" "$unwanted" "$log"
done <<'CASES'
no runtime file|||--mainclass app.Main|1|Java Runtime Environment not found.||
not a library|text||--mainclass app.Main|1|Java Runtime Environment not found.\nThe system's reason: error 193: Bad EXE format for %1.||
library without JNI_CreateJavaVM|no_entry||--mainclass app.Main|2|Java Runtime Environment not valid.||JNI_CreateJavaVM
creation fails|plain|create fail|--mainclass app.Main|4|Java Virtual Machine starts failed.|JNI_CreateJavaVM -> -1|FindClass
creation fails otherwise|plain|create fail -6|--mainclass app.Main|4|Java Virtual Machine starts failed.|JNI_CreateJavaVM -> -6|FindClass
version unavailable|plain|hide java/lang/System;class app/Main;main print|--mainclass app.Main --minjre 1.8|5|Can not get the virtual machine version.|FindClass java/lang/System -> missing|app/Main
Java 8 below 11 though its VM says 25|plain|property java.version 1.8.0_381;property java.vm.version 25.381-b09;class app/Main;main print|--mainclass app.Main --minjre 11.0|6|Java virtual machine version 8.0 is too low, require 11.0 or higher.||app/Main
minor number below|plain|property java.version 9+181;class app/Main;main print|--mainclass app.Main --minjre 9.1|6|Java virtual machine version 9.0 is too low, require 9.1 or higher.||app/Main
equal version passes|plain|property java.version 11;class app/Main;main print|--mainclass app.Main --minjre 11.0|0||getProperty java.version -> 11|
Java 8 meets minjre 8|plain|property java.version 1.8.0_381;class app/Main;main print|--mainclass app.Main --minjre 8|0||getProperty java.version -> 1.8.0_381|
minjre without a value asks nothing|plain|class app/Main;main return|--mainclass app.Main --settings $scratch/empty-minjre.txt|0||main: return|getProperty
no java.version counts as 0.0|plain|class app/Main;main print|--mainclass app.Main --minjre 1.8|6|Java virtual machine version 0.0 is too low, require 8.0 or higher.|getProperty java.version -> null|app/Main
main class missing|plain|class app/Other|--mainclass app.Main|7|The main startup class could not be found.|ExceptionDescribe java/lang/NoClassDefFoundError|
no main method|plain|class app/Main|--mainclass app.Main|8|The main startup class is not valid, main method missing.|ExceptionDescribe java/lang/NoSuchMethodError|CallStaticVoidMethod
main throws|plain|class app/Main;main throw|--mainclass app.Main|1||ExceptionDescribe java/lang/RuntimeException|
main ends the process|plain|class app/Main;main exit 3|--mainclass app.Main|3||main: exit 3|DestroyJavaVM
main returns|plain|class app/Main;main return|--mainclass app.Main|0||DestroyJavaVM|
CASES

# --- the runtime beside the executable, which another account may change ------------------------
# Wine reads a file's owner and access list from its Unix owner and mode: another owner shows as
# ANONYMOUS LOGON, a mode others may write as Everyone's right to write. From the executable's
# folder (inner) down to the library each one counts; the folders above it do not.
inner=$scratch/inner
mkdir -p "$inner/rt"
cp "$doubles/plain/jvm.dll" "$inner/rt/jvm.dll"
printf 'class app/Main\nmain print\n' >"$inner/rt/jvm-double.txt"
"$WYR_LINUX_DIR/wyr-pack" -o "$inner/beside.exe" --launcher "$WYR_WIN64_DIR/wyr.exe" --jvmdll 'rt\jvm.dll' \
  --mainclass app.Main "$scratch/app.jar" >/dev/null || fail "packing beside"
# what | set-up | status | the entry the message names, below inner ("." for inner itself) | why
while IFS='|' read -r what setup expected entry detail; do
  # Another owner needs root to give.
  [ "$(id -u)" = 0 ] || [ "${setup#chown}" = "$setup" ] || continue
  [ "$(id -u)" != 0 ] || chown root "$inner/rt"
  chmod 755 "$scratch" "$inner" "$inner/rt" && chmod 644 "$inner/rt/jvm.dll"
  eval "$setup"
  out=$(cd "$scratch" && wine_run "$inner/beside.exe" /test | strip_cr; exit "${PIPESTATUS[0]}")
  status=$?
  if [ -z "$entry" ]; then
    expect_eq "beside, $what" "$expected " "$status $out"
  else
    [ "$entry" = . ] && entry=""
    expect_eq "beside, $what" \
      "$expected The Java runtime '$here\\inner\\rt\\jvm.dll' is not loaded: another account may change '$here\\inner$entry' ($detail)." \
      "$status $out"
  fi
done <<'CASES'
closed to others||0||
the folder above open to others|chmod 777 "$scratch"|0||
its folder open to others|chmod 777 "$inner/rt"|11|\rt|writable by Everyone
the library open to others|chmod 666 "$inner/rt/jvm.dll"|11|\rt\jvm.dll|writable by Everyone
the executable's folder open to others|chmod 777 "$inner"|11|.|writable by Everyone
its folder another account's|chown nobody "$inner/rt"|11|\rt|owner NT AUTHORITY\ANONYMOUS LOGON
CASES
chmod 700 "$scratch"

# --- a runtime that needs the DLLs of its bin folder -------------------------------------------------
# Once created it loads a native library of its own from bin by full path, as java.dll is
# loaded, which imports another DLL of bin: the folder must still be on the search path then,
# whether jvm.dll needed it to load or not (as a runtime whose C runtime the system has).
# Then it loads a library of the current folder by full path, as a program's System.loadLibrary
# does. The current folder holds a DLL under the name of one of bin's, as another account could
# leave one in a workdir: no load searches that folder, so it is never loaded, whether the
# process starts there or workdir takes it there.
mkdir -p "$scratch/work" "$scratch/start"
cp "$doubles/bin_folder/bin/jvmdep2.dll" "$scratch/work/workdll.dll"
cp "$doubles/planted/jvmdep.dll" "$scratch/work/jvmdep.dll"
mark=$scratch/planted-mark
# label | the folder of the double's jvm.dll | what it needs from bin (jvmdep.dll) is there | start folder | pack flags
while IFS='|' read -r label double dependency start flags; do
  rm -rf "$scratch/jre" && mkdir -p "$scratch/jre/bin/server"
  rm -f "$mark"
  cp "$doubles/$double/jvm.dll" "$scratch/jre/bin/server/"
  cp "$doubles/bin_folder/bin/jvmnative.dll" "$doubles/bin_folder/bin/jvmdep2.dll" "$scratch/jre/bin/"
  [ "$dependency" = no ] || cp "$doubles/bin_folder/bin/jvmdep.dll" "$scratch/jre/bin/"
  printf 'load %s\nload %s\nclass app/Main\nmain print\n' "$here\\jre\\bin\\jvmnative.dll" "$here\\work\\workdll.dll" \
    >"$scratch/jre/bin/server/jvm-double.txt"
  rm -f "$scratch/jre/bin/server/jvm-double.log"
  # shellcheck disable=SC2086 # the flags are words
  "$WYR_LINUX_DIR/wyr-pack" -o "$scratch/binfolder.exe" --launcher "$WYR_WIN64_DIR/wyr.exe" --mainclass app.Main \
    --jvmdll 'jre\bin\server\jvm.dll' $flags "$scratch/app.jar" >/dev/null || fail "packing binfolder"
  out=$(cd "$scratch/$start" && WYR_PLANTED_MARK=$(winpath "$mark") wine_run "$scratch/binfolder.exe" /test x | strip_cr
    exit "${PIPESTATUS[0]}")
  status=$?
  log=$(cat "$scratch/jre/bin/server/jvm-double.log" 2>/dev/null)
  expect_eq "$label: the DLL planted in the current folder is not loaded" "" "$(cat "$mark" 2>/dev/null)"
  if [ "$dependency" = yes ]; then
    expect_eq "$label: runs" "0 argument 0 [x]" "$status $out"
    expect_contains "$label: the runtime's own library loads later" "load $here\\jre\\bin\\jvmnative.dll -> loaded" "$log"
    expect_contains "$label: a library of the current folder loads by full path" \
      "load $here\\work\\workdll.dll -> loaded" "$log"
  else
    # What jvm.dll imports is not there, and the current folder's copy is not taken instead.
    expect_eq "$label" "1 Java Runtime Environment not found.
The system's reason: error 126: Module not found." "$status $out"
  fi
done <<'CASES'
bin folder: jvm.dll imports from bin|bin_folder/bin/server|yes|work|
bin folder: jvm.dll imports from bin, workdir|bin_folder/bin/server|yes|start|--workdir work
bin folder: jvm.dll loaded without bin|plain|yes|work|
bin folder without the DLL|bin_folder/bin/server|no|work|
bin folder without the DLL, workdir|bin_folder/bin/server|no|start|--workdir work
CASES

finish
