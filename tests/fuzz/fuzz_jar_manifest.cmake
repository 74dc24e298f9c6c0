# The packager's manifest reader that fuzz_jar_manifest exercises.
# SPDX-License-Identifier: Apache-2.0
target_sources(fuzz_jar_manifest PRIVATE "${CMAKE_SOURCE_DIR}/wyr-pack/jar/jar_manifest.cpp")
