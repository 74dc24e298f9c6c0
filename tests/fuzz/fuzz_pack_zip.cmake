# The packager's readers that fuzz_pack_zip exercises.
# SPDX-License-Identifier: Apache-2.0
target_sources(fuzz_pack_zip PRIVATE
  "${CMAKE_SOURCE_DIR}/wyr-pack/zip/zip_archive.cpp"
  "${CMAKE_SOURCE_DIR}/wyr-pack/zip/inflate.cpp"
  "${CMAKE_SOURCE_DIR}/wyr-pack/zip/deflate.cpp"
  "${CMAKE_SOURCE_DIR}/wyr-pack/image/stub_strings.cpp"
  "${CMAKE_SOURCE_DIR}/wyr-pack/image/resource_tree.cpp"
  "${CMAKE_SOURCE_DIR}/wyr-pack/image/version_record.cpp"
  "${CMAKE_SOURCE_DIR}/wyr-pack/image/icon_group.cpp")
# tools/run-fuzz.sh looks for the targets at the build folder's top.
set_target_properties(fuzz_pack_zip PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
