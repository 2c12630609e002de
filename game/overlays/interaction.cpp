#include "game/overlays/interaction.h"

namespace brennic::game::interaction {

namespace {
using A = Action::Kind;

std::vector<ActionOption> voiced(std::initializer_list<A> actions, Voice::Kind voice) {
    std::vector<ActionOption> out;
    for (A a : actions) out.push_back(ActionOption::make(Action(a), Voice::of(voice)));
    return out;
}
}  // namespace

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
    for (size_t i = 0; i < 5; ++i)
        if (overlays::pressed(input, keys[i])) return i + 1;
    if (overlays::pressed(input, K::Activate) || overlays::pressed(input, K::Escape))
        return 0;
    return std::nullopt;
}

Action chosen_action(const std::vector<ActionOption>& options, size_t number) {
    if (number == 0 || number > options.size()) return Action(A::Leave);
    const ActionOption& option = options[number - 1];
    if (!option.obstacles.empty()) return Action(A::Leave);
    return option.action;
}

}  // namespace brennic::game::interaction
