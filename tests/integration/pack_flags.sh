#!/usr/bin/env bash
# wyr-pack's command line, flag by flag as --help lists them: a value missing, empty or given twice,
# each flag beside --inspect, and the refusals that weigh one flag against another.
# SPDX-License-Identifier: Apache-2.0
. "$(dirname "$0")/pack_lib.sh"
mkdir "$scratch/work" && cd "$scratch/work" || exit 1
# Checks that come after the JARs are read need one that reads.
make_jar a.jar Hi "hi" Hi

help=$("$pack" --help) || fail "--help failed"
# One line per option line of --help: its flags (the short form too), whether it takes a value, and
# whether its text says it is repeatable.
flags=$(python3 -c '
import re, sys
rows = []
for line in sys.stdin.read().splitlines():
    match = re.match(r"  ((?:-[a-z], )?--[a-z-]+)( \S+)?", line)
    if match:
        rows.append([match.group(1).split(", "), bool(match.group(2)), False])
    elif rows and line.startswith("   "):
        pass
    else:
        continue
    rows[-1][2] = rows[-1][2] or "(repeatable)" in line
for names, valued, repeatable in rows:
    for name in names:
        print(name, "valued" if valued else "switch", "repeatable" if repeatable else "once")
' <<<"$help")
[ -n "$flags" ] || fail "no option lines in --help"

# A value each flag takes; x for the rest.
good_value() {
  case $1 in
    --target) echo linux-x86_64 ;;
    --version-info) echo ProductName=a ;;
    --minjre) echo 11 ;;
    --jre-order) echo ep ;;
    --stop-timeout) echo 5 ;;
    --restart) echo no ;;
    --service-hardening) echo on ;;
    --log-size) echo 10M ;;
    --log-files) echo 3 ;;
    --main-module) echo app ;;
    --property | --env) echo a=b ;;
    *) echo x ;;
  esac
}

# What each flag says of an empty value: a file name, a value, or the flag's own rule; a flag that
# takes an empty value (a VM option, say) says nothing of it.
empty_message() {
  case $1 in
    -o | --output | --target | --launcher | --settings | --inspect | --icon) echo "$1 needs a file name" ;;
    --runtime | --jlink | --name | --add-modules) echo "$1 needs a value" ;;
    --version-info) echo "--version-info takes KEY=VALUE with a KEY of" ;;
    --mainclass) echo "--mainclass needs a class name" ;;
    --property | --env) echo "$1 takes NAME=VALUE, not ''" ;;
    --minjre) echo "--minjre takes a version such as" ;;
    --jre-order) echo "--jre-order takes letters of c, s, i, e and p" ;;
    --stop-timeout) echo "--stop-timeout takes whole seconds" ;;
    --restart) echo "--restart takes no or on-failure, not ''" ;;
    --service-hardening) echo "--service-hardening takes on or off, not ''" ;;
    --service-account) echo "--service-account needs an account name" ;;
    --log-folder | --workdir) echo "$1 needs a folder" ;;
    --log-size) echo "--log-size takes a size" ;;
    --log-files) echo "--log-files takes a number" ;;
    --main-module) echo "--main-module takes a module NAME or NAME/CLASS" ;;
    --service-name) echo "the service name '' holds characters other than" ;;
    --option | --classpath | --jvmdll | --module-path | --display-name | --description | --depends) echo - ;;
    *) echo "?" ;;
  esac
}

# expect_refusal NAME MESSAGE ARGUMENTS...: status 2 and the message, in the packager's one line.
expect_refusal() {
  local name=$1 message=$2
  shift 2
  "$pack" "$@" >"$scratch/stdout" 2>"$scratch/stderr"
  expect_eq "$name: status" 2 $?
  expect_eq "$name: message" "wyr-pack: $message (see wyr-pack --help)" "$(cat "$scratch/stderr")"
}

