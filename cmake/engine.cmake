# The application layer, the game and their system libraries.
find_package(PkgConfig REQUIRED)
find_package(CLI11 REQUIRED)
find_package(glm REQUIRED)
find_package(SDL2 REQUIRED)
find_package(Vulkan REQUIRED)
find_package(box2d REQUIRED)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
pkg_check_modules(RSVG REQUIRED IMPORTED_TARGET librsvg-2.0)

# The programs that run the game allocate through jemalloc (its settings: core/allocator.cpp).
# With the C library's allocator the free space a burst of actors leaves between blocks that live
# on stays resident for good (a 30-minute flight grew by 13 % after its first minute); jemalloc
# gives pages back a few seconds after they fall unused. Sanitizer builds keep their own allocator.
add_library(brennic_allocator INTERFACE)
if(NOT BRENNIC_SANITIZE)
  pkg_check_modules(JEMALLOC REQUIRED IMPORTED_TARGET jemalloc)
  target_link_libraries(brennic_allocator INTERFACE PkgConfig::JEMALLOC)
endif()

brennic_library(brennic_engine engine)
target_link_libraries(brennic_engine PUBLIC brennic_core glm::glm SDL2::SDL2
  Vulkan::Vulkan PkgConfig::FREETYPE PkgConfig::HARFBUZZ PkgConfig::RSVG box2d::box2d)
target_include_directories(brennic_engine PUBLIC /usr/include/stb)
include(cmake/shaders.cmake)
# Pixel tests leave the pictures they check under the build folder, to be looked at.
if(TARGET brennic_engine_tests)
  target_compile_definitions(brennic_engine_tests PRIVATE BRENNIC_BINARY_DIR="${CMAKE_BINARY_DIR}")
endif()

# The game: every .cpp under game/ but main.cpp and the tests.
brennic_library(brennic_game game)
target_link_libraries(brennic_game PUBLIC brennic_engine brennic_world CLI11::CLI11)
target_compile_definitions(brennic_game PUBLIC BRENNIC_VERSION="${PROJECT_VERSION}")

# The play harness: runs the whole game from a script of input events in a real window, for the
# game's tests and the benchmarks; never part of the program. It reads the X server's screen for
# its shots, as the other window tests do.
find_package(X11 REQUIRED)
file(GLOB _play_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/tests/play/*.cpp)
list(APPEND _play_sources ${CMAKE_SOURCE_DIR}/game/tests/screen_grab.cpp)
add_library(brennic_play STATIC ${_play_sources})
target_link_libraries(brennic_play PUBLIC brennic_game X11::X11)

# The game's window tests read the X server's screen for their screenshots.
if(TARGET brennic_game_tests)
  get_target_property(_game_test_sources brennic_game_tests SOURCES)
  list(REMOVE_ITEM _game_test_sources ${_play_sources})
  set_property(TARGET brennic_game_tests PROPERTY SOURCES ${_game_test_sources})
  target_link_libraries(brennic_game_tests PRIVATE brennic_play X11::X11 brennic_allocator)
  target_compile_definitions(brennic_game_tests PRIVATE BRENNIC_BINARY_DIR="${CMAKE_BINARY_DIR}")
endif()

add_executable(brennic-game ${CMAKE_SOURCE_DIR}/game/main.cpp)
target_link_libraries(brennic-game PRIVATE brennic_game brennic_allocator)
