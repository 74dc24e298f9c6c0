# Application folders: the executable beside a runtime linked by jlink, for Linux and for Windows under wine.
# SPDX-License-Identifier: Apache-2.0
wyr_integration_test(folder_linux folder_linux.sh LABELS linux)
wyr_integration_test(folder_wine folder_wine.sh LABELS wine)
wyr_integration_test(folder_errors folder_errors.sh LABELS pe)
