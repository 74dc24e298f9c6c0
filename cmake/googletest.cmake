# GoogleTest for the unit tests: the system's package in a native build; in a cross build, built
# from the system's googletest sources with the cross compiler, since there is no packaged one.
# SPDX-License-Identifier: Apache-2.0
if(NOT CMAKE_CROSSCOMPILING)
  find_package(GTest REQUIRED)
  return()
endif()

set(WYR_GOOGLETEST_SOURCES "/usr/src/googletest" CACHE PATH "GoogleTest sources for cross builds")
if(NOT EXISTS "${WYR_GOOGLETEST_SOURCES}/googletest/CMakeLists.txt")
  message(FATAL_ERROR "No GoogleTest sources in ${WYR_GOOGLETEST_SOURCES}: install the googletest package")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_SHARED_LIBS OFF)
add_subdirectory("${WYR_GOOGLETEST_SOURCES}/googletest" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
# Its own sources are not this tree's: their warnings are shown, never fatal. Its headers reach
# the tests as system headers, which are held to nothing.
foreach(target gtest gtest_main)
  target_compile_options(${target} PRIVATE -Wno-error)
endforeach()
if(MINGW)
  # MinGW's win32 thread model has no std::mutex or std::condition_variable, of which GoogleTest
  # makes the start signal of its threads: every user of its headers gets one made of a Win32 event.
  target_compile_definitions(gtest PUBLIC GTEST_HAS_NOTIFICATION_=1)
  target_include_directories(gtest PUBLIC "${CMAKE_SOURCE_DIR}")
  target_compile_options(gtest PUBLIC -include "${CMAKE_SOURCE_DIR}/tests/unit/support/win32/gtest_notification.h")
endif()
# Newer sources name their targets GTest::gtest themselves.
if(NOT TARGET GTest::gtest)
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
endif()
