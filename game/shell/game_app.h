#pragma once
// The game's plugins and resources, in their order; shared by the program and the headless tests.
#include <memory>

#include "engine/ecs/app.h"
#include "engine/ui/image_loader.h"
#include "engine/ui/text.h"
#include "game/base/config.h"
#include "game/base/font.h"
#include "game/base/geography.h"
#include "game/shell/start.h"

namespace brennic::game {

struct GameOptions {
    bool debug_messages = false;
    bool debug_physics = false;
    // The interface's text measurer and picture decoder (the program's font system; tests leave
    // them unset and get a fixed-width measurer) and its two fonts as the measurer knows them.
    std::shared_ptr<ui::TextShaper> shaper = nullptr;
    std::shared_ptr<ui::ImageLoader> images = nullptr;
    UiFonts fonts = {};
};

// The input maps, the interface, every game plugin in its place, and the despawn of OutOfBounds
// entities.
// Adds no window: the program adds it (and the renderer) around this.
void add_game_plugins(ecs::App& app, const GameOptions& options);

// The shared resources, in their order: the clear colour, CameraProps at the start cell, the
// configuration and the world store.
void insert_game_resources(ecs::App& app, const StartPoint& start, ConfigResource config,
                           GeographyResource geography);

// Start-up: logs "Entering world at " with the origin.
void startup(ecs::Ctx& c);

}  // namespace brennic::game
