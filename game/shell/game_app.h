#pragma once
// The game's plugins and resources, in their order; shared by the program and the headless tests.
#include "engine/ecs/app.h"
#include "game/base/config.h"
#include "game/base/geography.h"
#include "game/shell/start.h"

namespace brennic::game {

struct GameOptions {
    bool debug_messages = false;
    bool debug_physics = false;
};

// The input maps, every game plugin in its place, and the despawn of OutOfBounds entities.
// Adds no window: the program adds it (and the renderer) around this.
void add_game_plugins(ecs::App& app, const GameOptions& options);

// The shared resources, in their order: the clear colour, CameraProps at the start cell, the
// configuration and the world store.
void insert_game_resources(ecs::App& app, const StartPoint& start, ConfigResource config,
                           GeographyResource geography);

// Start-up: logs "Entering world at " with the origin.
void startup(ecs::Ctx& c);

}  // namespace brennic::game
