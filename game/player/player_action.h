#pragma once
// Everything the player can ask for from the keyboard and mouse. Each entity the player drives
// (the title figure, the observer, the character) carries a platform::ActionMap<PlayerAction>.
#include <cstddef>
#include <cstdint>

namespace brennic::game {

struct PlayerAction {
    // In this order; the position is the tag.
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
        PlaceDecal,  // carries the decal's character
        PlaceBuild,  // carries an index
        RemoveDecal,
        TakeScreenshot,
        CopyAddress,
        Build,
    };

    Kind kind = Kind::MoveLeft;
    char32_t decal = 0;     // PlaceDecal only
    std::size_t build = 0;  // PlaceBuild only

    constexpr PlayerAction() = default;
    // Implicit, so that a plain action reads as its kind.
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

    // The tag and the payload.
    friend constexpr bool operator==(const PlayerAction& a, const PlayerAction& b) {
        if (a.kind != b.kind) return false;
        if (a.kind == Kind::PlaceDecal) return a.decal == b.decal;
        if (a.kind == Kind::PlaceBuild) return a.build == b.build;
        return true;
    }
};

}  // namespace brennic::game
