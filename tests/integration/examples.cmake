# The example applications, packaged as the demo packages them, on a real Java runtime.
# SPDX-License-Identifier: Apache-2.0
wyr_integration_test(examples_linux examples_linux.sh LABELS linux)
