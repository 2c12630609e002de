# Fails when a file includes one of our headers from a layer above its own or beside it.
# Run as: cmake -DSOURCE_DIR=<root> -P cmake/check_layers.cmake
#
# Each layer lists the folders its files may include; a file belongs to the longest folder prefix
# named here. Headers outside these folders (system, third-party, generated shaders) are not ours
# to check.
cmake_minimum_required(VERSION 3.25)

set(_core core)
set(_ron ${_core} ron)
set(_util ${_ron} world/util)
set(_base ${_util} world/base)
set(_material ${_base} world/material)
set(_cave ${_material} world/cave)
set(_geography ${_cave} world/geography)
set(_generator ${_geography} world/generator)
set(_ecs ${_core} engine/ecs)
set(_platform ${_ecs} engine/platform)
set(_render ${_platform} engine/render)
set(_physics ${_render} engine/physics)
set(_ui ${_render} engine/ui)
# The shared game types sit under every other game module.
set(_game_base ${_generator} ${_ecs} ${_platform} ${_render} ${_physics} ${_ui} game/base)
set(_game ${_game_base} game)

# Every folder of ours that a file may include from.
set(OWN core ron world engine game)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_layers: SOURCE_DIR is not set")
endif()

set(_layer_names core ron world/util world/base world/material world/cave world/geography world/generator
  engine/ecs engine/platform engine/render engine/physics engine/ui game/base game)
foreach(name IN LISTS _layer_names)
  string(REPLACE "/" "_" _key ${name})
  if(name MATCHES "^game/")
    # Named in full: "base" alone is the world's layer.
    set(_allowed_${_key} ${_${_key}})
  else()
    string(REGEX REPLACE ".*/" "" _short ${name})
    set(_allowed_${_key} ${_${_short}})
  endif()
endforeach()

set(_faults 0)
file(GLOB_RECURSE _files RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/core/*.h ${SOURCE_DIR}/core/*.cpp ${SOURCE_DIR}/ron/*.h ${SOURCE_DIR}/ron/*.cpp
  ${SOURCE_DIR}/world/*.h ${SOURCE_DIR}/world/*.cpp ${SOURCE_DIR}/world/*.inc
  ${SOURCE_DIR}/engine/*.h ${SOURCE_DIR}/engine/*.cpp ${SOURCE_DIR}/game/*.h ${SOURCE_DIR}/game/*.cpp)
foreach(f IN LISTS _files)
  # The layer of the file: the longest layer name that prefixes its path.
  set(_layer "")
  foreach(name IN LISTS _layer_names)
    string(LENGTH "${name}" _len)
    string(SUBSTRING "${f}" 0 ${_len} _head)
    string(LENGTH "${_layer}" _best)
    if(_head STREQUAL name AND _len GREATER _best)
      string(SUBSTRING "${f}/" ${_len} 1 _sep)
      if(_sep STREQUAL "/")
        set(_layer ${name})
      endif()
    endif()
  endforeach()
  if(_layer STREQUAL "")
    message(SEND_ERROR "${f}: in no layer; add its folder to cmake/check_layers.cmake")
    math(EXPR _faults "${_faults} + 1")
    continue()
  endif()
  string(REPLACE "/" "_" _key ${_layer})
  set(_allowed "${_allowed_${_key}}")

  file(STRINGS ${SOURCE_DIR}/${f} _includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS _includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" inc "${line}")
    string(REGEX MATCH "^[^/]*" _top "${inc}")
    if(NOT _top IN_LIST OWN)
      continue()
    endif()
    set(_ok FALSE)
    foreach(a IN LISTS _allowed)
      string(LENGTH "${a}/" _alen)
      string(SUBSTRING "${inc}" 0 ${_alen} _ihead)
      if(_ihead STREQUAL "${a}/")
        set(_ok TRUE)
        break()
      endif()
    endforeach()
    if(NOT _ok)
      message(SEND_ERROR "${f}: includes \"${inc}\", above or beside its layer ${_layer}")
      math(EXPR _faults "${_faults} + 1")
    endif()
  endforeach()
endforeach()

if(_faults GREATER 0)
  message(FATAL_ERROR "${_faults} include(s) break the layering")
endif()
message(STATUS "Layering holds")
