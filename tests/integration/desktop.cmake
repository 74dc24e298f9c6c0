# The windowless launcher under wine on the real Windows runtime, with a virtual display for its window.
# SPDX-License-Identifier: Apache-2.0
wyr_integration_test(desktop_wine desktop_wine.sh LABELS wine)
