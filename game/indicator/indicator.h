#pragma once
// The destination indicator's data: what the player body points at (IndicatorLocations, one
// entry per place), and how one indicator is placed on the window for its target's viewport
// point. The systems that make entities of it are in indicator_systems.h.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/render/colour.h"
#include "engine/ui/style.h"
#include "game/base/camera.h"
#include "world/base/address.h"
#include "world/cave/warp.h"

namespace brennic::game {

// What an entry stands for. DistrictGrove, UnclaimedMonument and ClaimedMonument carry the
// address of what was found; the other two carry none (their address is ignored).
struct IndicatorKey {
    enum class Kind : uint8_t { InitialTarget, NearestGrove, DistrictGrove, UnclaimedMonument, ClaimedMonument };
    Kind kind = Kind::InitialTarget;
    Address address{};

    static IndicatorKey initial_target() { return {Kind::InitialTarget, {}}; }
    static IndicatorKey nearest_grove() { return {Kind::NearestGrove, {}}; }
    static IndicatorKey district_grove(const Address& a) { return {Kind::DistrictGrove, a}; }
    static IndicatorKey unclaimed_monument(const Address& a) { return {Kind::UnclaimedMonument, a}; }
    static IndicatorKey claimed_monument(const Address& a) { return {Kind::ClaimedMonument, a}; }

    bool has_address() const { return kind >= Kind::DistrictGrove; }
    // The icon's cell of the overlays atlas: 68, 64, 65, 66, 67 by kind.
    uint32_t icon_cell() const;
    // The label's colour: green for a district grove, white for the others.
    render::LinearRgba label_colour() const;

    friend bool operator==(const IndicatorKey& a, const IndicatorKey& b) {
        return a.kind == b.kind && (!a.has_address() || a.address == b.address);
    }
};

// On the player's body (observer or character): the places to point at, oldest first.
struct IndicatorLocations {
    std::vector<std::pair<IndicatorKey, WarpTarget>> locations;
    size_t limit = 40;

    // No target: drops the key's entry. An equal target: nothing. Another target: replaced in
    // place. A new key: appended, and beyond `limit` entries the oldest goes.
    void set(const IndicatorKey& key, const std::optional<WarpTarget>& target);
    const WarpTarget* find(const IndicatorKey& key) const;
};

// The target the next observer body points at first: the start location, the teleport
// destination, or the character's last cell.
struct InitialIndicator {
    IndicatorKey key = IndicatorKey::initial_target();
    WarpTarget target;
};

// One indicator entity per entry of the body's locations; a UI root.
struct Indicator {
    IndicatorKey key;
    WarpTarget target;
};

// The target in local world units (target cell minus the origin) when it was dressed; dropped
// whenever the origin may have moved.
struct Destination {
    glm::vec2 position{0.0f, 0.0f};
};

// On an indicator's icon: its size near (at the window centre) and far (10000 px and beyond).
struct DistanceGrow {
    float near_width = 56.0f, near_height = 56.0f;
    float far_width = 20.0f, far_height = 20.0f;
};

namespace indicator {

// The target cell less the origin, each difference exact as a signed integer; none for a target
// that cannot be drawn (anything but Position and Structure).
std::optional<glm::vec2> destination_of(const WarpTarget& target, const CameraProps& props);

// The label's text: the name between two spaces; "?" when the store has no name (always for a
// Position target).
std::string label_text(const std::optional<std::string>& name);

// Where an indicator goes for its target's viewport point P in a window of logical size W.
struct Placement {
    enum class Edge : uint8_t { OnScreen, Top, Bottom, Left, Right };
    Edge edge = Edge::OnScreen;
    bool label_shown = true;                 // hidden beyond 10000 px
    glm::vec2 icon_size{0.0f, 0.0f};         // off screen only; the icon is hidden on screen
    ui::Val left, right, top, bottom, width;  // the indicator node's placement
    ui::FlexDirection direction = ui::FlexDirection::Column;

    bool operator==(const Placement&) const = default;
    // Writes the placement into the indicator node's style.
    void apply(ui::Style& node) const;
};
Placement place(glm::vec2 point, glm::vec2 window, const DistanceGrow& grow = {});

// The indicator node as dressed, before its first placement.
ui::Style dressed_node();

}  // namespace indicator

}  // namespace brennic::game
