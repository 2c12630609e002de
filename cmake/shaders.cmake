# GLSL shaders in assets/shaders/ are compiled to SPIR-V at build time. Each one is written both as
# build/shaders/<file>.spv and as a C++ header build/generated/shaders/<name>_<stage>.h holding the
# words in an array `shader_<name>_<stage>`, so the program never looks for shader files at run time.
find_program(BRENNIC_GLSLANG glslangValidator REQUIRED)

file(GLOB _brennic_shader_sources CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/assets/shaders/*.vert
  ${CMAKE_SOURCE_DIR}/assets/shaders/*.frag
  ${CMAKE_SOURCE_DIR}/assets/shaders/*.comp)

set(_spv_dir ${CMAKE_BINARY_DIR}/shaders)
set(_hdr_dir ${CMAKE_BINARY_DIR}/generated/shaders)
file(MAKE_DIRECTORY ${_spv_dir} ${_hdr_dir})

set(_brennic_shader_outputs)
foreach(src IN LISTS _brennic_shader_sources)
  get_filename_component(_file ${src} NAME)
  string(REPLACE "." "_" _var ${_file})
  set(_spv ${_spv_dir}/${_file}.spv)
  set(_hdr ${_hdr_dir}/${_var}.h)
  add_custom_command(
    OUTPUT ${_spv} ${_hdr}
    COMMAND ${BRENNIC_GLSLANG} -V --target-env vulkan1.3 --quiet -o ${_spv} ${src}
    COMMAND ${BRENNIC_GLSLANG} -V --target-env vulkan1.3 --quiet --vn shader_${_var} -o ${_hdr} ${src}
    DEPENDS ${src}
    COMMENT "Compiling shader ${_file}"
    VERBATIM)
  list(APPEND _brennic_shader_outputs ${_spv} ${_hdr})
endforeach()

add_custom_target(brennic_shaders DEPENDS ${_brennic_shader_outputs})
add_dependencies(brennic_engine brennic_shaders)
target_include_directories(brennic_engine PUBLIC ${CMAKE_BINARY_DIR}/generated)
target_compile_definitions(brennic_engine PUBLIC BRENNIC_SHADER_DIR="${_spv_dir}")
