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

# florn_library(<module> [SOURCES files...] [DEPS targets...]) makes the
# module's library; its sources compile in unity batches, so the file-local
# names of a module's sources are distinct across the module.
function(florn_library module)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS" ${ARGN})
  set(lib florn_${module})
  # An anchor source lets a module exist before its first area lands.
  set(anchor ${CMAKE_CURRENT_BINARY_DIR}/${lib}_anchor.cpp)
  file(CONFIGURE OUTPUT ${anchor} CONTENT "// ${lib}\n")
  add_library(${lib} STATIC ${anchor} ${M_SOURCES})
  target_include_directories(${lib} PUBLIC ${PROJECT_SOURCE_DIR}/desktop)
  target_link_libraries(${lib} PUBLIC ${M_DEPS})
  florn_unity(${lib})
  florn_warnings(${lib})
  set(FLORN_MODULE ${module} PARENT_SCOPE)
endfunction()

# Unity batches for one of our targets. A source that must compile alone
# sets SKIP_UNITY_BUILD_INCLUSION. UNIQUE_ID names a macro each batch defines
# anew, with a value of its own, before every source it includes. A source's
# FLORN_UNITY_DEFINITIONS (NAME=VALUE...) are macros its batch defines just
# before it and undefines after it, as its own compile definitions would be.
#
# The batch files are our own rather than CMake's UNITY_BUILD: CMake's include
# every source by its absolute path, which puts the checkout's folder into
# __FILE__ (every test assertion) and into the batch file itself, so a clone in
# another folder misses the compiler cache for all of them. Ours include a
# source through its path from the checkout's root, found on a quote-include
# path that ccache's base_dir makes relative, so the batches' text and the
# compiler's input are the same in every folder. The batches are written once
# the whole tree is configured (a target's sources are complete then) and
# follow the rules CMake's batching does: sources in the target's order, each
# language on its own, FLORN_UNITY_BATCH of them a batch (or the target's own
# FLORN_UNITY_BATCH property: a target whose sources are heavy takes smaller
# batches, so no one compile holds too much memory). Sources with flags,
# definitions or include folders of their own batch with those that have the
# same ones, and their batch compiles with them (one such source alone keeps
# its own unit); so do the sources that include one of the target's apart
# headers (florn_unity_apart).
function(florn_unity target)
  cmake_parse_arguments(U "" "UNIQUE_ID" "" ${ARGN})
  set_property(TARGET ${target} PROPERTY FLORN_UNITY_ID "${U_UNIQUE_ID}")
  get_property(targets GLOBAL PROPERTY FLORN_UNITY_TARGETS)
  if(NOT targets)
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL florn_unity_write_all)
  endif()
  set_property(GLOBAL APPEND PROPERTY FLORN_UNITY_TARGETS ${target})
endfunction()

function(florn_unity_write_all)
  get_property(targets GLOBAL PROPERTY FLORN_UNITY_TARGETS)
  foreach(target IN LISTS targets)
    florn_unity_write(${target})
  endforeach()
endfunction()

# The language a source of <target> compiles as, or "" for one no batch takes.
function(florn_unity_language out target source)
  get_source_file_property(lang "${source}" TARGET_DIRECTORY ${target} LANGUAGE)
  if(NOT lang)
    get_filename_component(ext "${source}" LAST_EXT)
    if(ext STREQUAL ".c")
      set(lang C)
    elseif(ext MATCHES "^\\.(cpp|cc|cxx|c\\+\\+|C)$")
      set(lang CXX)
    endif()
  endif()
  if(NOT lang MATCHES "^(C|CXX)$")
    set(lang "")
  endif()
  set(${out} "${lang}" PARENT_SCOPE)
endfunction()

# The includes a file of the checkout names, once a configure: each as the
# absolute path of the checkout's header it names (from desktop/, as every
# quoted include here is) or, for any other, as written ("<vector>").
function(florn_file_includes out file)
  string(MD5 key "${file}")
  get_property(known GLOBAL PROPERTY FLORN_INCLUDES_${key} SET)
  if(NOT known)
    set(includes "")
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS lines)
      if(line MATCHES "include[ \t]*\"([^\"]+)\"")
        set(name "${CMAKE_MATCH_1}")
        if(EXISTS "${PROJECT_SOURCE_DIR}/desktop/${name}")
          list(APPEND includes "${PROJECT_SOURCE_DIR}/desktop/${name}")
        else()
          list(APPEND includes "\"${name}\"")
        endif()
      elseif(line MATCHES "include[ \t]*(<[^>]+>)")
        list(APPEND includes "${CMAKE_MATCH_1}")
      endif()
    endforeach()
    set_property(GLOBAL PROPERTY FLORN_INCLUDES_${key} "${includes}")
  endif()
  get_property(includes GLOBAL PROPERTY FLORN_INCLUDES_${key})
  set(${out} "${includes}" PARENT_SCOPE)
