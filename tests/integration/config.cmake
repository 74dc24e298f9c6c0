# Launch configuration on real files: the Linux build, and the Windows build under wine.
# SPDX-License-Identifier: Apache-2.0
wyr_integration_test(config_sources_linux config_sources.sh LABELS linux ARGS linux)
wyr_integration_test(config_sources_wine config_sources.sh LABELS wine ARGS wine)
