#!/usr/bin/env bash
# A modular program under wine64 on the Windows JDK: modules beside the executable, and linked into a Windows runtime made here.
# SPDX-License-Identifier: Apache-2.0
. "$(dirname "$0")/module_lib.sh"
require_windows_jdk 17
export LC_ALL=C.UTF-8
unset CLASSPATH CLASS_PATH JAVA_HOME JRE_HOME
# One wine session for the whole script: a service manager just started answers erratically.
keep_wine_services
module_jars "$scratch/dist/mods"
exe_dir="$scratch/dist"

# pack NAME FLAGS...: NAME.exe in dist/, no jar of its own.
pack() { local name=$1; shift; "$WYR_LINUX_DIR/wyr-pack" -o "$exe_dir/$name.exe" --launcher "$WYR_WIN64_DIR/wyr.exe" \
  "$@" >/dev/null || fail "packing $name"; }
jvm="$(winpath "$windows_jdk")\\bin\\server\\jvm.dll"
pack app --main-module app --module-path mods --jvmdll "$jvm"
pack other --main-module app/org.example.app.Other --module-path mods --jvmdll "$jvm" --no-startup-cache

# Started from the scratch folder: the module folder is found beside the executable.
cd "$scratch" || exit 1
run other /test a b c
expect_eq "main class given" "0|other 3" "$status|$out"
run app /test one two
expect_eq "main class from the descriptor" "0|hello one,two in app, service false" "$status|$out"
wait_for_cache_helpers "$(wine_cache_folder)"
# -Xlog takes a relative file name: a drive's colon would end the selection.
printf 'option -Xlog:class+load=info:file=loaded.txt\r\n' >"$exe_dir/app.cfg"
run app /test again
expect_eq "second run" "0|hello again in app, service false" "$status|$out"
expect_contains "the second run maps the module's classes" "org.example.greet.Greeter source: shared objects file" \
  "$(strip_cr <"$scratch/loaded.txt" 2>/dev/null)"

# The Linux JDK's jlink links the Windows JDK's modules and the program's into a Windows runtime.
"$WYR_JDK_HOME/bin/jlink" --module-path "$windows_jdk/jmods:$exe_dir/mods" --add-modules app \
  --output "$scratch/linked/runtime" --strip-debug --no-header-files --no-man-pages || fail "jlink"
exe_dir="$scratch/linked"
pack app --main-module app --jvmdll 'runtime\bin\server\jvm.dll' --jre-order c --no-startup-cache
run app /test linked
expect_eq "linked: runs without a module path" "0|hello linked in app, service false" "$status|$out"

finish
