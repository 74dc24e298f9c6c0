# The packager: round trip on Linux, error handling, PE service texts, the Windows build under wine, merging.
# SPDX-License-Identifier: Apache-2.0
wyr_integration_test(pack_roundtrip pack_roundtrip.sh LABELS linux)
wyr_integration_test(pack_errors pack_errors.sh LABELS linux)
# The command line flag by flag, as --help lists them.
wyr_integration_test(pack_flags pack_flags.sh LABELS linux)
wyr_integration_test(pack_pe pack_pe.sh LABELS pe)
wyr_integration_test(pack_wine pack_wine.sh LABELS wine)
# Merged jars against the same jars on the class path, and Class-Path entries against what
# java -jar loads from them: checks, each Linux runtime, the Windows JDK.
foreach(script pack_merge pack_class_path)
  wyr_integration_test(${script} ${script}.sh LABELS linux ARGS checks)
  foreach(runtime java-17-openjdk-amd64 temurin-25-jdk-amd64)
    if(EXISTS "/usr/lib/jvm/${runtime}/lib/server/libjvm.so")
      wyr_integration_test(${script}_${runtime} ${script}.sh LABELS linux ARGS run "/usr/lib/jvm/${runtime}")
    endif()
  endforeach()
  wyr_integration_test(${script}_wine ${script}.sh LABELS wine ARGS wine)
endforeach()
# Names from the jars on the terminal: warnings and --inspect.
wyr_integration_test(pack_shown_names pack_shown_names.sh LABELS linux)
if(EXISTS "/usr/lib/jvm/java-17-openjdk-amd64/lib/server/libjvm.so")
  # Rewritten manifests of every line-end mix against java -jar of the originals.
  wyr_integration_test(pack_manifest_lines pack_manifest_lines.sh LABELS linux
    ARGS "/usr/lib/jvm/java-17-openjdk-amd64")
endif()
# Service files of hostile jars: refused past the limits, joined within them.
wyr_integration_test(pack_joined_services pack_joined_services.sh LABELS linux)
# Launchers chosen by target name, installed or in the build tree; the version.
wyr_integration_test(pack_targets pack_targets.sh LABELS linux)
