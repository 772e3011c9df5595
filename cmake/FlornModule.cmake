# Helpers that keep module CMakeLists.txt files short. A module is one static
# library (florn_<module>); its areas add their sources to it and their tests to
# the module's one GoogleTest executable (florn_<module>_tests). Libraries are
# unity builds: batches of sources compile as one unit, so the standard library
# and fmt are parsed once a batch (and ccache still caches every batch).

# Warnings for our own code only (third-party sources compile without them).
function(florn_warnings target)
  # GCC 12 reports maybe-uninitialized falsely through std::variant and
  # std::optional moves once sanitizers are on; it stays off for that reason.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow=local -Wno-maybe-uninitialized)
  if(FLORN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# florn_library(<module> [NO_UNITY] [SOURCES files...] [DEPS targets...])
# NO_UNITY keeps a module's library out of unity batches until its sources
# are free of clashing file-local names.
function(florn_library module)
  cmake_parse_arguments(M "NO_UNITY" "" "SOURCES;DEPS" ${ARGN})
  set(lib florn_${module})
  # An anchor source lets a module exist before its first area lands.
  set(anchor ${CMAKE_CURRENT_BINARY_DIR}/${lib}_anchor.cpp)
  file(CONFIGURE OUTPUT ${anchor} CONTENT "// ${lib}\n")
  add_library(${lib} STATIC ${anchor} ${M_SOURCES})
  target_include_directories(${lib} PUBLIC ${PROJECT_SOURCE_DIR}/desktop)
  target_link_libraries(${lib} PUBLIC ${M_DEPS})
  set(unity ON)
  if(M_NO_UNITY)
    set(unity OFF)
  endif()
  if(unity)
    florn_unity(${lib})
  endif()
  florn_warnings(${lib})
  set(FLORN_MODULE ${module} PARENT_SCOPE)
endfunction()

# Unity batches for one of our targets. A source that needs flags of its own
# sets SKIP_UNITY_BUILD_INCLUSION.
function(florn_unity target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${FLORN_UNITY_BATCH})
endfunction()

# florn_tests(<area> SOURCES files... [DEPS targets...]) adds an area's tests
# to florn_<module>_tests (the module set by the directory's florn_library) and
# registers each test case with CTest. Tests run in the module's build folder
# with FLORN_SOURCE_DIR pointing at the checkout (for fixtures). One executable
# a module keeps linking, the largest share of a sanitized build, small.
function(florn_tests area)
  cmake_parse_arguments(T "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT FLORN_MODULE)
    message(FATAL_ERROR "florn_tests(${area}) needs florn_library() earlier in this folder")
  endif()
  set(exe florn_${FLORN_MODULE}_tests)
  if(NOT TARGET ${exe})
    add_executable(${exe})
    target_link_libraries(${exe} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
    florn_warnings(${exe})
    # Test files compile in unity batches too. Each file keeps its file-local
    # names in `namespace FLORN_UNIT { ... }`, a namespace CMake names apart
    # for every file of a batch, where a library source would use an
    # anonymous one.
    florn_unity(${exe})
    set_target_properties(${exe} PROPERTIES UNITY_BUILD_UNIQUE_ID FLORN_UNIT)
    gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      PROPERTIES ENVIRONMENT "FLORN_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  endif()
  target_sources(${exe} PRIVATE ${T_SOURCES})
  target_link_libraries(${exe} PRIVATE ${T_DEPS})
endfunction()

# florn_embed_text(<target> <input> HEADER <include> NAMESPACE <ns> FUNCTION
# <name>) compiles the text file <input> (relative to the current source
# folder) into <target>: `std::string_view <ns>::<name>()` returns its bytes.
# The header that declares the function is the caller's.
set(FLORN_EMBED_TEXT_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedText.cmake)
function(florn_embed_text target input)
  cmake_parse_arguments(E "" "HEADER;NAMESPACE;FUNCTION" "" ${ARGN})
  set(abs ${CMAKE_CURRENT_SOURCE_DIR}/${input})
  set(cpp ${CMAKE_CURRENT_BINARY_DIR}/embedded/${E_FUNCTION}.cpp)
  add_custom_command(OUTPUT ${cpp}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${abs} -DCPP=${cpp} -DHEADER=${E_HEADER}
            -DNAMESPACE=${E_NAMESPACE} -DFUNCTION=${E_FUNCTION} -P ${FLORN_EMBED_TEXT_SCRIPT}
    DEPENDS ${abs} ${FLORN_EMBED_TEXT_SCRIPT}
    COMMENT "Embedding ${input}"
    VERBATIM)
  target_sources(${target} PRIVATE ${cpp})
  set_source_files_properties(${cpp} PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
