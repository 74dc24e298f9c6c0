# The Java program's arguments under wine: wildcards against java.exe, the windowless launcher's first argument.
# SPDX-License-Identifier: Apache-2.0
wyr_integration_test(arguments_wine arguments_wine.sh LABELS wine)
