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

# Code shared between shaders, pulled in with #include.
file(GLOB _brennic_shader_includes CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/shaders/*.glsl)

# A shader compiled as <name>_<variant>.<stage> too, with the macro defined: "file:variant:MACRO".
set(_brennic_shader_variants "post_processing.frag:lit:LIGHT_THE_FRAME")

set(_brennic_shader_outputs)
function(brennic_compile_shader src file defines)
  string(REPLACE "." "_" _var ${file})
  set(_spv ${_spv_dir}/${file}.spv)
  set(_hdr ${_hdr_dir}/${_var}.h)
  add_custom_command(
    OUTPUT ${_spv} ${_hdr}
    COMMAND ${BRENNIC_GLSLANG} -V --target-env vulkan1.3 --quiet ${defines} -o ${_spv} ${src}
    COMMAND ${BRENNIC_GLSLANG} -V --target-env vulkan1.3 --quiet ${defines} --vn shader_${_var} -o ${_hdr} ${src}
    DEPENDS ${src} ${_brennic_shader_includes}
    COMMENT "Compiling shader ${file}"
    VERBATIM)
  set(_brennic_shader_outputs ${_brennic_shader_outputs} ${_spv} ${_hdr} PARENT_SCOPE)
endfunction()

foreach(src IN LISTS _brennic_shader_sources)
  get_filename_component(_file ${src} NAME)
  brennic_compile_shader(${src} ${_file} "")
endforeach()
foreach(variant IN LISTS _brennic_shader_variants)
  string(REPLACE ":" ";" _parts ${variant})
  list(GET _parts 0 _file)
  list(GET _parts 1 _name)
  list(GET _parts 2 _macro)
  string(REGEX REPLACE "^(.*)\\.([a-z]+)$" "\\1_${_name}.\\2" _variant_file ${_file})
  brennic_compile_shader(${CMAKE_SOURCE_DIR}/assets/shaders/${_file} ${_variant_file} "-D${_macro}")
endforeach()

add_custom_target(brennic_shaders DEPENDS ${_brennic_shader_outputs})
add_dependencies(brennic_engine brennic_shaders)
target_include_directories(brennic_engine PUBLIC ${CMAKE_BINARY_DIR}/generated)
target_compile_definitions(brennic_engine PUBLIC BRENNIC_SHADER_DIR="${_spv_dir}")
