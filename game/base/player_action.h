#pragma once
// Everything the player can ask for from the keyboard and mouse, and the default key map that
// every entity the player drives carries (the observer, the character and the title figure).
//
// Readers take the entity's platform::ActionMap<PlayerAction> component:
//   map.just_pressed(PlayerAction::Kind::Jaunt)      // one-shot actions
//   map.pressed(PlayerAction::Kind::MoveLeft)        // continuous actions: just pressed or held
//   map.just_pressed(PlayerAction::place_decal(U'X'))
// A disabled action, or a map disabled as a whole, counts as not pressed. Inside a fixed step the
// map answers for the step (a press of a frame without a step is kept for the next one).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/platform/input.h"

namespace brennic::game {

struct PlayerAction {
    // The tag is the position, from 0.
    enum class Kind : uint32_t {
        MoveLeft,
        MoveRight,
        MoveUp,
        MoveDown,
        PageLeft,
        PageRight,
        Stop,
        Continue,
        Jump,
        Fall,
        Jaunt,
        Pickup,
        Activate,
        Peek,
        RoomAction1,
        RoomAction2,
        RoomAction3,
        RoomAction4,
        RoomAction5,
        Escape,
        Quit,
        Replace,
        Rename,
        Consume,
        Examine,
        Discard,
        PlaceDecal,  // carries a character (a Unicode scalar value)
        PlaceBuild,  // carries an index
        RemoveDecal,
        TakeScreenshot,
        CopyAddress,
        Build,
    };
    static constexpr std::size_t kKindCount = 32;

    Kind kind = Kind::MoveLeft;
    char32_t decal = 0;     // PlaceDecal only
    std::size_t build = 0;  // PlaceBuild only

    constexpr PlayerAction() = default;
    // Implicit, so that a plain action reads as its kind: `map.pressed(PlayerAction::Kind::Jump)`.
    constexpr PlayerAction(Kind k) : kind(k) {}
    static constexpr PlayerAction place_decal(char32_t c) {
        PlayerAction a(Kind::PlaceDecal);
        a.decal = c;
        return a;
    }
    static constexpr PlayerAction place_build(std::size_t index) {
        PlayerAction a(Kind::PlaceBuild);
        a.build = index;
        return a;
    }

    constexpr uint32_t tag() const { return static_cast<uint32_t>(kind); }

    // The variant name; with its payload for the two that carry one: "PlaceDecal('X')",
    // "PlaceBuild(1)".
    std::string to_string() const;

    // Tag and payload: PlaceDecal('X') and PlaceDecal('O') are different actions.
    friend constexpr bool operator==(const PlayerAction& a, const PlayerAction& b) {
        if (a.kind != b.kind) return false;
        if (a.kind == Kind::PlaceDecal) return a.decal == b.decal;
        if (a.kind == Kind::PlaceBuild) return a.build == b.build;
        return true;
    }
};

// The variant name of a kind.
std::string_view to_string(PlayerAction::Kind kind);

// The seven decal characters, in the order the decal artist examines them: X, O, O with stroke,
// then the arrows left, up, right, down.
inline constexpr char32_t kDecalCharacters[7] = {U'X', U'O', U'\u00D8', U'\u2190', U'\u2191', U'\u2192', U'\u2193'};

// A new default map: the 39 single keys, then the four chords, then the two mouse buttons.
// Several keys raise two actions (W and P: MoveUp and Jump; S and L: MoveDown and Fall; Space:
// Stop and Continue); each reader picks the one it knows. Pickup and Peek have no input.
platform::ActionMap<PlayerAction> standard_input_map();

// The name of the first single key the default map gives `action`, as the chat's key hints show
// it ("A", "Tab", "Enter"); "?" for an action no key raises.
std::string key_label(const PlayerAction& action);

}  // namespace brennic::game

template <>
struct std::hash<brennic::game::PlayerAction> {
    std::size_t operator()(const brennic::game::PlayerAction& a) const noexcept {
        std::size_t h = std::hash<uint32_t>{}(a.tag());
        if (a.kind == brennic::game::PlayerAction::Kind::PlaceDecal) h ^= std::hash<char32_t>{}(a.decal) * 31u;
        if (a.kind == brennic::game::PlayerAction::Kind::PlaceBuild) h ^= std::hash<std::size_t>{}(a.build) * 31u;
        return h;
    }
};