endfunction()

# Whether <file> includes the checkout's header <header> (an absolute path),
# itself or through other headers of the checkout.
function(florn_file_reaches out file header)
  string(MD5 key "${file}|${header}")
  get_property(known GLOBAL PROPERTY FLORN_REACHES_${key} SET)
  if(NOT known)
    # Taken as no while it is open: an include cycle ends there.
    set_property(GLOBAL PROPERTY FLORN_REACHES_${key} OFF)
    florn_file_includes(includes "${file}")
    set(reaches OFF)
    if(header IN_LIST includes)
      set(reaches ON)
    else()
      foreach(include IN LISTS includes)
        if(IS_ABSOLUTE "${include}")
          florn_file_reaches(reaches "${include}" "${header}")
          if(reaches)
            break()
          endif()
        endif()
      endforeach()
    endif()
    set_property(GLOBAL PROPERTY FLORN_REACHES_${key} ${reaches})
  endif()
  get_property(reaches GLOBAL PROPERTY FLORN_REACHES_${key})
  set(${out} ${reaches} PARENT_SCOPE)
endfunction()

# florn_headers_below(<out> <header> <folder>) names, in the form
# florn_precompile takes, the headers outside <folder> (a folder of desktop/)
# that <header> (a quoted include from desktop/) reaches through the headers
# inside it: the lower modules' headers and the standard and third-party ones,
# in the order first reached.
function(florn_headers_below out header folder)
  set(inside "${PROJECT_SOURCE_DIR}/desktop/${folder}/")
  set(open "${PROJECT_SOURCE_DIR}/desktop/${header}")
  set(seen ${open})
  set(below "")
  while(open)
    list(POP_FRONT open file)
    florn_file_includes(includes "${file}")
    foreach(include IN LISTS includes)
      if(include IN_LIST seen)
        continue()
      endif()
      list(APPEND seen "${include}")
      string(FIND "${include}" "${inside}" at)
      if(at EQUAL 0)
        list(APPEND open "${include}")
      elseif(IS_ABSOLUTE "${include}")
        file(RELATIVE_PATH name "${PROJECT_SOURCE_DIR}/desktop" "${include}")
        list(APPEND below "\"${name}\"")
      elseif(NOT include MATCHES "^\"${folder}/")
        list(APPEND below "${include}")
      endif()
    endforeach()
  endwhile()
  set(${out} "${below}" PARENT_SCOPE)
endfunction()

# florn_unity_apart(<target> <header> [BATCH n]) batches the sources of
# <target> that include <header> (a quoted include from desktop/), themselves
# or through the checkout's headers, apart from the others: a change to the
# header then rebuilds their batches only. They take n a batch (the target's
# batch unless told): each of their batches parses the header too. Called
# again, it adds a header below the earlier ones: a source goes with the
# first of them it includes, so the sources that include a later header but
# none of the earlier batch on their own too.
function(florn_unity_apart target header)
  cmake_parse_arguments(A "" "BATCH" "" ${ARGN})
  if(NOT A_BATCH)
    set(A_BATCH 0)
  endif()
  set_property(TARGET ${target} APPEND PROPERTY FLORN_UNITY_APART "${PROJECT_SOURCE_DIR}/desktop/${header}")
  set_property(TARGET ${target} APPEND PROPERTY FLORN_UNITY_APART_BATCH "${A_BATCH}")
endfunction()

