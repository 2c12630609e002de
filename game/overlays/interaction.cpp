/*
 * Opens the room menu, fills it from the room's conversation or from a fixed list, and turns a
 * pressed key into an action. `spawn` works out a starting key, lets `Conversations` replace it
 * with the current one, and fetches the script state for that key. The replies, or the fixed
 * options when there is no script state or no `Conversations`, go through `menu::resolve` into the
 * shared `ActionOptions` resource, from which the panel is laid out. On leaving the room menu,
 * `on_look_action` sends the place's own action.
 */
#include "game/overlays/interaction.h"

#include <algorithm>

#include "core/log.h"
#include "game/actions/actions.h"
#include "game/base/camera.h"
#include "game/base/character.h"
#include "game/base/config.h"
#include "game/base/conversations.h"
#include "game/base/geography.h"
#include "game/base/location.h"
#include "game/base/modal.h"
#include "game/overlays/layout.h"
#include "game/overlays/menu.h"
#include "game/overlays/overlays.h"
#include "game/overlays/text.h"
#include "world/geography/template.h"

namespace brennic::game::interaction {

namespace {
using A = Action::Kind;

std::vector<ActionOption> voiced(std::initializer_list<A> actions, Voice::Kind voice) {
    std::vector<ActionOption> out;
    for (A a : actions) out.push_back(ActionOption::make(Action(a), Voice::of(voice)));
    return out;
}
}  // namespace

// The order of each list is the order of the number keys. For an observer in a grove, key 3 stands
// for LocateSettlement, while for a character there it is key 2, because JumpToAddress is left
// out.
std::vector<ActionOption> fixed_options(ControlState control, RoomStyle style) {
    const bool monument = style.kind == RoomStyle::Kind::Monument;
    const bool grove = style.kind == RoomStyle::Kind::Grove;
    switch (control) {
    case ControlState::None:
        return {};
    case ControlState::Observer:
        if (monument) return voiced({A::RememberAddress, A::Leave}, Voice::Kind::Observer);
        if (grove)
            return voiced({A::RememberAddress, A::JumpToAddress, A::LocateSettlement, A::Leave}, Voice::Kind::Observer);
        return voiced({A::Birth, A::Leave}, Voice::Kind::Observer);
    case ControlState::Character:
        if (monument) return voiced({A::ClaimSettlement, A::Leave}, Voice::Kind::Prompt);
        if (grove) return voiced({A::RememberAddress, A::LocateSettlement, A::Leave}, Voice::Kind::Prompt);
        return {};
    }
    return {};
}

Markup prompt_line(const Messages& catalogue, ControlState control) {
    if (control == ControlState::Character)
        return catalogue.get_fixed("character:ChooseAction").with_voice(Voice::of(Voice::Kind::Character));
    return catalogue.get_fixed("observer:ChooseAction").with_voice(Voice::of(Voice::Kind::Observer));
}

std::optional<size_t> pressed_choice(const overlays::PlayerInput& input) {
    using K = PlayerAction::Kind;
    const K keys[] = {K::RoomAction1, K::RoomAction2, K::RoomAction3, K::RoomAction4, K::RoomAction5};
    // The lowest number wins when several keys go down in one frame, and a number key wins over
    // Activate and Escape, which are tested only after the loop.
    for (size_t i = 0; i < 5; ++i)
        if (overlays::pressed(input, keys[i])) return i + 1;
    if (overlays::pressed(input, K::Activate) || overlays::pressed(input, K::Escape))
        return 0;
    return std::nullopt;
}

Action chosen_action(const std::vector<ActionOption>& options, size_t number) {
    // Zero has to be caught here, since `number - 1` would wrap round to a huge index. With three
    // options, 2 picks `options[1]` and 4 gives Leave.
    if (number == 0 || number > options.size()) return Action(A::Leave);
    const ActionOption& option = options[number - 1];
    if (!option.obstacles.empty()) return Action(A::Leave);
    return option.action;
}

std::optional<Address> speaking_place(const RoomInfo& room, const Geography& geography) {
    // One link serves both cases with opposite meaning: in a home it says that the inhabitant is
    // gone, in another room it supplies the address that speaks. A home whose inhabitant moved is
    // therefore silent.
    const std::optional<Address> moved = geography.get_link(room.address, Link::NpcMoved);
    if (room.style.kind == RoomStyle::Kind::Home) {
        if (moved) return std::nullopt;
        return room.address;
    }
    return moved;
}

// The tests run from the room to the player. With no speaker, the place's stored speciality alone
// decides between Vacant and New. With a speaker, an observer gets Occupied, and a character gets
// Monologue only when the speaker's address is their own home.
ScriptKey starting_key(const RoomInfo& room, const Geography& geography, bool character,
                       const std::optional<Address>& home) {
    using K = ScriptKey::Kind;
    const std::optional<Address> speaker = speaking_place(room, geography);
    if (!speaker) {
        const Place* place = geography.find(room.address);
        return place && place->speciality ? K::Vacant : K::New;
    }
    if (!character) return K::Occupied;
    if (home && *home == *speaker) return K::Monologue;
    return K::Dialogue;
}

std::vector<ActionOption> reply_options(const ScriptState& state) {
    if (state.responses.empty()) return {ActionOption::make(Action(A::Leave), Voice::of(Voice::Kind::Prompt))};
    std::vector<ActionOption> out;
    // Five is also the number of room-action keys in `pressed_choice`; a sixth reply could not be
    // picked.
    const size_t count = std::min<size_t>(state.responses.size(), 5);
    for (size_t i = 0; i < count; ++i) {
        const ScriptResponse& response = state.responses[i];
        std::vector<ActionObstacle> obstacles;
        // Several actions of one response may share an obstacle. It is kept once, at its first
        // appearance, so the option doesn't repeat a reason.
        for (const Action& action : response.actions)
            for (const ActionObstacle& o : action.get_obstacles())
                if (std::find(obstacles.begin(), obstacles.end(), o) == obstacles.end()) obstacles.push_back(o);
        // The reply index counts from zero while the keys count from one: key 2 picks
        // `options[1]`, which carries `Action::reply(1)`, the second response.
        out.push_back(ActionOption::make(Action::reply(i), response.voice)
                          .with_message(response.line)
                          .with_obstacles(obstacles));
    }
    return out;
}

void spawn(ecs::Ctx& c) {
    // Done before the checks, so closing at once leaves an empty list instead of the options of an
    // earlier menu.
    c.res_mut<ActionOptions>().options.clear();
    const Messages* catalogue = c.res<overlays::MessagesHandle>().get();
    if (!catalogue) {
        c.set_state(ModalState(ModalState::Kind::None));
        return;
    }
    // Only `InRoom` is required. The other components come as pointers and may be null: without
    // `Character` the player counts as an observer for the starting key, and without
    // `Conversations` the fixed options are used.
    auto player = c.single<const InRoom&, Conversations*, const Named*, const HasPouch*, const Character*,
                           ecs::With<PlayerControlled>>();
    if (!player || !std::get<0>(*player).room) {
        c.set_state(ModalState(ModalState::Kind::None));
        return;
    }
    const RoomInfo room = *std::get<0>(*player).room;
    Conversations* conversations = std::get<1>(*player);
    const Named* named = std::get<2>(*player);
    const HasPouch* pouch = std::get<3>(*player);
    const Character* character = std::get<4>(*player);
    const Address& address = room.address;

    c.commands().trigger(RoomInteractedEvent{room});

    const Geography& geography = menu::geography_of(c);
    const Config& config = menu::config_of(c);
    ScriptKey key = starting_key(room, geography, character != nullptr,
                                 character ? std::optional<Address>(character->home) : std::nullopt);
    // A conversation under way here resumes at its current key; the log shows where it would start.
    if (conversations) key = conversations->start(address, key);

    const std::optional<ScriptState> state = get_script_state(geography, address, config.secrets, key);
    std::optional<std::string> lore;
    std::vector<ActionOption> options;
    if (state && conversations) {
        if (key.kind == ScriptKey::Kind::Speciality) {
            // Disclosing needs the mutable config, as it works on the player's knowledge. Without
            // that resource the conversation goes on, only without lore.
            if (auto* resource = c.try_res_mut<ConfigResource>()) {
                const std::optional<Speciality> disclosed =
                    geography.disclose_speciality(address, resource->config.knowledge);
                log::debug("Disclosed speciality " + (disclosed ? "Some(" + disclosed->to_string() + ")" : "None"));
                if (disclosed) lore = disclosed->lore();
            }
        }
        // Replies are built after disclosure but from the state fetched before it, so disclosing
        // doesn't change the replies of this opening.
        options = reply_options(*state);
    } else {
        options = fixed_options(c.state<ControlState>(), room.style);
    }
    const std::optional<Lineage> lineage = named ? named->lineage : std::nullopt;
    c.res_mut<ActionOptions>() = menu::resolve(c, std::move(options), room, lineage, pouch ? &pouch->pouch : nullptr);

    const Place place = geography.get(address);
    const std::optional<Place> monument = geography.get_monument_for(address);
    log::debug("Interaction location:\n" + room.to_string() + "\nknown as " + place.to_string());

    // No values found means an empty map, so the texts below are still shown, with nothing to fill
    // in.
    const std::unordered_map<std::string, std::string> values =
        search_values(geography, address, config.secrets).value_or(std::unordered_map<std::string, std::string>{});
    auto voiced = [&](const std::string& text, Voice::Kind voice) {
        return Markup(text).with_values(values).with_voice(Voice::of(voice));
    };
    Layout layout;
    layout.address_line = address;
    if (monument && monument->name) layout.subject = *monument->name;
    layout.title = place.name;
    if (std::optional<std::string> description = search_description(geography, address, config.secrets))
        layout.first_column.push_back(voiced(*description, Voice::Kind::Narrator));
    // This asks only for a script state, not for `Conversations`, so the speaker's line can stand
    // above fixed options. The column runs from description to line to lore, and a missing text
    // leaves no gap.
    if (state && state->line) layout.first_column.push_back(voiced(*state->line, Voice::Kind::Npc));
    log::debug("speciality text is " + (lore ? "Some(\"" + *lore + "\")" : std::string("None")));
    if (lore) layout.first_column.push_back(voiced(*lore, Voice::Kind::Npc));
    layout.prompt_line = prompt_line(*catalogue, c.state<ControlState>());
    // Taken after `menu::resolve`, so the panel and the shared resource hold the same options in
    // the same order.
    layout.options = c.res<ActionOptions>().options;
    layout.spawn(c.commands(), *catalogue, overlays::ui_fonts(c));
}

void listener(ecs::Ctx& c) { menu::choose(c, true); }

}  // namespace brennic::game::interaction

namespace brennic::game::overlays {

void on_look_action(ecs::Ctx& c) {
    auto player = c.single<const InRoom&, ecs::With<PlayerControlled>>();
    if (!player || !std::get<0>(*player).room) return;
    // `find` gives null for a place with no record; such a room, or one without a look action,
    // sends nothing.
    const Place* place = menu::geography_of(c).find(std::get<0>(*player).room->address);
    if (place && place->on_look) c.commands().trigger(ActionEvent{*place->on_look});
}

}  // namespace brennic::game::overlays
