/*
 * Names the player's actions, builds the default key map and derives key hints from that same map,
 * so a hint follows a changed binding without a second table. Plain actions convert from their
 * kind, while decal and build actions carry a payload that takes part in map lookups and in the
 * printed form.
 */
#include "game/base/player_action.h"

namespace brennic::game {

namespace {

// Picks the byte count from the size of the code point, then writes six bits per continuation
// byte, highest first. U+2190 takes three bytes: 0xE0 | 2, 0x80 | 6 and 0x80 | 0x10, giving E2 86
// 90. The caller must pass a valid scalar value, as nothing is checked here.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

}  // namespace

// Indexed by the enum value, so the names must stay in the order of `Kind`. A surplus name fails
// to compile, but a missing one only leaves an empty string at the end.
std::string_view to_string(PlayerAction::Kind kind) {
    static constexpr std::string_view kNames[PlayerAction::kKindCount] = {
        "MoveLeft",    "MoveRight",   "MoveUp",      "MoveDown",    "PageLeft",    "PageRight",
        "Stop",        "Continue",    "Jump",        "Fall",        "Jaunt",       "Pickup",
        "Activate",    "Peek",        "RoomAction1", "RoomAction2", "RoomAction3", "RoomAction4",
        "RoomAction5", "Escape",      "Quit",        "Replace",     "Rename",      "Consume",
        "Examine",     "Discard",     "PlaceDecal",  "PlaceBuild",  "RemoveDecal", "TakeScreenshot",
        "CopyAddress", "Build"};
    const auto i = static_cast<std::size_t>(kind);
    return i < PlayerAction::kKindCount ? kNames[i] : "?";
}

std::string PlayerAction::to_string() const {
    std::string out(game::to_string(kind));
    if (kind == Kind::PlaceDecal) {
        out += "('";
        append_utf8(out, decal);
        out += "')";
    } else if (kind == Kind::PlaceBuild) {
        out += "(" + std::to_string(build) + ")";
    }
    return out;
}

platform::ActionMap<PlayerAction> standard_input_map() {
    using K = PlayerAction::Kind;
    using platform::MouseButton;
    using platform::UserInput;
    platform::ActionMap<PlayerAction> m;

    m.insert(K::Discard, SDL_SCANCODE_DELETE);
    m.insert(K::RemoveDecal, SDL_SCANCODE_BACKSPACE);
    // The camera's own map binds the arrow keys too, for warps; the two maps are separate
    // components, so neither binding replaces the other.
    m.insert(PlayerAction::place_decal(U'\u2190'), SDL_SCANCODE_LEFT);
    m.insert(PlayerAction::place_decal(U'\u2192'), SDL_SCANCODE_RIGHT);
    m.insert(PlayerAction::place_decal(U'\u2191'), SDL_SCANCODE_UP);
    m.insert(PlayerAction::place_decal(U'\u2193'), SDL_SCANCODE_DOWN);
    m.insert(PlayerAction::place_decal(U'X'), SDL_SCANCODE_END);
    m.insert(PlayerAction::place_decal(U'O'), SDL_SCANCODE_INSERT);
    m.insert(PlayerAction::place_decal(U'\u00D8'), SDL_SCANCODE_HOME);

    m.insert(K::MoveLeft, SDL_SCANCODE_A);
    m.insert(K::MoveDown, SDL_SCANCODE_S);
    m.insert(K::MoveDown, SDL_SCANCODE_L);
    // The same key is bound again on purpose: S and L raise both the walking and the falling
    // action.
    m.insert(K::Fall, SDL_SCANCODE_S);
    m.insert(K::Fall, SDL_SCANCODE_L);
    m.insert(K::MoveRight, SDL_SCANCODE_D);
    m.insert(K::MoveUp, SDL_SCANCODE_W);
    m.insert(K::MoveUp, SDL_SCANCODE_P);
    m.insert(K::Jump, SDL_SCANCODE_W);
    m.insert(K::Jump, SDL_SCANCODE_P);
    m.insert(K::Jaunt, SDL_SCANCODE_J);

    m.insert(K::PageLeft, SDL_SCANCODE_COMMA);
    m.insert(K::PageRight, SDL_SCANCODE_PERIOD);
    m.insert(K::Stop, SDL_SCANCODE_SPACE);
    m.insert(K::Continue, SDL_SCANCODE_SPACE);
    m.insert(K::RoomAction1, SDL_SCANCODE_1);
    m.insert(K::RoomAction2, SDL_SCANCODE_2);
    m.insert(K::RoomAction3, SDL_SCANCODE_3);
    m.insert(K::RoomAction4, SDL_SCANCODE_4);
    m.insert(K::RoomAction5, SDL_SCANCODE_5);
    m.insert(K::Activate, SDL_SCANCODE_RETURN);
    m.insert(K::Escape, SDL_SCANCODE_ESCAPE);
    m.insert(K::Quit, SDL_SCANCODE_PAUSE);
    m.insert(K::Replace, SDL_SCANCODE_LSHIFT);
    m.insert(K::Rename, SDL_SCANCODE_F2);
    m.insert(K::Consume, SDL_SCANCODE_E);
    m.insert(K::Examine, SDL_SCANCODE_TAB);
    m.insert(K::TakeScreenshot, SDL_SCANCODE_F12);
    m.insert(K::CopyAddress, SDL_SCANCODE_COPY);
    m.insert(K::Build, SDL_SCANCODE_Z);

    // A complete chord suppresses the plain bindings of its keys in that frame, so Ctrl+Escape
    // quits without also counting as Escape.
    m.insert(K::CopyAddress, UserInput::chord({SDL_SCANCODE_LCTRL, SDL_SCANCODE_C}));
    // Left and right Ctrl are distinct scancodes, so each chord is entered once per side.
    m.insert(K::CopyAddress, UserInput::chord({SDL_SCANCODE_RCTRL, SDL_SCANCODE_C}));
    m.insert(K::Quit, UserInput::chord({SDL_SCANCODE_LCTRL, SDL_SCANCODE_ESCAPE}));
    m.insert(K::Quit, UserInput::chord({SDL_SCANCODE_RCTRL, SDL_SCANCODE_ESCAPE}));

    m.insert(PlayerAction::place_build(0), MouseButton::Right);
    m.insert(PlayerAction::place_build(1), MouseButton::Left);
    return m;
}

// Builds a fresh default map on each call and takes the first usable input, so bindings changed on
// an entity's own map do not show up here.
std::string key_label(const PlayerAction& action) {
    for (const platform::UserInput& input : standard_input_map().inputs(action)) {
        // A chord has several keys and cannot be shown as one name.
        if (input.kind != platform::UserInput::Kind::Single) continue;
        const platform::InputKey key = input.key_list().front();
        // The code is a scancode only for keyboard input; a mouse button's number would be looked
        // up as an unrelated key.
        if (key.device != platform::InputKey::Device::Keyboard) continue;
        const std::string_view name = SDL_GetScancodeName(SDL_Scancode(key.code));
        // SDL calls the Enter key by its old name.
        if (name == "Return") return "Enter";
        // SDL returns an empty name for a scancode it cannot name; the loop then tries the next
        // input.
        if (!name.empty()) return std::string(name);
    }
    // Reached for example by `PlaceBuild(0)`, which is bound to a mouse button only.
    return "?";
}

}  // namespace brennic::game
