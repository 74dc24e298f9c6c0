# The packager's Class-Path resolution and name escaping that fuzz_class_path_entry exercises.
# SPDX-License-Identifier: Apache-2.0
target_sources(fuzz_class_path_entry PRIVATE
  "${CMAKE_SOURCE_DIR}/wyr-pack/jar/class_path_entry.cpp"
  "${CMAKE_SOURCE_DIR}/wyr-pack/io/file_io.cpp"
  "${CMAKE_SOURCE_DIR}/wyr-pack/io/console_output.cpp")
target_compile_definitions(fuzz_class_path_entry PRIVATE _FILE_OFFSET_BITS=64 WYR_PACK_BINARY_OPEN=0)