function(florn_unity_write target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  get_target_property(unique_id ${target} FLORN_UNITY_ID)
  get_target_property(apart ${target} FLORN_UNITY_APART)
  get_target_property(batch ${target} FLORN_UNITY_BATCH)
  if(NOT batch)
    set(batch ${FLORN_UNITY_BATCH})
  endif()
  get_target_property(apart_batches ${target} FLORN_UNITY_APART_BATCH)
  if(NOT apart)
    set(apart "")
    set(apart_batches "")
  endif()
  set(unity_dir ${binary_dir}/${target}_unity)
  set(own_flags COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
  # Sources group by how they compile: those without flags of their own by
  # language first (so their batches keep their names when flagged sources
  # come or go), then one group for each language and set of own flags.
  set(groups C CXX)
  set(group_C_lang C)
  set(group_CXX_lang CXX)
  set(group_C_flagged "")
  set(group_CXX_flagged "")
  set(group_C_batch ${batch})
  set(group_CXX_batch ${batch})
  set(group_C_sources "")
  set(group_CXX_sources "")
  foreach(source IN LISTS sources)
    if(source MATCHES "\\$<")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
    florn_unity_language(lang ${target} "${path}")
    if(NOT lang)
      continue()
    endif()
    get_source_file_property(skip "${path}" TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(header "${path}" TARGET_DIRECTORY ${target} HEADER_FILE_ONLY)
    if(skip OR header)
      continue()
    endif()
    set(flags "")
    foreach(property IN LISTS own_flags)
      get_source_file_property(own_${property} "${path}" TARGET_DIRECTORY ${target} ${property})
      if(own_${property})
        string(APPEND flags "${property}=${own_${property}}\n")
      else()
        set(own_${property} "")
      endif()
    endforeach()
    set(group ${lang})
    set(key "${flags}")
    set(source_batch ${batch})
    set(tier 0)
    foreach(apart_header IN LISTS apart)
      florn_file_reaches(reaches "${path}" "${apart_header}")
      if(reaches)
        string(APPEND key "apart ${tier}\n")
        list(GET apart_batches ${tier} source_batch)
        if(source_batch EQUAL 0)
          set(source_batch ${batch})
        endif()
        break()
      endif()
      math(EXPR tier "${tier} + 1")
    endforeach()
    if(flags)
      # Its own flags could make the target's precompiled header unusable.
      set_source_files_properties("${path}" TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
    if(key)
      string(MD5 key "${key}")
      set(group ${lang}_${key})
      if(NOT group IN_LIST groups)
        list(APPEND groups ${group})
        set(group_${group}_lang ${lang})
        set(group_${group}_flagged "${flags}")
        set(group_${group}_batch ${source_batch})
        set(group_${group}_sources "")
        foreach(property IN LISTS own_flags)
          set(group_${group}_${property} "${own_${property}}")
        endforeach()
      endif()
    endif()
    list(APPEND group_${group}_sources "${path}")
  endforeach()

  set(unity_sources "")
  set(batched "")
  set(index_C 0)
  set(index_CXX 0)
  foreach(group IN LISTS groups)
    set(lang ${group_${group}_lang})
    # A source two areas name is still one source.
    list(REMOVE_DUPLICATES group_${group}_sources)
    list(LENGTH group_${group}_sources total)
    # A source alone with its flags gains nothing from a batch of one.
    if(total EQUAL 0 OR (group_${group}_flagged AND total LESS 2))
      continue()
    endif()
    if(lang STREQUAL "C")
      set(ext c)
    else()
      set(ext cxx)
    endif()
    set(group_batch ${group_${group}_batch})
    set(group_files "")
    set(count 0)
    set(text "")
    set(seen 0)
    foreach(path IN LISTS group_${group}_sources)
      # Sources of the checkout by their path from its root (on the quote
      # include path the batch adds), generated ones beside the batch.
      cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${path}" NORMALIZE in_source)
      cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${path}" NORMALIZE in_binary)
      if(in_binary)
        file(RELATIVE_PATH name ${PROJECT_BINARY_DIR} ${path})
        set(tag "BLD_${name}")
        file(RELATIVE_PATH include ${unity_dir} ${path})
      elseif(in_source)
        file(RELATIVE_PATH include ${PROJECT_SOURCE_DIR} ${path})
        set(tag "SRC_${include}")
      else()
        set(include ${path})
        set(tag ${path})
      endif()
      string(APPEND text "/* ${tag} */\n")
      if(unique_id)
        string(MD5 id "${tag}")
        string(APPEND text "#undef ${unique_id}\n#define ${unique_id} unity_${id}\n")
      endif()
      get_source_file_property(definitions "${path}" TARGET_DIRECTORY ${target} FLORN_UNITY_DEFINITIONS)
      set(undefine "")
      if(definitions)
        foreach(definition IN LISTS definitions)
          string(FIND "${definition}" "=" equals)
          if(equals EQUAL -1)
            set(macro "${definition}")
            set(value "")
          else()
            string(SUBSTRING "${definition}" 0 ${equals} macro)
            math(EXPR equals "${equals} + 1")
            string(SUBSTRING "${definition}" ${equals} -1 value)
          endif()
          string(APPEND text "#define ${macro} ${value}\n")
          string(APPEND undefine "#undef ${macro}\n")
        endforeach()
      endif()
      string(APPEND text "#include \"${include}\"\n${undefine}\n")
      math(EXPR count "${count} + 1")
      math(EXPR seen "${seen} + 1")
      if(count EQUAL group_batch OR seen EQUAL total)
        set(file ${unity_dir}/unity_${index_${lang}}_${ext}.${ext})
        file(CONFIGURE OUTPUT ${file} CONTENT "/* generated by FlornModule.cmake */\n\n${text}" @ONLY)
        list(APPEND group_files ${file})
        math(EXPR index_${lang} "${index_${lang}} + 1")
        set(count 0)
        set(text "")
      endif()
    endforeach()
    list(APPEND unity_sources ${group_files})
    list(APPEND batched ${group_${group}_sources})
    set(options "-iquote${PROJECT_SOURCE_DIR}")
    if(group_${group}_flagged)
      list(APPEND options ${group_${group}_COMPILE_OPTIONS})
    endif()
    set_source_files_properties(${group_files} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS "${options}")
    if(group_${group}_flagged)
      # The batch compiles with its sources' own flags, as each of them did.
      set_source_files_properties(${group_files} TARGET_DIRECTORY ${target} PROPERTIES
        COMPILE_DEFINITIONS "${group_${group}_COMPILE_DEFINITIONS}"
        COMPILE_FLAGS "${group_${group}_COMPILE_FLAGS}"
        INCLUDE_DIRECTORIES "${group_${group}_INCLUDE_DIRECTORIES}"
        SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
  if(unity_sources)
    # The batched sources stay the target's (a generated one keeps the rule
    # that makes it) but compile only through their batch.
    set_source_files_properties(${batched} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${target} PRIVATE ${unity_sources})
  endif()
endfunction()

# florn_tests(<area> SOURCES files... [DEPS targets...]) adds an area's tests
# to florn_<module>_tests (the module set by the directory's florn_library) and
# registers each test case with CTest. Tests run in the module's build folder
# with FLORN_SOURCE_DIR pointing at the checkout (for fixtures); run by hand
# without it, base_testing::checkout_folder() names the checkout all the same.
# One executable a module keeps linking, the largest share of a sanitized
# build, small.
function(florn_tests area)
  cmake_parse_arguments(T "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT FLORN_MODULE)
    message(FATAL_ERROR "florn_tests(${area}) needs florn_library() earlier in this folder")
  endif()
  set(exe florn_${FLORN_MODULE}_tests)
  if(NOT TARGET ${exe})
    add_executable(${exe})
    target_link_libraries(${exe} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main florn_checkout_folder)
    # CTest starts the program once a test, so its start is paid thousands of
    # times. A position-dependent program starts without relocating itself
    # (about a third of a sanitized start). Its line tables stay uncompressed:
    # a process whose leaks include a driver's or a library's (matched by the
    # suppressions) reads them all to name its frames, and inflating them took
    # more than half of such a test's CPU.
    target_link_options(${exe} PRIVATE -no-pie)
    if(CMAKE_BUILD_TYPE STREQUAL "Debug")
      target_link_options(${exe} PRIVATE -Wl,--compress-debug-sections=none)
    endif()
    florn_warnings(${exe})
    # Test files compile in unity batches too. Each file keeps its file-local
    # names in `namespace FLORN_UNIT { ... }`, a namespace CMake names apart
    # for every file of a batch, where a library source would use an
    # anonymous one.
    florn_unity(${exe} UNIQUE_ID FLORN_UNIT)
    gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      PROPERTIES ENVIRONMENT "FLORN_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  endif()
  target_sources(${exe} PRIVATE ${T_SOURCES})
  target_link_libraries(${exe} PRIVATE ${T_DEPS})
endfunction()

# florn_precompile(<target> headers...) parses the headers once for all of
# <target>'s units: each unit starts from their precompiled state, as if it
# included them first. Name a header as a quoted include from desktop/
# ([["domain/document/document.hpp"]]), never by its absolute path: the generated
# header then reads the same in every checkout, and the compiler cache shares
# the precompiled header and every unit built on it between clones. The cache
# takes them only with pch_defines and time_macros in its sloppiness
# (scripts/unit-probe sees to it). It pays only for headers that are most of
# what nearly every unit of the target parses: loading one costs a unit about
# 5 s, and making it about 40 s.
function(florn_precompile target)
  target_precompile_headers(${target} PRIVATE ${ARGN})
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

# florn_asio_sources(files...) marks sources that include Asio's coroutine
# support. Asio picks aligned_alloc or operator new for coroutine frames by a
# libstdc++ macro that depends on which header came first, so every such unit
# takes one allocator; GCC 12 reports the frame allocator's new/delete pair as
# mismatched (a false report). Kept to these files so that other units'
# flags, and their cached objects, stay as they are; with the same flags, they
# batch among themselves. A batched source is an included file, and GCC 12
# reports the frame of each of its coroutines that holds a file-local type as
# a subobject of no linkage, which a frame (local to its function) never
# shares with another unit: a false report too.
function(florn_asio_sources)
  set_source_files_properties(${ARGN} PROPERTIES
    COMPILE_DEFINITIONS ASIO_DISABLE_STD_ALIGNED_ALLOC
    COMPILE_OPTIONS "-Wno-mismatched-new-delete;-Wno-subobject-linkage")
endfunction()
