/*
 * Builds the node trees of the display and copies the player body's components into them. The
 * spawn functions lay out the trees on entering a control state and put marker components on the
 * nodes that will change. Each update system then finds the one player body, turns its values into
 * strings or atlas cells with the plain functions of hud_text.h, and writes them to the nodes
 * found by marker. Messages go out through the chat resource instead of a node. What is kept
 * between frames is the shown text itself and the last health values in HealthTracking.
 */
#include "game/hud/hud.h"

#include <string>
#include <utility>

#include "engine/ecs/hierarchy.h"
#include "engine/ui/plugin.h"
#include "game/player/abilities.h"
#include "game/player/health.h"
#include "game/player/observer.h"
#include "game/player/pouch.h"
#include "game/base/colour.h"
#include "game/base/geography.h"
#include "game/base/location.h"
#include "game/base/player.h"
#include "game/base/util.h"
#include "game/chat/chat.h"
#include "game/hud/hud_text.h"
#include "game/hud/ui_access.h"
#include "world/geography/lineage_knowledge.h"

namespace brennic::game {

namespace hud {

namespace {

using ecs::Entity;
using ecs::With;

// Stated directly as linear: 1.0 is the same in sRGB and linear light, so no conversion is needed.
const render::LinearRgba kWhite{1.0f, 1.0f, 1.0f, 1.0f};

ui::Style padded(ui::Edges padding) {
    ui::Style s;
    s.padding = padding;
    return s;
}

// The node starts with an empty text, so the first line an update system computes differs from it
// and is written. The world is needed to look up the font of the face.
ui::Text text(const ecs::World& w, Face face, render::LinearRgba colour,
              ui::LineBreak line_break = ui::LineBreak::WordOrCharacter) {
    return ui::Text{"", text_font(w, face), colour, line_break, ui::TextJustify::Left};
}

// Replaces the text of every node bearing T, touching only those that differ (a write would lay
// the interface out again).
template <class T>
void set_texts(ecs::Ctx& c, const std::string& line) {
    // The query reads the texts as const and the writes wait until it has finished, so a node
    // whose line is unchanged is not touched at all.
    std::vector<Entity> stale;
    c.query<Entity, const ui::Text&, With<T>>().each([&](Entity e, const ui::Text& t) {
        if (t.text != line) stale.push_back(e);
    });
    for (Entity e : stale) c.get_mut<ui::Text>(e)->text = line;
}

// Without a Chat resource the message is dropped silently.
void add_chat(ecs::Ctx& c, std::string_view key, std::vector<std::string> values, Voice::Kind voice) {
    if (auto* chat = c.try_res_mut<Chat>()) chat->add_message(key, std::move(values), Voice::of(voice));
}

}  // namespace

// The order of spawning is the order of the children: strip, name and status box in the bar, then
// the chat below the bar in the root's column.
void spawn(ecs::Ctx& c) {
    const ecs::World& w = c.world();
    auto& cmd = c.commands();

    ui::Style root;
    root.position = ui::Position::Absolute;
    root.inset.left = ui::px(0);
    root.inset.top = ui::px(0);
    root.width = ui::percent(100);
    root.direction = ui::FlexDirection::Column;
    root.align_items = ui::Align::Start;
    // The marker sits on the root alone; leaving the state despawns this entity and the tree below
    // it goes with it.
    const Entity hud = cmd.spawn(Hud{}, ui::Node{root}).id();

    ui::Style bar = padded(ui::Edges::all(ui::px(4)));
    bar.width = ui::percent(100);
    bar.align_items = ui::Align::Center;
    bar.justify = ui::Justify::Center;
    const Entity top = cmd.spawn(ui::Node{bar}, ui::BackgroundColour{{0.0f, 0.0f, 0.0f, 1.0f}}).set_parent(hud).id();

    // Absolute, so the strip takes no room in the bar's row and the name stays centred however
    // many slots there are. It starts empty; update_abilities fills it.
    ui::Style strip;
    strip.position = ui::Position::Absolute;
    strip.inset.left = ui::px(0);
    strip.inset.top = ui::px(0);
    strip.align_items = ui::Align::Start;
    strip.justify = ui::Justify::End;
    cmd.spawn(AbilityTracking{}, ui::Node{strip}).set_parent(top);

    cmd.spawn(NameTracking{}, ui::Node{padded(ui::Edges::all(ui::px(4)))}, text(w, Face::Large, kWhite))
        .set_parent(top);

    // Also taken out of the row, pinned to the right edge, for the same reason as the strip.
    ui::Style status;
    status.position = ui::Position::Absolute;
    status.inset.right = ui::px(0);
    status.inset.top = ui::px(0);
    const Entity box = cmd.spawn(ui::Node{status}).set_parent(top).id();

    // Given in sRGB and converted below, as text colours are linear. Position i belongs to health
    // value i.
    const render::Srgba health_colours[3] = {{0.0f, 0.8f, 0.2f, 1.0f}, {0.0f, 0.4f, 1.0f, 1.0f}, {1.0f, 0.4f, 0.0f, 1.0f}};
    // The previous value starts at 0, above the mood threshold, so a body that is already at -0.9
    // on the first update still gets its message once.
    for (size_t i = 0; i < 3; ++i)
        cmd.spawn(HealthTracking{i, 0.0f}, ui::Node{padded(ui::Edges::all(ui::px(4)))},
                  text(w, Face::Large, health_colours[i].to_linear()))
            .set_parent(box);
    // No wrapping: an item name with spaces would otherwise break the line.
    cmd.spawn(PouchTracking{}, ui::Node{padded(ui::Edges::all(ui::px(4)))},
              text(w, Face::Large, kWhite, ui::LineBreak::NoWrap))
        .set_parent(box);

    // The chat's node: its spans come from the chat's own drawing.
    ui::Style chat = padded(ui::Edges::all(ui::px(20)));
    chat.width = ui::percent(100);
    chat.height = ui::percent(100);
    chat.margin = ui::Edges::all(ui::px(0));
    // Set after the call for all sides, which would overwrite it.
    chat.margin.bottom = ui::percent(10);
    ui::Text lines{"\n", text_font(w, Face::Body), kWhite, ui::LineBreak::WordBoundary, ui::TextJustify::Center};
    cmd.spawn(ChatTracking{}, ui::Node{chat}, std::move(lines),
              ui::BackgroundColour{render::Srgba{0.0f, 0.0f, 0.0f, 0.7f}.to_linear()}, ui::GlobalZ{0})
        .set_parent(hud);
}

// A root of its own, not a child of Hud, because the observer has this bar without the rest of the
// display.
void spawn_room_info(ecs::Ctx& c) {
    const ecs::World& w = c.world();
    auto& cmd = c.commands();

    ui::Style root;
    root.position = ui::Position::Absolute;
    root.inset.left = ui::px(0);
    root.inset.bottom = ui::px(0);
    root.width = ui::percent(100);
    root.direction = ui::FlexDirection::Column;
    root.align_items = ui::Align::Center;
    root.justify = ui::Justify::Center;
    const Entity bar = cmd.spawn(RoomInfoBar{}, ui::Node{root}, ui::BackgroundColour{{0.0f, 0.0f, 0.0f, 1.0f}}).id();

    // All sides are zeroed first, then the top alone is raised; the same is done for the address
    // line.
    ui::Edges top12 = ui::Edges::all(ui::px(0));
    top12.top = ui::px(12);
    cmd.spawn(RoomInfoTracking{}, ui::Node{padded(top12)}, text(w, Face::Headline, kWhite)).set_parent(bar);

    ui::Edges top2 = ui::Edges::all(ui::px(0));
    top2.top = ui::px(2);
    // Hue 60 at full saturation and half lightness is pure yellow, (1, 1, 0) in sRGB.
    const render::LinearRgba yellow = to_srgba(Hsla{60.0f, 1.0f, 0.5f, 1.0f}).to_linear();
    // Hidden, yet on_room_changed keeps its text current, so whoever makes it visible finds the
    // right address.
    cmd.spawn(AddressTracking{}, ui::Node{padded(top2)}, text(w, Face::Body, yellow), ui::Visibility::Hidden)
        .set_parent(bar);
}

// Has no change filter, since the settlement's name comes from the store and may change while the
// body does not; set_texts keeps the repeated run from writing. Without a lineage, a store or a
// known settlement name, the bare name is shown.
void update_name(ecs::Ctx& c) {
    auto player = c.query<const Named&, With<PlayerControlled>>().single();
    if (!player) return;
    const Named& named = std::get<0>(*player);
    std::optional<std::string> settlement;
    if (named.lineage) {
        if (const auto* geo = c.try_res<GeographyResource>())
            settlement = geo->get().get_name_or_division(named.lineage->address, Division::Settlement);
    }
    set_texts<NameTracking>(c, name_line(named.name, settlement));
}

void update_health(ecs::Ctx& c) {
    auto player = c.query<const health::Health&, With<PlayerControlled>>().single();
    if (!player) return;
    // A copy, so the loop below holds no reference into the player's component.
    const std::vector<float> levels = std::get<0>(*player).value.levels;
    struct Change {
        Entity entity;
        std::string text;
    };
    // Each node gets its own string, so set_texts does not fit here; the writes are collected in
    // the same way and made after the query.
    std::vector<Change> texts;
    c.query<Entity, HealthTracking&, const ui::Text&>().each([&](Entity e, HealthTracking& t, const ui::Text& shown) {
        if (t.index >= levels.size()) return;  // a health of fewer values is never made
        const float v = levels[t.index];
        std::string line = health_text(v);
        if (line != shown.text) texts.push_back({e, std::move(line)});
        // Must come before the previous value is updated: afterwards both values would be equal
        // and no fall would be noticed. From 0 to -0.9 speaks, staying at -0.9 is silent, and a
        // rise to -0.5 arms the message again.
        if (auto key = mood_message(t.index, v, t.previous)) add_chat(c, *key, {}, Voice::Kind::Character);
        t.previous = v;
    });
    for (Change& ch : texts) c.get_mut<ui::Text>(ch.entity)->text = std::move(ch.text);
}

// Named is asked for as a pointer, so a body without one still matches and gets its pouch line.
void update_pouch(ecs::Ctx& c) {
    auto player = c.query<const HasPouch&, const Named*, With<PlayerControlled>, ecs::Changed<HasPouch>>().single();
    if (!player) return;
    const auto& [has, named] = *player;
    const Pouch& pouch = has.pouch;
    const std::optional<Expertise> top = pouch.peek();
    std::optional<std::string> item;
    // The item stays unnamed if the pouch is empty, or if the lineage, the store or the lineage's
    // knowledge of the object is missing; for a pouch with something in it the line then shows
    // "?".
    if (top && named && named->lineage) {
        if (const auto* geo = c.try_res<GeographyResource>()) {
            if (auto known = LineageKnowledge::object_knowledge(*named->lineage, *top, geo->get())) item = known->name();
        }
    }
    set_texts<PouchTracking>(c, pouch_line(!top, pouch.weight(), pouch.capacity(), item));
}

// Rebuilds the whole strip on a change instead of matching old slots to new abilities.
void update_abilities(ecs::Ctx& c) {
    auto player = c.query<const Abilities&, With<PlayerControlled>, ecs::Changed<Abilities>>().single();
    if (!player) return;
    const std::vector<AbilityCell> cells = ability_cells(std::get<0>(*player).levels);
    const AtlasCell atlas = overlays_atlas(c.world());
    auto& cmd = c.commands();
    c.query<Entity, With<AbilityTracking>>().each([&](Entity strip) {
        // Queued before the new slots are, so it removes the old ones alone.
        cmd.entity(strip).despawn_children();
        for (const AbilityCell& cell : cells) {
            ui::Style slot;
            slot.width = ui::px(64);
            slot.height = ui::px(64);
            const Entity s = cmd.spawn(ui::Node{slot}).set_parent(strip).id();
            // Both pictures are absolute in the same 64 pixel slot and so lie on top of each
            // other.
            ui::Style picture;
            picture.position = ui::Position::Absolute;
            picture.width = ui::px(64);
            picture.height = ui::px(64);
            // The icon comes first and the mark second, so that the mark is drawn over the icon.
            for (uint32_t index : {cell.icon, cell.mark})
                cmd.spawn(ui::Node{picture}, ui::ImageNode::atlas_cell(atlas.texture, atlas.layout, index, kWhite))
                    .set_parent(s);
        }
    });
}

void on_room_changed(ecs::Ctx& c) {
    auto player = c.query<const InRoom&, With<PlayerControlled>, ecs::Changed<InRoom>>().single();
    if (!player) return;
    const std::optional<RoomInfo>& room = std::get<0>(*player).room;
    if (!room) return;  // open cave: the old lines stay
    const auto* geo = c.try_res<GeographyResource>();
    if (!geo) return;
    const Geography& g = geo->get();
    // A monument without a lineage in the store counts as unclaimed. The hint is extra: if the
    // control state is missing or has no hint, the lines below are still written.
    if (room->style.kind == RoomStyle::Kind::Monument && !g.get_lineage(room->address)) {
        const auto* control = c.world().try_resource<ecs::State<ControlState>>();
        if (control) {
            if (auto key = cenotaph_hint(control->current)) add_chat(c, *key, {}, Voice::Kind::Hint);
        }
    }
    const auto [room_name, settlement_name] = g.get_qualified_name(room->address);
    // Comes from the address itself and not the store, so it exists for places that have no name.
    const std::string district = room->address.division_name(Division::District).to_english();
    set_texts<RoomInfoTracking>(c, room_line(room->style, room_name, settlement_name, district));
    set_texts<AddressTracking>(c, room->address.to_latin());
}

// Writes to the chat alone; no node of the display shows the settlement entered.
void on_settlement_changed(ecs::Ctx& c) {
    auto player = c.query<const InSettlement&, With<PlayerControlled>, ecs::Changed<InSettlement>>().single();
    if (!player) return;
    const std::optional<RoomInfo>& monument = std::get<0>(*player).settlement;
    if (!monument) return;
    const auto* geo = c.try_res<GeographyResource>();
    if (!geo) return;
    const Geography& g = geo->get();
    const std::optional<Lineage> lineage = g.get(monument->address).lineage;
    // Left empty without a lineage; settlement_hint does not read it in that case.
    const std::string lineage_name = lineage ? g.get_lineage_name(*lineage) : std::string();
    // The lineage's address is compared with the monument's own, which tells a settlement held by
    // its own lineage from one claimed by another.
    Hint hint = settlement_hint(g.get_name_or_original(*monument), monument->address,
                                lineage ? std::optional<Address>(lineage->address) : std::nullopt, lineage_name);
    add_chat(c, hint.key, std::move(hint.values), Voice::Kind::Hint);
}

void add_systems(ecs::App& app) {
    app.on_enter(ControlState::Character, spawn, "hud::spawn");
    // Both states remove both trees. Going from Character to Observer therefore replaces the room
    // bar with a new one, whose lines are empty until InRoom next changes.
    for (ControlState s : {ControlState::Character, ControlState::Observer}) {
        app.on_enter(s, spawn_room_info, "hud::spawn_room_info");
        app.on_exit(s, despawn<Hud>, "despawn Hud");
        app.on_exit(s, despawn<RoomInfoBar>, "despawn RoomInfoBar");
    }
    // Not tied to a state: with no player body they return early, and with no marked nodes their
    // loops find nothing to write.
    app.add_system(ecs::Schedule::Update, update_name, "hud::update_name");
    app.add_system(ecs::Schedule::Update, on_room_changed, "hud::on_room_changed");
    app.add_system(ecs::Schedule::Update, on_settlement_changed, "hud::on_settlement_changed");
    app.add_system(ecs::Schedule::Update, update_health, "hud::update_health");
    app.add_system(ecs::Schedule::Update, update_pouch, "hud::update_pouch");
    app.add_system(ecs::Schedule::Update, update_abilities, "hud::update_abilities");
}

}  // namespace hud

}  // namespace brennic::game
