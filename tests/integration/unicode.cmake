# Windows beyond the ANSI code page, and Authenticode-signed executables.
# SPDX-License-Identifier: Apache-2.0
wyr_integration_test(signed_pe signed_pe.sh LABELS pe)
wyr_integration_test(unicode_wine unicode_wine.sh LABELS wine)
# It registers a service in the prefix that every wine test shares.
if(TEST unicode_wine)
  set_tests_properties(unicode_wine PROPERTIES RUN_SERIAL TRUE)
endif()
wyr_integration_test(unicode_jdk_wine unicode_jdk_wine.sh LABELS wine)
