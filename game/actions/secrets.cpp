/*
 * Serves the secret holder living in the player's room. Both handlers begin with holder_here(),
 * which yields copies of the room and the holder; one then records quest puzzles in the
 * configuration's secret register, the other sends a solution on as a SolutionEvent.
 */
#include "game/actions/secrets.h"

#include "game/base/config.h"
#include "game/base/geography.h"
#include "game/base/location.h"
#include "game/base/player.h"
#include "game/clue/clue_book.h"

namespace brennic::game::secrets {

namespace {

// The player's room and the secret holder living there, when both exist.
std::optional<std::pair<RoomInfo, Speciality::SecretHolder>> holder_here(ecs::Ctx& c) {
    auto player = c.query<const InRoom&, ecs::With<PlayerControlled>>().single();
    const auto* places = c.try_res<GeographyResource>();
    if (!player || !places || !std::get<0>(*player).room) return std::nullopt;
    const RoomInfo& room = *std::get<0>(*player).room;
    const std::optional<Speciality> speciality = places->get().get(room.address).speciality;
    if (!speciality) return std::nullopt;
    const auto* holder = speciality->get_if<Speciality::SecretHolder>();
    if (!holder) return std::nullopt;
    return std::pair{room, *holder};
}

}  // namespace

void on_set_quest(ecs::Ctx& c, const SetQuestEvent&) {
    const auto here = holder_here(c);
    // holder_here() has already proved that the geography exists, so only the holder's target and
    // the configuration remain to be checked before they are used below.
    if (!here || !here->second.target || !c.try_res<ConfigResource>()) return;
    const auto& [room, holder] = *here;
    const Geography& g = c.res<GeographyResource>().get();
    SecretRegister& secrets = c.res_mut<ConfigResource>().config.secrets;
    for (const Speciality::Quest& quest : holder.quests) {
        for (const auto& [puzzle, text] : quest) {
            // Puzzles are tried in the quest's own order. With the first unlocked and the next two
            // not, the second is pushed and the third waits; a quest with all its puzzles unlocked
            // pushes nothing.
            if (secrets.is_unlocked(g, *holder.target, puzzle)) continue;
            secrets.push(*holder.target, puzzle, room.address, text);
            break;
        }
    }
}

void on_unlock_puzzle(ecs::Ctx& c, const UnlockPuzzleEvent& e) {
    const auto here = holder_here(c);
    if (!here) return;
    const auto it = here->second.solutions.find(e.puzzle);
    // A puzzle this holder has no solution for sends no event.
    if (it == here->second.solutions.end()) return;
    c.commands().trigger(SolutionEvent{it->second, here->first});
}

}  // namespace brennic::game::secrets
