# The modular test program of module_java for the module scripts: greet, and app that requires it.
# shellcheck shell=bash
# SPDX-License-Identifier: Apache-2.0
. "$(dirname "$0")/lib.sh"

# module_jars FOLDER: greet.jar and app.jar, whose descriptor names org.example.app.Main, in FOLDER.
# app reads the class path, where the bridge lies, as the launcher lets it at run time.
module_jars() {
  "$WYR_JDK_HOME/bin/javac" -d "$scratch/classes" --module-source-path "$WYR_SOURCE_DIR/tests/integration/module_java" \
    --add-reads app=ALL-UNNAMED -cp "$WYR_LINUX_DIR/bridge/classes" -m greet,app || fail "javac"
  mkdir -p "$1"
  "$WYR_JDK_HOME/bin/jar" --create --file "$1/greet.jar" -C "$scratch/classes/greet" . || fail "jar greet"
  "$WYR_JDK_HOME/bin/jar" --create --file "$1/app.jar" --main-class org.example.app.Main \
    -C "$scratch/classes/app" . || fail "jar app"
}
