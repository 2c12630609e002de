# Tools that make the game's data: the atlas painter, its tests and the pictures for looking at
# the atlases. The atlases themselves are committed under assets/; the tests check that they
# match a fresh drawing (regenerate them with `cmake --build build --target atlases`).
if(BRENNIC_ONLY_WORLD)
  return()
endif()

file(GLOB _atlas_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/atlas/*.cpp)
list(REMOVE_ITEM _atlas_sources ${CMAKE_SOURCE_DIR}/tools/atlas/main.cpp)
add_library(brennic_atlas STATIC ${_atlas_sources})
target_include_directories(brennic_atlas PUBLIC ${CMAKE_SOURCE_DIR})
target_include_directories(brennic_atlas SYSTEM PRIVATE /usr/include/stb)
target_link_libraries(brennic_atlas PUBLIC brennic_world)

add_executable(brennic-gen-atlases ${CMAKE_SOURCE_DIR}/tools/atlas/main.cpp)
target_link_libraries(brennic-gen-atlases PRIVATE brennic_atlas)

# Rewrites the committed atlases.
add_custom_target(atlases
  COMMAND brennic-gen-atlases --assets ${CMAKE_SOURCE_DIR}/assets
  COMMENT "Drawing assets/tiles.png, assets/actors.png and assets/overlays.png"
  VERBATIM)

# The contact sheet and the previews, redrawn whenever the painter changes.
set(_atlas_pictures ${CMAKE_BINARY_DIR}/atlas_contact_sheet.png ${CMAKE_BINARY_DIR}/atlas_preview_cave.png
  ${CMAKE_BINARY_DIR}/atlas_preview_settlement.png)
add_custom_command(OUTPUT ${_atlas_pictures}
  COMMAND ${CMAKE_COMMAND} -E env BRENNIC_ASSET_ROOT=${CMAKE_SOURCE_DIR}
    $<TARGET_FILE:brennic-gen-atlases> --contact-sheet ${CMAKE_BINARY_DIR}/atlas_contact_sheet.png
    --preview ${CMAKE_BINARY_DIR}
  DEPENDS brennic-gen-atlases ${CMAKE_SOURCE_DIR}/assets/materials.ron
  COMMENT "Drawing the atlas contact sheet"
  VERBATIM)
add_custom_target(atlas_pictures ALL DEPENDS ${_atlas_pictures})

file(GLOB _atlas_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/atlas/tests/*.cpp)
if(_atlas_tests)
  add_executable(brennic_atlas_tests ${_atlas_tests})
  target_link_libraries(brennic_atlas_tests PRIVATE brennic_atlas GTest::gtest GTest::gtest_main)
  target_compile_definitions(brennic_atlas_tests PRIVATE BRENNIC_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(brennic_atlas_tests
    PROPERTIES ENVIRONMENT "BRENNIC_ASSET_ROOT=${CMAKE_SOURCE_DIR}" TIMEOUT 300
    DISCOVERY_TIMEOUT 60)
endif()
