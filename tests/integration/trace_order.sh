#!/usr/bin/env bash
# The trace's topics come in the order docs/trace.md lists them, as one run meets them.
# SPDX-License-Identifier: Apache-2.0
. "$(dirname "$0")/lib.sh"
jar="$WYR_LINUX_DIR/examples/hello/hello.jar"
export JAVA_HOME="$WYR_JDK_HOME"

# The documented topics, in order, each once: the first backquoted word of each item of the list.
# The list is the document's first one, up to the blank line after it.
mapfile -t documented < <(awk '/^- / { list = 1 } list && /^$/ { exit }
  list && /^- `/ { split($0, part, "`"); if (!seen[part[2]]++) print part[2] }' "$WYR_SOURCE_DIR/docs/trace.md")
[ "${#documented[@]}" -ge 6 ] || fail "docs/trace.md lists ${#documented[@]} topics; its list was not read"

# One run that meets most topics: a class path entry passed over in a start folder others may
# write, the runtime search, the cache, a workdir, a splash image no display shows, and a main
# class its module lacks.
mkdir -p "$scratch/app" "$scratch/open" "$scratch/work"
chmod 777 "$scratch/open"
cp "$jar" "$scratch/open/extra.jar"
printf 'not an image' >"$scratch/app/splash.png"
"$WYR_LINUX_DIR/wyr-pack" -o "$scratch/app/traced" --main-module java.base/no.Such --classpath extra.jar \
  --option -splash:splash.png --workdir "$scratch/work" "$jar" >/dev/null || fail "wyr-pack"
trace=$(cd "$scratch/open" && DISPLAY='' WYR_DEBUG=1 "$scratch/app/traced" /test 2>&1 >/dev/null)

# Each line's topic: a documented one it starts with, the start folder's path line, or else one of
# the runtime search's strategies.
topics=$(while IFS= read -r line; do
  case $line in wyr:\ *) ;; *) continue ;; esac
  line=${line#wyr: }
  topic=search
  for name in "${documented[@]}"; do
    case $line in "$name "*) [ "${#name}" -gt "${#topic}" ] || [ "$topic" = search ] && topic=$name ;; esac
  done
  case $topic:$line in path:*": passed over in the start folder"*) ;; path:*) topic=search ;; esac
  echo "$topic"
done <<<"$trace" | awk '!seen[$0]++')

expect_eq "the topics this run meets, in their order" "settings
path
search
cache
library
splash
main module" "$topics"
# Their order as the document lists them.
last=-1
while IFS= read -r topic; do
  place=-1
  for index in "${!documented[@]}"; do [ "${documented[$index]}" = "$topic" ] && place=$index; done
  [ "$place" -ge 0 ] || fail "topic '$topic' is not in docs/trace.md's list"
  [ "$place" -gt "$last" ] || fail "topic '$topic' comes at run time after one docs/trace.md lists later"
  last=$place
done <<<"$topics"
finish
