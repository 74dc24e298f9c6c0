# Entry and command dispatch under Linux and wine, and the layout of both Windows executables.
# SPDX-License-Identifier: Apache-2.0
wyr_integration_test(dispatch_linux foundation_dispatch.sh LABELS linux ARGS linux)
wyr_integration_test(dispatch_wine foundation_dispatch.sh LABELS wine ARGS wine)
wyr_integration_test(pe_layout foundation_pe.sh LABELS pe ARGS ${PROJECT_VERSION})
# Every target's launchers against the size limit, from the build folders there are.
wyr_integration_test(launcher_size launcher_size.sh LABELS pe ARGS ${WYR_LAUNCHER_SIZE_LIMIT})
# A launcher run without arguments asks for the service dispatcher and is handed any service start
# pending in the shared prefix, such as those the service tests set off: run alone.
if(TEST dispatch_wine)
  set_tests_properties(dispatch_wine PROPERTIES RUN_SERIAL TRUE)
endif()
# Includes that run against the layers, or around the platform seam.
wyr_integration_test(layer_check layer_check.sh LABELS tools)
# The one list of targets, the presets and wyr-pack against it.
wyr_integration_test(targets_list targets_list.sh LABELS tools)
# Every source file names its licence.
wyr_integration_test(licence_lines licence_lines.sh LABELS tools)
# shellcheck over the scripts of tools/ and tests/.
wyr_integration_test(shell_check shell_check.sh LABELS tools)
# clang-format over the C and C++ files.
wyr_integration_test(format_check format_check.sh LABELS tools)
# clang-tidy over the product code, with .clang-tidy's checks.
wyr_integration_test(tidy_check tidy_check.sh LABELS tools)
# clang-tidy goes over every product file: minutes, on a busy machine.
if(TEST tidy_check)
  set_tests_properties(tidy_check PROPERTIES TIMEOUT 1800)
endif()
# The string table source and the message ids made from it.
wyr_integration_test(string_table_source string_table_source.sh LABELS tools)
# The Windows JDK fetch, with an npm double in place of the registry.
wyr_integration_test(windows_jdk_fetch tools_fetch_jdk.sh LABELS tools)
# The counts tools/run-checks.sh reads from ctest's JUnit file.
wyr_integration_test(ctest_counts tools_ctest_counts.sh LABELS tools)
