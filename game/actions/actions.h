#pragma once
// Turns world actions into their effects: one dispatcher maps every ActionEvent to one specific
// event, whose observer opens an overlay, changes what the player controls, or runs a handler.
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/ecs/app.h"
#include "world/base/address.h"
#include "world/cave/room.h"
#include "world/geography/action.h"
#include "world/geography/lineage.h"

namespace brennic {
class Geography;
class Pouch;
struct Config;
}  // namespace brennic

namespace brennic::game {

// One world action, chosen in a menu, scripted, or run on entering or looking at a room.
struct ActionEvent {
    Action action;
};

// The specific events, one per action that has an effect.
struct LocateSettlementEvent {};
struct BirthEvent {
    bool anywhere = false;  // BirthAnywhere; carried, but births alike
};
struct ReturnEvent {};
struct ClaimSettlementEvent {};
struct ReplyEvent {
    std::size_t index = 0;
};
struct RememberAddressEvent {};
struct JumpToAddressEvent {};
struct RenameRoomEvent {};
struct ReplaceTemplateEvent {};
struct ExaminePouchEvent {};
struct AdoptProfessionEvent {
    Profession profession = Profession::Default;
};
struct AdoptSpecialityEvent {};
struct QuitSpecialityEvent {};
struct SupplySpecialityEvent {};
struct AcceptSpecialityEvent {};
struct SetQuestEvent {};
struct UnlockPuzzleEvent {
    Puzzle puzzle = Puzzle::A;
};
struct UnlockPuzzleByInputEvent {};
struct TeleportEvent {};
struct TeleportRandomEvent {};
struct TeleportByInputEvent {};
struct LeaveEvent {};

// What ActionOption's obstacles are resolved against; the same for every option of one menu.
struct ObstacleContext {
    uint32_t world = 1;
    std::optional<Lineage> player_lineage;  // none for the observer
    RoomInfo room;
    const Geography& geography;
    const Pouch* pouch = nullptr;  // none without a character
    const Config& config;
    // Whether the room's laid-out interior places an inhabitant; asked at most once per option
    // that an absent inhabitant can block.
    std::function<bool()> room_has_inhabitant;
};

// The options the interaction and build overlays offer, in the order of the menu's rows.
struct ActionOptions {
    std::vector<ActionOption> options;

    // Each option with the obstacles that hold now; options blocked by an unclaimed settlement or
    // a missing inhabitant are dropped. The others keep their order and their other fields.
    ActionOptions resolved(const ObstacleContext& context) &&;
};

// Queues the trigger of the action's specific event (none for the seven actions without an
// effect), so that the specific observer runs right after this one.
void on_action(ecs::Ctx& c, const ActionEvent& e);

// An observer of E that requests `value` as the next value of state S on every E.
template <class E, class S>
void set_state_on(ecs::App& app, S value, std::string name) {
    app.add_observer<E>([value](ecs::Ctx& c, const E&) { c.set_state(value); }, std::move(name));
}

// Registers the dispatcher and one observer per specific event, and routes room-entry actions to
// the dispatcher. Adds no systems; inserts the inhabitant locator that births use.
struct ActionPlugin {
    void build(ecs::App& app);
};

}  // namespace brennic::game
