# Launching Java: real runtimes on Linux; under wine64 the scripted runtime double and the Windows JDKs;
# the start-up cache and modular programs on both.
# SPDX-License-Identifier: Apache-2.0
foreach(runtime java-17-openjdk-amd64 temurin-25-jdk-amd64)
  if(EXISTS "/usr/lib/jvm/${runtime}/lib/server/libjvm.so")
    wyr_integration_test(vm_launch_${runtime} vm_linux.sh LABELS linux ARGS "/usr/lib/jvm/${runtime}")
    wyr_integration_test(startup_cache_${runtime} startup_cache_linux.sh LABELS linux ARGS "/usr/lib/jvm/${runtime}")
    wyr_integration_test(module_launch_${runtime} module_linux.sh LABELS linux ARGS "/usr/lib/jvm/${runtime}")
  endif()
endforeach()
# Root against another account's files: one runtime is enough.
foreach(runtime java-17-openjdk-amd64 temurin-25-jdk-amd64)
  if(EXISTS "/usr/lib/jvm/${runtime}/lib/server/libjvm.so" AND NOT TEST foothold_linux)
    wyr_integration_test(foothold_linux foothold_linux.sh LABELS linux ARGS "/usr/lib/jvm/${runtime}")
  endif()
endforeach()
wyr_integration_test(vm_launch_wine vm_wine.sh LABELS wine)
# Each Windows JDK that tools/fetch-windows-jdk.sh fetches: 17, and 11, whose archive comes from
# options of its own.
foreach(feature 17 11)
  wyr_integration_test(vm_launch_wine_jdk${feature} vm_wine_jdk.sh LABELS wine ARGS ${feature})
  # Its registry keys live in the prefix that every wine test shares.
  if(TEST vm_launch_wine_jdk${feature})
    set_tests_properties(vm_launch_wine_jdk${feature} PROPERTIES RUN_SERIAL TRUE)
  endif()
  wyr_integration_test(startup_cache_wine_jdk${feature} startup_cache_wine.sh LABELS wine ARGS ${feature})
  # The cache folder in the prefix's profile is shared too: the other wine tests' programs write
  # their archives there, which this one counts.
  if(TEST startup_cache_wine_jdk${feature})
    set_tests_properties(startup_cache_wine_jdk${feature} PROPERTIES RUN_SERIAL TRUE)
  endif()
endforeach()
wyr_integration_test(module_launch_wine_jdk module_wine_jdk.sh LABELS wine)
# The splash screen, on a virtual screen; the runtime's splash library comes with openjdk-17-jre.
wyr_integration_test(splash_linux splash_linux.sh LABELS linux ARGS "/usr/lib/jvm/java-17-openjdk-amd64")
wyr_integration_test(splash_wine splash_wine.sh LABELS wine)