expect_refusal_containing() {
  local name=$1 message=$2
  shift 2
  "$pack" "$@" >"$scratch/stdout" 2>"$scratch/stderr"
  local status=$?
  # A refusal of the command line says 2; one found while packaging says 1.
  [ "$status" -eq 1 ] || [ "$status" -eq 2 ] || fail "$name: status $status"
  expect_contains "$name: message" "$message" "$(cat "$scratch/stderr")"
}

while read -r flag kind uses; do
  value=$(good_value "$flag")
  # Beside --inspect every flag is refused, whatever it sets.
  case $flag in
    --inspect | --list-targets) ;;
    *)
      if [ "$kind" = valued ]; then
        expect_refusal "$flag beside --inspect" "--inspect takes only the file to inspect" --inspect x "$flag" "$value"
        expect_refusal "$flag before --inspect" "--inspect takes only the file to inspect" "$flag" "$value" --inspect x
      else
        expect_refusal "$flag beside --inspect" "--inspect takes only the file to inspect" --inspect x "$flag"
      fi
      ;;
  esac
  [ "$kind" = valued ] || continue
  expect_refusal "$flag without its value" "$flag needs a value" -o out a.jar "$flag"
  if [ "$uses" = once ]; then
    expect_refusal "$flag twice" "$flag given twice" "$flag" "$value" "$flag" "$value"
    # The second value missing is the fault named, not the repetition.
    expect_refusal "$flag twice, the second without value" "$flag needs a value" "$flag" "$value" "$flag"
  fi
  message=$(empty_message "$flag")
  [ "$message" = "?" ] && fail "$flag: --help lists it, this test has no case for its empty value"
  if [ "$message" != - ]; then
    output=(-o out)
    case $flag in -o | --output) output=() ;; esac
    expect_refusal_containing "$flag with an empty value" "$message" "${output[@]}" "$flag" "" a.jar
    # A flag that begins with -- also takes its value after '='.
    [ "$flag" = -o ] || expect_refusal_containing "$flag= with an empty value" "$message" "${output[@]}" "$flag=" a.jar
  fi
done <<<"$flags"

# name | message | arguments, separated by '|'
while IFS='|' read -r -a fields; do
  expect_refusal "${fields[0]}" "${fields[1]}" "${fields[@]:2}"
done <<CASES
-o and --output are one flag|--output given twice|-o|a|--output|b|a.jar
a file name's second use is named before its emptiness|--settings given twice|--settings|a|--settings=|a.jar
a value's emptiness is named before its second use|--runtime needs a value|--runtime|a|--runtime=|a.jar
the short form takes no '='|unknown option -o=out|-o=out|a.jar
an unknown flag|unknown option --frobnicate|--frobnicate=1|a.jar
--target and --launcher|--target and --launcher both choose the launcher; give one of them|-o|out|--target|linux-x86_64|--launcher|l|a.jar
no output|no output file: give -o OUT|a.jar
folder flags without --runtime|--jlink, --add-modules and --name make an application folder: give --runtime JDK|-o|out|--add-modules|m|a.jar
nothing to package|no JAR to package|-o|out
--inspect with a JAR|--inspect takes only the file to inspect|--inspect|x|a.jar
CASES

# --help, -h and --version answer at once, whatever follows them; what comes before them is read first.
for first in --help -h --version --list-targets; do
  "$pack" "$first" --frobnicate >"$scratch/stdout" 2>"$scratch/stderr"
  expect_eq "$first before an unknown flag: status" 0 $?
  expect_eq "$first before an unknown flag: no complaint" "" "$(cat "$scratch/stderr")"
done
expect_refusal_containing "--target names a known target" "not 'nope'" --target nope
expect_refusal "an unknown flag before --help" "unknown option --frobnicate" --frobnicate --help
expect_eq "-h is --help" "$help" "$("$pack" -h)"
# A switch takes no value; what follows '=' is let be, as it always was.
expect_eq "--help=x is --help" "$help" "$("$pack" --help=x)"
# Switches may be given again.
expect_refusal "a switch given twice" "no output file: give -o OUT" --gui --gui --no-bridge --no-bridge a.jar
finish
