#pragma once
// The heads-up display: while the player is a character, a black bar across the top with the
// ability slots, the name, the three health numbers and the pouch line; and, for the observer and
// the character alike, the room information bar along the bottom naming the room the body stands
// in. The display owns no game state: it reads the player's components and the world store.
#include <cstddef>

#include <string>
#include <vector>

#include "engine/ecs/app.h"
#include "engine/ecs/system.h"
#include "engine/ui/plugin.h"
#include "game/base/player.h"
#include "game/hud/hud_text.h"

namespace brennic::game {

// Markers of the display's entities.
struct Hud {};          // root of the heads-up display
struct RoomInfoBar {};  // root of the room information bar
struct NameTracking {};
// One of the three health numbers: which value it shows, and the value seen last time (for the
// mood messages, which speak once per fall).
struct HealthTracking {
    size_t index = 0;
    float previous = 0.0f;
};
struct PouchTracking {};
struct AbilityTracking {};    // the ability strip; its children are the slots
struct CharacterTracking {};  // carried by no entity: the mask line is not shown
struct RoomInfoTracking {};   // the room line
struct AddressTracking {};    // the address line, hidden but while a screenshot is taken

namespace hud {

// On entering Character: the heads-up display.
void spawn(ecs::Ctx& c);
// On entering Character or Observer: the room information bar.
void spawn_room_info(ecs::Ctx& c);

// Update systems, every frame in every state; each acts only for exactly one player body that
// has what it reads (the last four only when that changed).
void update_name(ecs::Ctx& c);
void update_health(ecs::Ctx& c);
void update_pouch(ecs::Ctx& c);
void update_abilities(ecs::Ctx& c);
void on_room_changed(ecs::Ctx& c);
void on_settlement_changed(ecs::Ctx& c);

// Every frame: the character's two species masks side by side (mask_text) in every text node
// marked CharacterTracking; the display has none, so nothing shows. `CharacterT` is the
// character component, with the Species fields `species` and `lineage_species`; the module that
// owns it registers this system.
template <class CharacterT>
void update_character(ecs::Ctx& c) {
    auto player = c.query<const CharacterT&, ecs::With<PlayerControlled>>().single();
    if (!player) return;
    const CharacterT& character = std::get<0>(*player);
    const std::string line = mask_text(character.species.value, character.lineage_species.value);
    std::vector<ecs::Entity> stale;
    c.query<ecs::Entity, const ui::Text&, ecs::With<CharacterTracking>>().each(
        [&](ecs::Entity e, const ui::Text& t) {
            if (t.text != line) stale.push_back(e);
        });
    for (ecs::Entity e : stale) c.get_mut<ui::Text>(e)->text = line;
}

// The steps above on their states, the removal of both trees on leaving Character and Observer,
// and the updates.
void add_systems(ecs::App& app);

}  // namespace hud

struct HudPlugin {
    void build(ecs::App& app) { hud::add_systems(app); }
};

}  // namespace brennic::game
