# The packager's manifest reader that fuzz_jar_manifest exercises.
target_sources(fuzz_jar_manifest PRIVATE "${CMAKE_SOURCE_DIR}/wyr-pack/jar/jar_manifest.cpp")
