/*
 * Turns the body's list of locations into UI root entities and keeps them placed as the camera
 * moves. update_indicators matches the entities to the list, find_destinations dresses those
 * without a Destination, and move_indicators places those that have one. Destination is therefore
 * the shared sign that an indicator is dressed, and removing it asks for the drawing to be made
 * again. The other systems feed the list, choose the next body's first target, or strip drawings
 * that no longer hold.
 */
#include "game/indicator/indicator_systems.h"

#include <cmath>
#include <vector>

#include "engine/ecs/hierarchy.h"
#include "engine/ecs/transform.h"
#include "engine/ui/plugin.h"
#include "game/player/abilities.h"
#include "game/player/health.h"
#include "game/player/observer.h"
#include "game/player/pouch.h"
#include "game/base/camera.h"
#include "game/base/geography.h"
#include "game/base/location.h"
#include "game/base/pause.h"
#include "game/base/player.h"
#include "game/base/util.h"
#include "game/hud/ui_access.h"
#include "world/generator/cave.h"

namespace brennic::game {

namespace indicator {

namespace {

using ecs::Entity;

// Both removals belong together: with Destination left, nothing would dress the indicator again,
// and with the children left, dressing would add a second icon and label.
void drop_drawing(ecs::Ctx& c, Entity e) { c.commands().entity(e).remove<Destination>().despawn_children(); }

// Icon and label start hidden because the icon's size and whether either shows are known only once
// move_indicators has placed them.
ui::Style hidden_child() {
    ui::Style s;
    s.display = ui::Display::None;
    return s;
}

// Sets a style only when it differs: a write lays the interface out again.
void set_style(ecs::Ctx& c, Entity e, const ui::Style& style) {
    const ui::Node* node = c.get<ui::Node>(e);
    if (node && static_cast<const ui::Style&>(*node) == style) return;
    if (ui::Node* n = c.get_mut<ui::Node>(e)) static_cast<ui::Style&>(*n) = style;
}

}  // namespace

void detect_changes(ecs::Ctx& c) {
    c.query<Entity, ecs::Changed<Indicator>>().each([&](Entity e) { drop_drawing(c, e); });
}

// The Without filter keeps a body that already brought its own list from having it replaced by an
// empty one.
void give_locations(ecs::Ctx& c) {
    c.query<Entity, ecs::With<PlayerControlled>, ecs::Without<IndicatorLocations>>().each(
        [&](Entity e) { c.commands().entity(e).insert(IndicatorLocations{}); });
}

// Acts only on a list newly added to an observer, so a character does not start with this target.
// The resource is read and left in place, and a later observer body gets whatever it holds by
// then.
void add_initial_indicator(ecs::Ctx& c) {
    auto q = c.query<IndicatorLocations&, ecs::With<Observer>, ecs::Added<IndicatorLocations>>();
    if (q.count() != 1) return;
    const auto* initial = c.try_res<InitialIndicator>();
    if (!initial) return;
    std::get<0>(*q.single()).set(initial->key, initial->target);
}

// Destinations are offsets from the camera's origin, so when the origin may move all of them are
// stale, even though no target has changed.
void handle_rebuild(ecs::Ctx& c) {
    c.query<Entity, ecs::With<Indicator>>().each([&](Entity e) { drop_drawing(c, e); });
}

void find_destinations(ecs::Ctx& c) {
    const auto* props = c.try_res<CameraProps>();
    if (!props) return;
    // May be absent: indicators are still made, with "?" as their label.
    const auto* geo = c.try_res<GeographyResource>();
    const hud::AtlasCell atlas = hud::overlays_atlas(c.world());
    const ui::TextFont body = hud::text_font(c.world(), hud::Face::Body);
    auto& cmd = c.commands();
    c.query<Entity, const Indicator&, ecs::Without<Destination>>().each([&](Entity e, const Indicator& ind) {
        const std::optional<glm::vec2> destination = destination_of(ind.target, *props);
        if (!destination) {
            // The body's list keeps its entry, so the next change to the list spawns this
            // indicator again, and it ends here again while its target cannot be drawn.
            cmd.entity(e).despawn();
            return;
        }
        std::optional<std::string> name;
        if (ind.target.kind == WarpTarget::Kind::Structure && geo) name = geo->get().get_name(ind.target.address);
        // Node and Destination go in together because move_indicators asks for both. Dressing
        // again also resets the style to its starting state.
        cmd.entity(e).insert(ui::Node{dressed_node()}, ui::GlobalZ{1}, ui::Visibility::Visible,
                             Destination{*destination});
        // The icon is spawned before the label, since the flex directions chosen in place() count
        // on that order. DistanceGrow is also how move_indicators tells the icon from the label.
        cmd.spawn(ui::Node{hidden_child()},
                  ui::ImageNode::atlas_cell(atlas.texture, atlas.layout, ind.key.icon_cell(), {1, 1, 1, 1}),
                  DistanceGrow{})
            .set_parent(e);
        cmd.spawn(ui::Node{hidden_child()},
                  ui::Text{label_text(name), body, ind.key.label_colour(), ui::LineBreak::WordOrCharacter,
                           ui::TextJustify::Left})
            .set_parent(e);
    });
}

void move_indicators(ecs::Ctx& c) {
    const auto* viewport = c.try_res<ui::UiViewport>();
    if (!viewport) return;
    auto camera =
        c.query<const ecs::Transform&, const OrthographicProjection*, ecs::With<MainCamera>>().single();
    if (!camera) return;
    const auto& [transform, projection] = *camera;
    // The view the frame is drawn with.
    render::Camera2d view;
    view.position = glm::vec2(transform.translation);
    // Without a projection the view keeps the default scale and scaling of Camera2d.
    if (projection) {
        view.scale = projection->scale;
        view.scaling = projection->scaling;
    }
    const glm::vec2 window = viewport->size;

    struct Move {
        Entity entity;
        glm::vec2 point;
        Placement placement;
    };
    // Placements are gathered first and written afterwards, so no node is altered while the query
    // that selects on nodes is still running.
    std::vector<Move> moves;
    c.query<Entity, const Destination&, ecs::With<Indicator>, ecs::With<ui::Node>>().each(
        [&](Entity e, const Destination& d) {
            const glm::vec2 p = view.world_to_viewport(d.position, window);
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;  // no viewport point: stay
            moves.push_back({e, p, place(p, window)});
        });
    for (const Move& m : moves) {
        // Starts from a copy of the present style, as apply() sets only the insets, width and
        // direction; alignment and margins must survive.
        ui::Style node = *c.get<ui::Node>(m.entity);
        m.placement.apply(node);
        set_style(c, m.entity, node);
        const auto* children = c.get<ecs::Children>(m.entity);
        if (!children) continue;
        for (Entity child : children->entities) {
            const ui::Node* n = c.get<ui::Node>(child);
            if (!n) continue;
            ui::Style s = *n;
            if (const DistanceGrow* grow = c.get<DistanceGrow>(child)) {
                const bool shown = m.placement.edge != Placement::Edge::OnScreen;
                s.display = shown ? ui::Display::Flex : ui::Display::None;
                if (shown) {
                    // The stored placement was worked out with the default sizes, so place() runs
                    // again with this icon's own. The edge cannot differ, because the sizes affect
                    // nothing but icon_size.
                    const glm::vec2 size = place(m.point, window, *grow).icon_size;
                    s.width = ui::px(size.x);
                    s.height = ui::px(size.y);
                }
            } else if (c.get<ui::Text>(child)) {
                s.display = m.placement.label_shown ? ui::Display::Flex : ui::Display::None;
            }
            set_style(c, child, s);
        }
    }
}

void update_indicators(ecs::Ctx& c) {
    auto body = c.query<const IndicatorLocations&, ecs::Changed<IndicatorLocations>>();
    if (body.count() != 1) return;
    // A copy, so the list read below does not depend on the component while entities are written,
    // spawned and despawned.
    const IndicatorLocations locations = std::get<0>(*body.single());
    std::vector<IndicatorKey> seen;
    std::vector<Entity> gone;
    c.query<Entity, Indicator&>().each([&](Entity e, Indicator& ind) {
        // Written even when equal, so that the indicator counts as changed and detect_changes has
        // it dressed anew, with its name looked up again.
        if (const WarpTarget* target = locations.find(ind.key)) ind.target = *target;  // always written
        else gone.push_back(e);
        // Keys of entities about to go are noted too; they have no entry in the list, so the loop
        // below never looks for them.
        seen.push_back(ind.key);
    });
    for (Entity e : gone) c.commands().entity(e).despawn();
    for (const auto& [key, target] : locations.locations) {
        bool known = false;
        for (const IndicatorKey& k : seen) known = known || k == key;
        // Spawned bare, with neither node nor children; lacking a Destination, it is picked up by
        // find_destinations.
        if (!known) c.commands().spawn(Indicator{key, target});
    }
}

void remember_current_position(ecs::Ctx& c) {
    auto body = c.query<const WorldLocation&, ecs::With<PlayerControlled>>().single();
    // With no known cell the earlier initial target stays as it was.
    if (!body || !std::get<0>(*body).cell) return;
    const XY cell = *std::get<0>(*body).cell;
    if (auto* initial = c.try_res_mut<InitialIndicator>())
        *initial = {IndicatorKey::initial_target(), WarpTarget::position(cell.first, cell.second)};
}

void update_settlement_indicators(ecs::Ctx& c) {
    auto q = c.query<IndicatorLocations&, const WorldLocation&, ecs::Changed<InSettlement>>();
    // Besides a missing or doubled body, this also ends the runs in which InSettlement has not
    // changed.
    if (q.count() != 1) return;
    auto [locations, where] = *q.single();
    if (!where.cell) return;
    const std::optional<RoomInfo> grove = Cave::find_grove_for(where.cell->first, where.cell->second);
    if (!grove) {
        // No grove for this cell: the empty target drops the entry, so the indicator does not go
        // on pointing at the previous grove.
        locations.set(IndicatorKey::nearest_grove(), std::nullopt);
        return;
    }
    const Rectangle& r = grove->shape.rect;
    // Points at the middle of the grove's rectangle: x 10 and width 8 give 14. The key carries no
    // address, so a new grove replaces the old one in place, while the address in the target
    // serves to find the label's name.
    locations.set(IndicatorKey::nearest_grove(),
                  WarpTarget::structure({r.x + r.w / 2, r.y + r.h / 2}, grove->address));
}

}  // namespace indicator

void IndicatorPlugin::build(ecs::App& app) {
    using namespace indicator;
    // These prepare what Update works on: outdated drawings are stripped, and a new body gets its
    // list before its first target can be put in it.
    app.add_system(ecs::Schedule::PreUpdate, detect_changes, "indicator::detect_changes");
    app.add_system(ecs::Schedule::PreUpdate, give_locations, "indicator::give_locations");
    app.add_system(ecs::Schedule::PreUpdate, add_initial_indicator, "indicator::add_initial_indicator");
    // The indicators go with the body; a character leaves its last cell as the next target.
    app.on_exit(ControlState::Character, remember_current_position, "indicator::remember_current_position");
    // Registered for both states that have a body; the next body's own list then gives rise to new
    // indicators.
    for (ControlState s : {ControlState::Observer, ControlState::Character})
        app.on_exit(s, despawn<Indicator>, "despawn Indicator");
    app.on_enter(PauseState::RebuildNeeded, handle_rebuild, "indicator::handle_rebuild");
    app.add_system(ecs::Schedule::Update, find_destinations, "indicator::find_destinations");
    app.add_system(ecs::Schedule::Update, move_indicators, "indicator::move_indicators");
    app.add_system(ecs::Schedule::Update, update_indicators, "indicator::update_indicators");
    app.add_system(ecs::Schedule::Update, update_settlement_indicators, "indicator::update_settlement_indicators");
}

}  // namespace brennic::game
