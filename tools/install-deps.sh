#!/usr/bin/env bash
# Installs, with apt, whatever the build, the release files (dpkg-dev, lintian), the tests, the checks
# (shellcheck, clang-format, clang-tidy) and the benchmark (Clojure, Rhino) need and the machine lacks.
# SPDX-License-Identifier: Apache-2.0
set -euo pipefail
need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
# Only 64-bit wine: these kernels cannot run 32-bit code, so no i386 architecture and no wine32.
for pkg in cmake make g++ clang libclang-rt-14-dev googletest libgtest-dev \
           g++-mingw-w64-x86-64 g++-mingw-w64-i686 binutils-mingw-w64 \
           wine64 openjdk-17-jdk-headless openjdk-17-jre zip unzip python3 locales \
           xvfb xdotool python3-pefile time osslsigncode openssl clojure rhino dpkg-dev lintian \
           shellcheck clang-format clang-tidy; do
  have "$pkg" || need+=("$pkg")
done
# npm fetches the Windows JDK; a machine whose Node.js came from elsewhere already has it.
command -v npm >/dev/null || need+=(npm)
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
# The Windows JDKs the wine tests run on, 17 and 11 (npm, not apt); WYR_WINDOWS_JDK=none does without them.
bash "$(dirname "$0")/fetch-windows-jdk.sh"
