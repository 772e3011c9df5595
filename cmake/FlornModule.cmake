# Helpers that keep module CMakeLists.txt files short. A module is one static
# library (florn_<module>); its areas add their sources to it and each area has
# its own GoogleTest executable, so an area's tests build and run on their own.

# Warnings for our own code only (third-party sources compile without them).
function(florn_warnings target)
  # GCC 12 reports maybe-uninitialized falsely through std::variant and
  # std::optional moves once sanitizers are on; it stays off for that reason.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow=local -Wno-maybe-uninitialized)
  if(FLORN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# florn_library(<module> [SOURCES files...] [DEPS targets...])
function(florn_library module)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS" ${ARGN})
  set(lib florn_${module})
  # An anchor source lets a module exist before its first area lands.
  set(anchor ${CMAKE_CURRENT_BINARY_DIR}/${lib}_anchor.cpp)
  file(CONFIGURE OUTPUT ${anchor} CONTENT "// ${lib}\n")
  add_library(${lib} STATIC ${anchor} ${M_SOURCES})
  target_include_directories(${lib} PUBLIC ${PROJECT_SOURCE_DIR}/desktop)
  target_link_libraries(${lib} PUBLIC ${M_DEPS})
  target_precompile_headers(${lib} PRIVATE ${PROJECT_SOURCE_DIR}/desktop/base/pch.hpp)
  florn_warnings(${lib})
endfunction()

# florn_tests(<name> SOURCES files... [DEPS targets...]) builds florn_<name>_tests
# and registers each test case with CTest. Tests run in their build folder with
# FLORN_SOURCE_DIR pointing at the checkout (for fixtures).
function(florn_tests name)
  cmake_parse_arguments(T "" "" "SOURCES;DEPS" ${ARGN})
  set(exe florn_${name}_tests)
  add_executable(${exe} ${T_SOURCES})
  target_link_libraries(${exe} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_precompile_headers(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/desktop/base/pch.hpp)
  florn_warnings(${exe})
  gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "FLORN_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
