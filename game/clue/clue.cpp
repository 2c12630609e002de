/*
 * Fills a clue panel from the secret register and passes the player's solutions back to it. Data
 * moves by change marks: a changed configuration refills ClueBook, and a changed ClueBook redraws
 * the panel's visibility, position line and clue. An accepted solution alters the register inside
 * the configuration, which starts the same chain, and each secret it reveals also asks for a
 * rebuild of the world.
 */
#include "game/clue/clue.h"

#include "core/log.h"
#include "engine/ui/plugin.h"
#include "game/base/config.h"
#include "game/base/geography.h"
#include "game/base/pause.h"
#include "game/hud/ui_access.h"

namespace brennic::game {

namespace clue {

namespace {

using ecs::Entity;

// Reads first and asks for mutable access only when the value differs, so a node that is already
// right is left alone.
void set_display(ecs::Ctx& c, Entity e, ui::Display display) {
    const ui::Node* node = c.get<ui::Node>(e);
    if (node && node->display != display) c.get_mut<ui::Node>(e)->display = display;
}

}  // namespace

void spawn_clue_book(ecs::Ctx& c) {
    auto& cmd = c.commands();
    ui::Style root;
    root.width = ui::percent(100);
    root.height = ui::percent(100);
    root.direction = ui::FlexDirection::Column;
    // In a column, `justify` works vertically and `align_items` horizontally, so the two End
    // values push the panel to the bottom and to the right of the full-screen root.
    root.align_items = ui::Align::End;
    root.justify = ui::Justify::End;
    const Entity r = cmd.spawn(ClueRoot{}, ui::Node{root}).id();

    ui::Style panel;
    panel.direction = ui::FlexDirection::Column;
    panel.align_items = ui::Align::End;
    panel.margin = ui::Edges::all(ui::px(0));
    panel.margin.bottom = ui::percent(10);
    panel.padding = ui::Edges::all(ui::px(20));
    const Entity p = cmd.spawn(ui::Node{panel}, ui::BackgroundColour{{0.0f, 0.0f, 0.0f, 0.7f}}, ui::GlobalZ{0})
                         .set_parent(r)
                         .id();

    const ui::Text empty{"", hud::text_font(c.world(), hud::Face::Body), {1, 1, 1, 1},
                         ui::LineBreak::WordOrCharacter, ui::TextJustify::Left};
    cmd.spawn(ClueTracking{}, ui::Node{}, empty).set_parent(p);
    cmd.spawn(ClueIndexTracking{}, ui::Node{}, empty).set_parent(p);

    c.try_res_mut<ConfigResource>();  // marks it changed: the book fills in the first update
}

void update_clue_book(ecs::Ctx& c) {
    const auto* config = c.try_res<ConfigResource>();
    if (!config) return;
    // Taking the book mutably marks it changed, which is what lets the three panel systems run.
    c.res_mut<ClueBook>().clues = ClueBook::from_current(config->config.secrets.get_current());
}

void update_clue_visibility(ecs::Ctx& c) {
    auto root = c.query<Entity, ecs::With<ClueRoot>, ecs::With<ui::Node>>().single();
    if (!root) return;
    const ClueBook& book = c.res<ClueBook>();
    // Hiding the root takes the whole panel with it, so the text lines need no switching for this.
    set_display(c, std::get<0>(*root), book.panel_shown() ? ui::Display::Flex : ui::Display::None);
}

void update_clue_index(ecs::Ctx& c) {
    const Messages* messages = hud::catalogue(c.world());
    if (!messages) return;  // until the catalogue is loaded the line stays as it was
    const ClueBook& book = c.res<ClueBook>();
    std::vector<Entity> lines;
    // The lines are gathered before any is altered, so children are not removed or spawned while
    // the query is being walked.
    c.query<Entity, ecs::With<ClueIndexTracking>>().each([&](Entity e) { lines.push_back(e); });
    if (lines.empty()) return;
    if (!book.position_shown()) {
        for (Entity e : lines) set_display(c, e, ui::Display::None);
        return;
    }
    const Markup text = messages->get_fixed("ui:XofY").with_vars(book.position_values());
    for (Entity e : lines) {
        set_display(c, e, ui::Display::Flex);
        // The markup is spawned as children of the line, so the old ones must go first or the
        // texts would pile up.
        c.commands().entity(e).despawn_children();
        hud::spawn_markup(c.commands(), e, text, c.world());
    }
}

void update_clue_message(ecs::Ctx& c) {
    const Markup text = c.res<ClueBook>().clue_markup();
    std::vector<Entity> lines;
    c.query<Entity, ecs::With<ClueTracking>>().each([&](Entity e) { lines.push_back(e); });
    for (Entity e : lines) {
        c.commands().entity(e).despawn_children();
        hud::spawn_markup(c.commands(), e, text, c.world());
    }
}

// Without a configuration or geography the offer is dropped, not kept for later. One solution may
// reveal several puzzles, each announced by its own event.
void on_solution_event(ecs::Ctx& c, const SolutionEvent& e) {
    auto* config = c.try_res_mut<ConfigResource>();  // marked changed whatever the outcome
    const auto* geo = c.try_res<GeographyResource>();
    if (!config || !geo) return;
    const SecretRegister::Outcome outcome = config->config.secrets.unlock_current(geo->get(), e.room, e.solution);
    for (const auto& [address, puzzle] : outcome.revealed) c.commands().trigger(SecretRevealedEvent{address, puzzle});
    for (const auto& [address, puzzle] : outcome.evicted)
        log::write(log::Level::Error, evicted_line(address, puzzle), "brennic::clue");
}

// Several reveals from one solution ask for the same state, so they add up to one request. While
// it is RebuildNeeded, tile_chunks places nothing.
void on_secret_revealed(ecs::Ctx& c, const SecretRevealedEvent&) { c.set_state(PauseState::RebuildNeeded); }

}  // namespace clue

void CluePlugin::build(ecs::App& app) {
    using namespace clue;
    // The panel systems fetch the book without checking for it, so it has to exist before they
    // first run.
    app.insert_resource(ClueBook{});
    app.add_observer<SecretRevealedEvent>(on_secret_revealed, "clue::on_secret_revealed");
    app.add_observer<SolutionEvent>(on_solution_event, "clue::on_solution_event");
    app.add_system(ecs::Schedule::Startup, spawn_clue_book, "clue::spawn_clue_book");
    // Runs only after a configuration change; spawn_clue_book marks one at start-up so that the
    // first update fills the book.
    app.add_system(ecs::Schedule::Update, update_clue_book, "clue::update_clue_book")
        .run_if(ecs::resource_changed<ConfigResource>());
    app.add_system(ecs::Schedule::Update, update_clue_visibility, "clue::update_clue_visibility")
        .run_if(ecs::resource_changed<ClueBook>());
    app.add_system(ecs::Schedule::Update, update_clue_index, "clue::update_clue_index")
        .run_if(ecs::resource_changed<ClueBook>());
    app.add_system(ecs::Schedule::Update, update_clue_message, "clue::update_clue_message")
        .run_if(ecs::resource_changed<ClueBook>());
}

}  // namespace brennic::game
