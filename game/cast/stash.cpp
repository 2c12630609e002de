/*
 * Moves touched forage and fauna from the cave into the character's pouch. The stash system walks
 * the contact list that collect_collisions filled, turns each stashable actor into an expertise
 * and offers it to the pouch. Only when the pouch takes it do the chat line, the StashEvent, the
 * emptied home cell and the release through Cast::despawn follow.
 */
#include "game/cast/stash.h"

#include <algorithm>

#include "game/base/cast.h"
#include "game/base/cell_overrides.h"
#include "game/base/character.h"
#include "game/base/debug_info.h"
#include "game/base/geography.h"
#include "game/base/util.h"
#include "game/cast/behaviours.h"
#include "game/cast/cast.h"
#include "game/cast/collisions.h"
#include "game/chat/chat.h"

namespace brennic::game {

std::optional<Expertise> stash_expertise(const Actor& actor) {
    if (const auto* f = actor.get_if<Actor::Forage>()) return Expertise(Expertise::Botanist{f->species});
    if (const auto* f = actor.get_if<Actor::Fauna>()) return Expertise(Expertise::Zoologist{f->species});
    return std::nullopt;
}

// The bands differ by kind: a count of 16 gives 3 for a Botanist but 2 for a Zoologist, and 10
// gives 1 and 0. The top index starts at 17 for a Botanist and at 18 for a Zoologist.
int rarity_index(Expertise::Kind kind, uint32_t n) {
    if (kind == Expertise::Kind::Botanist) return n < 9 ? 0 : n < 12 ? 1 : n < 15 ? 2 : n < 17 ? 3 : 4;
    return n <= 10 ? 0 : n < 15 ? 1 : n < 17 ? 2 : n == 17 ? 3 : 4;
}

std::string_view rarity_key(int index) {
    static constexpr std::string_view keys[] = {"character:StashOrdinary", "character:StashUnusual",
                                                "character:StashRare", "character:StashExtraordinary",
                                                "character:StashLegendary"};
    // An index outside 0 to 4 is pulled to the nearest end, so the table is never read out of
    // bounds.
    return keys[std::clamp(index, 0, 4)];
}

void stash(ecs::Ctx& c) {
    auto character = c.query<ecs::Entity, HasPouch&, const CollidingEntities&, const Named&, ecs::With<Character>>().single();
    if (!character) return;
    auto& [who, pouch, list, named] = *character;
    const GeographyResource* geography = c.try_res<GeographyResource>();
    DebugInfo* debug = c.try_res_mut<DebugInfo>();
    for (ecs::Entity actor : list.entities) {
        const CastMember* member = c.get<CastMember>(actor);
        // An actor already leaving the stage was stashed (or released) before: never twice.
        if (!member || !c.get<Stashable>(actor) || c.get<OutOfBounds>(actor)) continue;
        const std::optional<Expertise> expertise = stash_expertise(member->actor);
        if (!expertise) continue;
        // Without geography there is no name, and the chat line falls back to the rarity key.
        const std::optional<std::string> name = geography ? named.object_name(*expertise, geography->get()) : std::nullopt;
        if (debug)
            debug->add_message("Trying to stash " + (name ? "Some(\"" + *name + "\")" : std::string("None")) + " (" +
                               expertise->to_string() + ")");
        const Species species = expertise->kind() == Expertise::Kind::Botanist
                                    ? expertise->get_if<Expertise::Botanist>()->species
                                    : expertise->get_if<Expertise::Zoologist>()->species;
        const int rarity = rarity_index(expertise->kind(), species.count());
        // When the pouch refuses the find, the actor stays on stage and nothing is announced; a
        // later step with the contact still there tries again.
        if (!pouch.pouch.insert_natural(*expertise)) continue;
        if (debug) debug->add_message("Stashed successfully.");
        if (Chat* chat = c.try_res_mut<Chat>()) {
            if (name)
                chat->add_message("character:StashNamed", {*name}, Voice::of(Voice::Kind::Character));
            else
                chat->add_message(rarity_key(rarity), {}, Voice::of(Voice::Kind::Character));
        }
        c.commands().trigger(StashEvent{*expertise, named.lineage});
        // Releasing the actor frees its home for a new spawn, so the cell itself is set to Empty
        // as well.
        if (CellOverrides* overrides = c.try_res_mut<CellOverrides>()) overrides->set(member->home, Cell::Empty());
        if (Cast* cast = c.try_res_mut<Cast>()) cast->despawn(c.commands(), *member);
    }
}

}  // namespace brennic::game
