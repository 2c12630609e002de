/*
 * Keeps the list of places to point at and works out where the marker of each belongs on the
 * window. A target first becomes an offset from the camera's origin; once the caller has projected
 * that to a viewport point, place() either centres the marker there or pins it to an edge, and
 * apply() copies the outcome into a node's style. The only lasting state is the vector in
 * IndicatorLocations.
 */
#include "game/indicator/indicator.h"

#include <algorithm>
#include <cmath>

namespace brennic::game {

uint32_t IndicatorKey::icon_cell() const {
    switch (kind) {
        case Kind::InitialTarget: return 68;
        case Kind::NearestGrove: return 64;
        case Kind::DistrictGrove: return 65;
        case Kind::UnclaimedMonument: return 66;
        case Kind::ClaimedMonument: return 67;
    }
    return 68;
}

render::LinearRgba IndicatorKey::label_colour() const {
    if (kind == Kind::DistrictGrove) return render::Srgba{0.0f, 1.0f, 0.0f, 1.0f}.to_linear();
    return render::LinearRgba{1.0f, 1.0f, 1.0f, 1.0f};
}

void IndicatorLocations::set(const IndicatorKey& key, const std::optional<WarpTarget>& target) {
    // Key equality ignores the address for kinds that carry none, so there is at most one nearest
    // grove entry however often the grove changes.
    auto it = std::find_if(locations.begin(), locations.end(), [&](const auto& e) { return e.first == key; });
    if (!target) {
        if (it != locations.end()) locations.erase(it);
        return;
    }
    if (it != locations.end()) {
        if (!(it->second == *target)) it->second = *target;
        return;
    }
    locations.emplace_back(key, *target);
    // One removal is enough because the list grew by one. A replaced target keeps its position, so
    // age counts from when the key was first added.
    if (locations.size() > limit) locations.erase(locations.begin());
}

const WarpTarget* IndicatorLocations::find(const IndicatorKey& key) const {
    for (const auto& [k, t] : locations)
        if (k == key) return &t;
    return nullptr;
}

namespace indicator {

std::optional<glm::vec2> destination_of(const WarpTarget& target, const CameraProps& props) {
    if (target.kind != WarpTarget::Kind::Position && target.kind != WarpTarget::Kind::Structure) return std::nullopt;
    // Widened before subtracting, so a target 3000 cells left of the origin gives -3000 instead of
    // wrapping round as an unsigned number.
    const int64_t dx = int64_t(target.point.first) - int64_t(props.origin_x);
    const int64_t dy = int64_t(target.point.second) - int64_t(props.origin_y);
    return glm::vec2(float(dx), float(dy));
}

std::string label_text(const std::optional<std::string>& name) { return " " + name.value_or("?") + " "; }

void Placement::apply(ui::Style& node) const {
    node.inset = {left, right, top, bottom};
    node.width = width;
    node.direction = direction;
}

Placement place(glm::vec2 point, glm::vec2 window, const DistanceGrow& grow) {
    using ui::auto_val;
    using ui::px;
    const glm::vec2 h = window * 0.5f;
    const glm::vec2 d = point - h;
    const float dist = std::sqrt(d.x * d.x + d.y * d.y);
    Placement p;
    p.label_shown = dist <= 10000.0f;
    // Written so that a NaN anywhere counts as off screen.
    const bool on_screen = std::abs(d.x) < 0.9f * h.x && std::abs(d.y) < 0.8f * h.y;
    // In a 1280 by 720 window this zone reaches 576 px sideways and 288 px up or down from the
    // centre.
    if (on_screen) {
        p.edge = Placement::Edge::OnScreen;
        // The node is as wide as the window and centres its children, so moving it by half a
        // window puts them on the point: x 840 of 1280 gives left 200 and a middle of 840.
        p.left = px(point.x - h.x);
        p.top = px(point.y);
        p.right = p.bottom = auto_val();
        p.width = px(window.x);
        p.direction = ui::FlexDirection::Column;
        return p;
    }
    // Shrinks the icon linearly with distance: at 5000 px the default 56 px becomes 56 - 36 * 0.5
    // = 38.
    const float g = std::min(dist / 10000.0f, 1.0f);
    p.icon_size = {grow.near_width - (grow.near_width - grow.far_width) * g,
                   grow.near_height - (grow.near_height - grow.far_height) * g};
    // The line from the centre to the target has slope s; a is its height at half a window's
    // width, b its sideways offset near the top or bottom. For d = (300, -600) in 1280 by 720, s
    // is -2 and a is -1280, beyond -360, so the edge is Top; b is -162 and left becomes 162. A
    // target straight above or below makes s infinite, which still picks Top or Bottom, with b
    // zero.
    const float s = d.y / d.x;
    const float a = h.x * s;
    const float b = 0.9f * h.y / s;
    if (d.x < 0.0f) {
        p.edge = a > h.y ? Placement::Edge::Top : -a > h.y ? Placement::Edge::Bottom : Placement::Edge::Left;
    } else {
        p.edge = a < -h.y ? Placement::Edge::Top : a > h.y ? Placement::Edge::Bottom : Placement::Edge::Right;
    }
    p.left = p.right = p.top = p.bottom = p.width = auto_val();
    // The icon is the node's first child, so the reversed directions keep it nearest the edge,
    // with the label on the inner side.
    switch (p.edge) {
        case Placement::Edge::Top:
            p.left = px(-b);
            p.top = px(0.1f * window.y);
            p.width = px(window.x);
            p.direction = ui::FlexDirection::Column;
            break;
        case Placement::Edge::Bottom:
            p.left = px(b);
            p.bottom = px(0.1f * window.y);
            p.width = px(window.x);
            p.direction = ui::FlexDirection::ColumnReverse;
            break;
        case Placement::Edge::Left:
            p.left = px(0.05f * window.x);
            // The factor 0.8 keeps the marker between a tenth and nine tenths of the height: a =
            // 360 in a 720 px window gives 360 - 288 = 72.
            p.top = px(h.y - 0.8f * a);
            p.direction = ui::FlexDirection::Row;
            break;
        case Placement::Edge::Right:
            p.right = px(0.05f * window.x);
            p.top = px(h.y + 0.8f * a);
            p.direction = ui::FlexDirection::RowReverse;
            break;
        case Placement::Edge::OnScreen: break;
    }
    return p;
}

ui::Style dressed_node() {
    ui::Style s;
    s.position = ui::Position::Absolute;
    s.inset = {ui::auto_val(), ui::px(10.0f), ui::px(10.0f), ui::auto_val()};
    s.margin = {ui::auto_val(), ui::auto_val(), ui::px(0.0f), ui::px(0.0f)};
    s.align_items = ui::Align::Center;
    return s;
}

}  // namespace indicator

}  // namespace brennic::game
