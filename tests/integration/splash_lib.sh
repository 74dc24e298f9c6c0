# Shared by the splash screen tests: a virtual screen kept in a file, the test program, its images.
# shellcheck shell=bash disable=SC2154 # scratch and test_name come from lib.sh, which the test sources first
# The program waits while the screen is looked at; the images are plain colours that nothing else on
# the screen has.
# SPDX-License-Identifier: Apache-2.0
splash_width=200
splash_height=120
archive_colour=2e8b57
file_colour=b22222
# The share of the image's pixels a screenshot must show: the pointer sits in the screen's middle.
splash_pixels=$((splash_width * splash_height * 9 / 10))

# start_screen: an Xvfb display of its own whose screen is written to $scratch/screen/Xvfb_screen0.
xvfb=
start_screen() {
  command -v Xvfb >/dev/null || { fail "Xvfb is missing: run tools/install-deps.sh"; finish; }
  mkdir -p "$scratch/screen"
  Xvfb -displayfd 3 -screen 0 800x600x24 -fbdir "$scratch/screen" -nolisten tcp 3>"$scratch/display" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
  [ -s "$scratch/display" ] || { fail "Xvfb did not start"; finish; }
  DISPLAY=:$(cat "$scratch/display")
  export DISPLAY
}
stop_screen() { [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; xvfb=; }

# build_splash_jar: $scratch/splash.jar, whose manifest names images/splash.png, and
# $scratch/pictures/disk.png beside where the executables go, of another colour.
build_splash_jar() {
  local image=$WYR_SOURCE_DIR/tests/integration/splash_image.py
  "$WYR_JDK_HOME/bin/javac" --release 11 -d "$scratch/classes" "$WYR_SOURCE_DIR"/tests/integration/splash_java/splashtest/*.java ||
    fail "javac"
  mkdir -p "$scratch/classes/images" "$scratch/pictures"
  python3 "$image" png "$scratch/classes/images/splash.png" $splash_width $splash_height $archive_colour
  python3 "$image" png "$scratch/pictures/disk.png" $splash_width $splash_height $file_colour
  printf 'Main-Class: splashtest.Splash\nSplashScreen-Image: images/splash.png\n' >"$scratch/splash.mf"
  "$WYR_JDK_HOME/bin/jar" cfm "$scratch/splash.jar" "$scratch/splash.mf" -C "$scratch/classes" . || fail "jar"
}

# screen_pixels COLOUR: how many pixels of the screen have that colour now.
screen_pixels() { python3 "$WYR_SOURCE_DIR/tests/integration/splash_image.py" count "$scratch/screen/Xvfb_screen0" "$1"; }

# watch_splash LABEL COLOUR COMMAND...: runs the command (the program, whose last argument is
# $scratch/done) in the background; once the program has said what it sees, the screen must show
# the colour, or, where COLOUR is -, neither image. Sets out (the command's output) and status.
watch_splash() {
  local label=$1 colour=$2 shown
  shift 2
  rm -f "$scratch/done" "$scratch/out"
  "$@" >"$scratch/out" 2>"$scratch/err" &
  local program=$!
  for _ in $(seq 600); do [ -s "$scratch/out" ] && break; sleep 0.1; done
  if [ "$colour" = - ]; then
    expect_eq "$label: no image on the screen" "0 0" "$(screen_pixels $archive_colour) $(screen_pixels $file_colour)"
  elif shown=$(screen_pixels "$colour") && [ "$shown" -lt "$splash_pixels" ]; then
    fail "$label: the screen shows $shown pixels of $colour, fewer than $splash_pixels"
    python3 "$WYR_SOURCE_DIR/tests/integration/splash_image.py" topng "$scratch/screen/Xvfb_screen0" "/tmp/$test_name-$$.png"
    echo "$label: the screen is in /tmp/$test_name-$$.png" >&2
  fi
  touch "$scratch/done"
  wait "$program"
  # shellcheck disable=SC2034 # status and out are for the caller
  status=$?
  # shellcheck disable=SC2034 # for the caller
  out=$(strip_cr <"$scratch/out")
}
