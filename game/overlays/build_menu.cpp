#include "game/overlays/build_menu.h"

namespace brennic::game::build {

std::vector<ActionOption> fixed_options(ControlState control, RoomStyle style) {
    using S = RoomStyle::Kind;
    if (control != ControlState::Character) return {};
    if (style.kind == S::Outdoor || style.kind == S::Levels || style.kind == S::Shafts) return {};
    std::vector<ActionOption> out;
    for (Action::Kind a : {Action::Kind::RenameRoom, Action::Kind::ReplaceTemplate, Action::Kind::Leave})
        out.push_back(ActionOption::make(Action(a), Voice::of(Voice::Kind::Prompt)));
    return out;
}

std::string interior_summary(const std::vector<Blueprint>& interior) {
    if (interior.empty()) return "Default interior";
    std::string out = "Interior:";
    for (const Blueprint& b : interior) {
        if (const auto* t = b.get_if<Blueprint::Template>()) out += " " + t->name;
        else if (b.get_if<Blueprint::Clone>()) out += " Clone";
        else if (b.get_if<Blueprint::Design>()) out += " Design";
    }
    return out;
}

}  // namespace brennic::game::build
