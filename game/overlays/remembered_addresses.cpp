#include "game/overlays/remembered_addresses.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/log.h"
#include "game/base/camera.h"
#include "game/base/colour.h"
#include "game/base/config.h"
#include "game/base/debug_info.h"
#include "game/base/font.h"
#include "game/base/geography.h"
#include "game/base/modal.h"
#include "game/base/player.h"
#include "game/overlays/input.h"
#include "game/overlays/overlays.h"
#include "game/overlays/text.h"
#include "world/generator/cave.h"

namespace brennic::game {

namespace remembered_addresses {

namespace {

using Kind = ModalState::Kind;
using K = PlayerAction::Kind;

const ui::LinearRgba kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// Apps built without a world store (some tests) see one that holds nothing.
const Geography& geography_of(ecs::Ctx& c) {
    static const Geography kEmpty;
    const auto* geography = c.try_res<GeographyResource>();
    return geography ? geography->get() : kEmpty;
}

// Opened from the title screen, there is nothing to control behind the gallery.
bool from_title(ecs::Ctx& c) {
    const auto* control = c.try_res<ecs::State<ControlState>>();
    return control && control->current == ControlState::None;
}

// Closing the gallery: back to play, or back to the title when it was opened there (an empty
// world with nothing to control would be no place to land).
void close(ecs::Ctx& c) {
    c.set_state(ModalState(from_title(c) ? Kind::Title : Kind::None));
}

// Whose keys the gallery answers: the player's; on the title screen the title figure's, which
// carries the same keys without being a player body.
const overlays::PlayerInput* gallery_input(ecs::Ctx& c) {
    if (const overlays::PlayerInput* input = overlays::player_input(c)) return input;
    if (!from_title(c)) return nullptr;
    const std::vector<const overlays::PlayerInput*> inputs = overlays::every_input(c);
    return inputs.size() == 1 ? inputs.front() : nullptr;
}

ui::Text plain_text(std::string text, const ui::TextFont& font, ui::LinearRgba colour) {
    ui::Text t;
    t.text = std::move(text);
    t.font = font;
    t.colour = colour;
    return t;
}

// Entries whose address locates no room, last first.
std::vector<std::size_t> dead_entries(const Config& config) {
    std::vector<std::size_t> out;
    for (std::size_t i = config.addresses.size(); i-- > 0;)
        if (!Cave::locate_address(config.addresses[i].address)) out.push_back(i);
    return out;
}

// After pruning the selection may lie past the end of a shorter book: it moves to the last entry
// not forgotten (the nearest to where it was), or to 0 when there is none.
std::size_t selection_inside(const Config& config, std::size_t selected) {
    const auto& book = config.addresses;
    if (selected < book.size()) return selected;
    for (std::size_t i = book.size(); i-- > 0;)
        if (!book[i].deleted) return i;
    return 0;
}

}  // namespace

ui::BorderColour border(bool highlighted) {
    return ui::BorderColour::all(highlighted ? kWhite : render::Srgba{0.0f, 0.0f, 0.0f, 0.0f}.to_linear());
}

std::pair<uint32_t, uint32_t> jump_origin(const RoomInfo& room) {
    const Rectangle& r = room.shape.rect;
    return {r.x + r.w / 2, r.y + 4};
}

std::size_t prune(Config& config) {
    const std::vector<std::size_t> dead = dead_entries(config);
    for (std::size_t i : dead) config.addresses.erase(config.addresses.begin() + std::ptrdiff_t(i));
    return dead.size();
}

void spawn(ecs::Ctx& c) {
    const auto* handle = c.try_res<overlays::MessagesHandle>();
    const Messages* catalogue = handle ? handle->get() : nullptr;
    if (!catalogue || !c.try_res<ConfigResource>()) {
        close(c);
        return;
    }
    const UiFonts fonts = overlays::ui_fonts(c);
    const ui::TextFont body = StandardFont::font(StandardFont::Body, fonts);
    // Read first: a catalogue entry it lacks stops the program before anything is spawned.
    std::vector<ui::TextSpan> prompt = overlays::text_spans(
        catalogue->get_fixed("prompt:ChooseJumpDestination").with_voice(Voice::of(Voice::Kind::Prompt)), fonts);

    if (!dead_entries(c.res<ConfigResource>().config).empty()) {
        ConfigResource& config = c.res_mut<ConfigResource>();
        const std::size_t removed = prune(config.config);
        log::debug("Removed " + std::to_string(removed) + " remembered addresses that lead to no room");
    }
    if (const ConfigResource& config = c.res<ConfigResource>();
        selection_inside(config.config, config.selected_address) != config.selected_address) {
        ConfigResource& writable = c.res_mut<ConfigResource>();
        writable.selected_address = selection_inside(writable.config, writable.selected_address);
    }
    const ConfigResource& config = c.res<ConfigResource>();
    const Geography& geography = geography_of(c);
    ecs::Commands& commands = c.commands();

    ui::Style root;
    root.width = ui::percent(100);
    root.height = ui::percent(100);
    root.direction = ui::FlexDirection::Row;
    root.align_items = ui::Align::Center;
    root.justify = ui::Justify::Center;
    const ecs::Entity veil = commands
                                 .spawn(ui::Node{root},
                                        ui::BackgroundColour{render::Srgba{0.0f, 0.0f, 0.0f, 0.6f}.to_linear()},
                                        ui::GlobalZ{2}, overlays::Modal{})
                                 .id();

    ui::Style grid;
    grid.display = ui::Display::Grid;
    grid.width = ui::percent(80);
    grid.margin = ui::Edges::all(ui::auto_val());
    grid.grid_columns = {ui::GridTrack::auto_fill(360.0f)};
    grid.grid_rows = {ui::GridTrack::auto_fill(360.0f)};
    const ecs::Entity tiles = commands.spawn(ui::Node{grid}).set_parent(veil).id();

    const ecs::Entity prompt_node = commands.spawn(ui::Node{}, overlays::empty_text(fonts)).set_parent(tiles).id();
    overlays::spawn_spans(commands, prompt_node, std::move(prompt));

    const ui::LinearRgba name_colour = to_srgba(Hsla{30.0f, 1.0f, 0.5f, 1.0f}).to_linear();
    const ui::LinearRgba district_colour = to_srgba(Hsla{60.0f, 1.0f, 0.5f, 1.0f}).to_linear();
    const ui::LinearRgba note_colour = render::Srgba{0.8f, 0.8f, 0.8f, 1.0f}.to_linear();

    ui::Style tile;
    tile.direction = ui::FlexDirection::Column;
    tile.margin = ui::Edges::all(ui::px(6));
    tile.padding = ui::Edges::all(ui::px(6));
    tile.border = ui::Edges::all(ui::px(8));
    ui::Style frame;
    frame.width = ui::px(kThumbnailWidth);
    frame.height = ui::px(kThumbnailHeight);

    const auto& book = config.config.addresses;
    for (std::size_t i = 0; i < book.size(); ++i) {
        const AddressBookItem& entry = book[i];
        if (entry.deleted) continue;
        const ecs::Entity t = commands
                                  .spawn(ui::Node{tile}, ui::BackgroundColour{ui::LinearRgba{0.0f, 0.0f, 0.0f, 1.0f}},
                                         border(i == config.selected_address), AddressHighlight{i})
                                  .set_parent(tiles)
                                  .id();
        if (const std::optional<std::filesystem::path> shot = Config::get_screenshot_path(entry.address)) {
            // The frame keeps its size whether or not a picture comes. A file that is not there
            // is not asked for: a place without a screenshot is nothing to warn about.
            auto thumbnail = commands.spawn(ui::Node{frame});
            thumbnail.set_parent(t);
            std::error_code ec;
            if (std::filesystem::exists(*shot, ec)) thumbnail.insert(ui::ImageNode::file(shot->string()));
        }
        commands
            .spawn(ui::Node{},
                   plain_text(geography.get_name_or_division(entry.address, Division::Settlement), body, name_colour))
            .set_parent(t);
        commands
            .spawn(ui::Node{},
                   plain_text("(" + entry.address.division_name(Division::District).to_english() + ")", body,
                              district_colour))
            .set_parent(t);
        if (entry.note) commands.spawn(ui::Node{}, plain_text(*entry.note, body, note_colour)).set_parent(t);
    }
}

void update(ecs::Ctx& c) {
    if (!c.res_changed<ConfigResource>()) return;
    const std::size_t selected = c.res<ConfigResource>().selected_address;
    c.query<const AddressHighlight&, ui::BorderColour&>().each(
        [&](const AddressHighlight& tile, ui::BorderColour& colours) { colours = border(tile.index == selected); });
}

void listener(ecs::Ctx& c) {
    const overlays::PlayerInput* input = gallery_input(c);
    if (!input || !c.try_res<ConfigResource>()) return;
    const ConfigResource& config = c.res<ConfigResource>();
    const std::size_t selected = config.selected_address;
    // With an empty book, or a selection that names no entry, Activate and Discard only close.
    const AddressBookItem* entry =
        selected < config.config.addresses.size() ? &config.config.addresses[selected] : nullptr;

    if (overlays::pressed(*input, K::Activate)) {
        const std::optional<RoomInfo> room = entry ? Cave::locate_address(entry->address) : std::nullopt;
        DebugInfo* debug = c.try_res_mut<DebugInfo>();
        if (!room) {
            if (entry && debug) debug->add_message("Jump failed! " + entry->address.to_debug());
            close(c);
            return;
        }
        const auto [x, y] = jump_origin(*room);
        CameraProps& props = c.res_mut<CameraProps>();
        props.origin_x = x;
        props.origin_y = y;
        if (debug) debug->add_message("Jump to: " + room->to_string());
        // From the title the jump is the way into the world: as the observer, at that place.
        if (from_title(c)) c.set_state(ControlState::Observer);
        c.set_state(ModalState(Kind::None));
        return;
    }
    if (overlays::pressed(*input, K::Discard)) {
        if (entry) c.res_mut<ConfigResource>().config.addresses[selected].deleted = true;
        close(c);
        return;
    }
    int64_t step = 0;
    if (overlays::pressed(*input, K::MoveLeft) || overlays::pressed(*input, K::MoveUp)) {
        step = -1;
    } else if (overlays::pressed(*input, K::MoveRight) || overlays::pressed(*input, K::MoveDown)) {
        step = 1;
    } else {
        return;
    }
    // None on an empty book or one with every entry forgotten: nothing to step to.
    if (const std::optional<std::size_t> next = config.config.next_undeleted_address(selected, step))
        c.res_mut<ConfigResource>().selected_address = *next;
}

}  // namespace remembered_addresses

}  // namespace brennic::game
