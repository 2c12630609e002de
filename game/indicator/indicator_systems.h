#pragma once
// The indicator entities: one per entry of the player body's IndicatorLocations, dressed with an
// icon and a name label, and placed every frame over the target while it is on screen or at the
// window's edge in its direction while it is not.
#include "engine/ecs/app.h"
#include "engine/ecs/system.h"
#include "game/indicator/indicator.h"

namespace brennic::game {

namespace indicator {

// PreUpdate: drops the drawing of every indicator whose Indicator changed (or was added).
void detect_changes(ecs::Ctx& c);
// PreUpdate: gives each player body (observer or character) its empty locations.
void give_locations(ecs::Ctx& c);
// PreUpdate: gives a newly spawned observer body the initial target.
void add_initial_indicator(ecs::Ctx& c);
// Entering PauseState RebuildNeeded: drops every drawing (the origin moves).
void handle_rebuild(ecs::Ctx& c);
// Update: dresses every indicator that has no Destination; one whose target cannot be drawn goes.
void find_destinations(ecs::Ctx& c);
// Update: places every dressed indicator for the main camera and the window.
void move_indicators(ecs::Ctx& c);
// Update: makes the indicator entities follow the body's locations when they changed.
void update_indicators(ecs::Ctx& c);
// Leaving Character: the character's last cell becomes the initial target of the next body.
void remember_current_position(ecs::Ctx& c);
// Update: points NearestGrove at the grove of the body's cell when its settlement changes.
void update_settlement_indicators(ecs::Ctx& c);

}  // namespace indicator

struct IndicatorPlugin {
    void build(ecs::App& app);
};

}  // namespace brennic::game
