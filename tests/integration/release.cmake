# The release files: the Debian package installed and purged, lintian, the Windows zip's wyr-pack.exe.
# SPDX-License-Identifier: Apache-2.0
wyr_integration_test(release_dist release_dist.sh LABELS wine)
