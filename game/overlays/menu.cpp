/*
 * Prepares the options of a menu and turns a key press into the action sent on. resolve gathers
 * the world, room, lineage, pouch and configuration into one context and lets the options be
 * tested against it. choose takes the action from the ActionOptions resource, so that resource has
 * to hold the same list, in the same order, as the menu on screen.
 */
#include "game/overlays/menu.h"

#include "game/actions/birth.h"
#include "game/actions/common.h"
#include "game/base/camera.h"
#include "game/base/config.h"
#include "game/base/geography.h"
#include "game/base/modal.h"
#include "game/overlays/input.h"
#include "game/overlays/interaction.h"

namespace brennic::game::menu {

const Geography& geography_of(ecs::Ctx& c) {
    static const Geography kEmpty;
    const auto* geography = c.try_res<GeographyResource>();
    return geography ? geography->get() : kEmpty;
}

const Config& config_of(ecs::Ctx& c) {
    static const Config kEmpty;
    const auto* config = c.try_res<ConfigResource>();
    return config ? config->config : kEmpty;
}

ActionOptions resolve(ecs::Ctx& c, std::vector<ActionOption> options, const RoomInfo& room,
                      const std::optional<Lineage>& lineage, const Pouch* pouch) {
    const auto* props = c.try_res<CameraProps>();
    const uint32_t world = props ? props->world : 1;
    const Geography& geography = geography_of(c);
    const Config& config = config_of(c);
    static const InhabitantLocator kDefaultLocator;
    const auto* found = c.try_res<InhabitantLocator>();
    const InhabitantLocator& locator = found ? *found : kDefaultLocator;
    // The lookup captures locals of this call by reference, so the context must not outlive it.
    // Without a locate function it answers false.
    ObstacleContext context{world, lineage, room, geography, pouch, config, [&] {
                                return locator.locate && locator.locate(world, room, geography, config.secrets);
                            }};
    ActionOptions out;
    out.options = std::move(options);
    return std::move(out).resolved(context);
}

void choose(ecs::Ctx& c, bool confirm) {
    const overlays::PlayerInput* input = overlays::player_input(c);
    if (!input) return;
    const std::optional<size_t> choice = interaction::pressed_choice(*input);
    if (!choice) return;
    // Requested before the action goes out: the last request of a frame wins, so a panel that the
    // action's handler asks for in this frame replaces None.
    c.set_state(ModalState(ModalState::Kind::None));
    const Action action = interaction::chosen_action(c.res<ActionOptions>().options, *choice);
    actions::debug_line(c, "Your action: " + action.to_string());
    c.commands().trigger(ActionEvent{action});
    if (confirm) actions::debug_line(c, "Completed your action: " + action.to_string());
}

}  // namespace brennic::game::menu
