# florn_gpu_shaders(<target> <library> SOURCES files... [INCLUDES files...])
# Compiles GLSL 4.50 shaders (.vert, .frag) to SPIR-V for Vulkan 1.3 with
# glslangValidator, checks each with spirv-val, and embeds them in
# <target> as `florn::gpu::shaders::<library>` (a `ShaderLibrary`, header
# "shaders/<library>.hpp"). No shader is compiled at run time. INCLUDES lists
# the files the shaders #include, so that changing one recompiles them.
find_program(GLSLANG_VALIDATOR glslangValidator REQUIRED)
find_program(SPIRV_VAL spirv-val REQUIRED)
set(FLORN_SHADERS_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedSpirv.cmake)

function(florn_gpu_shaders target library)
  cmake_parse_arguments(S "" "" "SOURCES;INCLUDES" ${ARGN})
  set(includes)
  foreach(inc ${S_INCLUDES})
    get_filename_component(inc_abs ${inc} ABSOLUTE)
    list(APPEND includes ${inc_abs})
  endforeach()
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/shaders)
  file(MAKE_DIRECTORY ${out_dir})
  set(spvs)
  set(names)
  foreach(src ${S_SOURCES})
    get_filename_component(abs ${src} ABSOLUTE)
    get_filename_component(name ${src} NAME)
    set(spv ${out_dir}/${name}.spv)
    add_custom_command(OUTPUT ${spv}
      COMMAND ${GLSLANG_VALIDATOR} --quiet --target-env vulkan1.3 -o ${spv} ${abs}
      COMMAND ${SPIRV_VAL} --target-env vulkan1.3 ${spv}
      DEPENDS ${abs} ${includes}
      COMMENT "SPIR-V ${name}"
      VERBATIM)
    list(APPEND spvs ${spv})
    list(APPEND names ${name})
  endforeach()
  set(cpp ${out_dir}/${library}.cpp)
  set(hpp ${out_dir}/${library}.hpp)
  string(REPLACE ";" "|" spv_arg "${spvs}")
  string(REPLACE ";" "|" name_arg "${names}")
  add_custom_command(OUTPUT ${cpp} ${hpp}
    COMMAND ${CMAKE_COMMAND} -DLIBRARY=${library} -DSPVS=${spv_arg} -DNAMES=${name_arg}
            -DCPP=${cpp} -DHPP=${hpp} -P ${FLORN_SHADERS_EMBED_SCRIPT}
    DEPENDS ${spvs} ${FLORN_SHADERS_EMBED_SCRIPT}
    COMMENT "Embedding shader library ${library}"
    VERBATIM)
  target_sources(${target} PRIVATE ${cpp} ${hpp})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_BINARY_DIR})
  # Each library's arrays sit in an unnamed namespace under the same names:
  # two libraries of one target never share a batch.
  set_source_files_properties(${cpp} PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
