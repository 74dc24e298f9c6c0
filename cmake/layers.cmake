# The subsystems as libraries, bottom up: each may include and link only the ones before it.
# tools/check_layers.py reads this order too. formats holds the ZIP, PE and ELF layouts that the
# launcher and wyr-pack both read: plain code over bytes, below the platform seam.
# SPDX-License-Identifier: Apache-2.0
set(WYR_LAYERS text formats platform config discovery vm service launcher)

# A folder per library holding links to the source folders it may include, so that an include
# that points up a layer names a file the compiler cannot find.
function(wyr_include_view name)
  set(view "${CMAKE_BINARY_DIR}/include-views/${name}")
  file(REMOVE_RECURSE "${view}")
  file(MAKE_DIRECTORY "${view}")
  foreach(folder IN LISTS ARGN)
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${view}/${folder}" SYMBOLIC)
  endforeach()
  set(include_view "${view}" PARENT_SCOPE)
endfunction()

# wyr_layer_libraries(COMPILE_OPTIONS...): one static library wyr_<layer> per layer, linked to
# the layer below it, compiled with the given options.
function(wyr_layer_libraries)
  set(below "")
  set(visible "")
  foreach(layer IN LISTS WYR_LAYERS)
    list(APPEND visible ${layer})
    if(layer STREQUAL "platform")
      file(GLOB sources CONFIGURE_DEPENDS platform/*.cpp platform/${WYR_PLATFORM}/*.cpp)
    else()
      file(GLOB sources CONFIGURE_DEPENDS ${layer}/*.cpp)
    endif()
    # The entry points belong to the executables.
    list(FILTER sources EXCLUDE REGEX "/launcher/main[^/]*\\.cpp$")
    add_library(wyr_${layer} STATIC ${sources})
    wyr_include_view(${layer} ${visible})
    target_include_directories(wyr_${layer} PRIVATE "${include_view}" "${generated_dir}" "${WYR_JDK_HOME}/include"
                               "${jni_md_dir}")
    # The generated message ids come before any layer is compiled.
    add_dependencies(wyr_${layer} wyr_string_table)
    target_compile_options(wyr_${layer} PRIVATE ${ARGN})
    if(below)
      target_link_libraries(wyr_${layer} PUBLIC wyr_${below})
    endif()
    set(below ${layer})
  endforeach()
  if(WIN32)
    target_link_libraries(wyr_platform PUBLIC advapi32)
  else()
    target_sources(wyr_platform PRIVATE "${generated_dir}/string_table_data.cpp")
    target_link_libraries(wyr_platform PUBLIC ${CMAKE_DL_LIBS} pthread)
  endif()
endfunction()
