#include "game/overlays/layout.h"

#include <algorithm>

#include "engine/ui/plugin.h"
#include "game/overlays/overlays.h"
#include "game/overlays/text.h"

namespace brennic::game {

namespace {

using namespace ui;

constexpr Division kAddressDivisions[] = {Division::Expanse, Division::Realm, Division::Region, Division::District};

// A text line of the panel: margin 20 px all round.
Node line_node() {
    Style s;
    s.margin = Edges::all(px(20));
    return Node{s};
}

// Whether the text has a numbered placeholder ("~1" to "~9") waiting for a value.
bool has_placeholder(const Markup& text) {
    const std::string s = text.to_string();
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] != '~') continue;
        if (s[i + 1] >= '1' && s[i + 1] <= '9') return true;
        ++i;  // "~~" is a "~" as it stands
    }
    return false;
}

// Shrinks every length in pixels of a style by `f`.
void scale_style(ui::Style& s, float f) {
    auto scale = [f](ui::Val& v) {
        if (v.kind == ui::Val::Kind::Px) v.value *= f;
    };
    for (ui::Val* v : {&s.width, &s.height, &s.min_width, &s.min_height, &s.max_width, &s.max_height})
        scale(*v);
    for (ui::Edges* e : {&s.margin, &s.padding, &s.border, &s.inset}) {
        for (ui::Val* v : {&e->left, &e->right, &e->top, &e->bottom}) scale(*v);
    }
}

// Shrinks a node and everything below it: lengths, type sizes of texts, spans and fields.
void scale_subtree(ecs::Ctx& c, ecs::Entity e, float f) {
    if (auto* node = c.get_mut<ui::Node>(e)) scale_style(*node, f);
    if (auto* text = c.get_mut<ui::Text>(e)) text->font.size *= f;
    if (auto* span = c.get_mut<ui::TextSpan>(e)) span->font.size *= f;
    if (auto* field = c.get_mut<ui::TextInput>(e)) field->font.size *= f;
    if (const auto* children = c.get<ecs::Children>(e)) {
        const std::vector<ecs::Entity> below = children->entities;
        for (ecs::Entity child : below) scale_subtree(c, child, f);
    }
}

}  // namespace

namespace layout {

void fit_to_window(ecs::Ctx& c) {
    const auto* viewport = c.try_res<ui::UiViewport>();
    if (!viewport) return;
    const float window_height = viewport->size.y;
    std::vector<std::pair<ecs::Entity, float>> too_tall;
    c.query<ecs::Entity, const PanelBox&, const ui::ComputedNode&>().each(
        [&](ecs::Entity e, const PanelBox& box, const ui::ComputedNode& computed) {
            if (!computed.displayed || computed.rect.height <= window_height + 0.5f) return;
            // A little under the window's height: type does not shrink quite in proportion (its
            // lines are whole pixels), and the veil should still show above and below.
            const float f = std::max(0.97f * window_height / computed.rect.height, kMinScale / box.scale);
            if (f < 0.999f) too_tall.emplace_back(e, f);
        });
    for (const auto& [e, f] : too_tall) {
        c.get_mut<PanelBox>(e)->scale *= f;
        scale_subtree(c, e, f);
    }
}

void add_fitting(ecs::App& app) {
    app.add_system(ecs::Schedule::PostUpdate, fit_to_window, "layout::fit_to_window").after(ui::layout_set);
}

Markup address_markup(const Messages& catalogue, const Address& address) {
    std::vector<std::string> words;
    for (Division d : kAddressDivisions) words.push_back(address.division_name(d).to_english());
    return catalogue.get_fixed("name:DistrictAddress").with_vars(words);
}

void spawn_address(ecs::Commands& commands, ecs::Entity text_node, const Messages& catalogue, const Address& address,
                   const UiFonts& fonts) {
    overlays::spawn_markup(commands, text_node, address_markup(catalogue, address), fonts);
}

Markup option_markup(const Messages& catalogue, const ActionOption& option, size_t number,
                     const std::optional<std::string>& title) {
    const bool blocked = !option.obstacles.empty();
    const Voice voice = blocked ? Voice::of(Voice::Kind::Hint) : option.voice;
    Markup text;
    if (option.message) {
        text = Markup(*option.message);
    } else {
        // The title is a name as stored; the stand-in is the catalogue's own text.
        const Markup name = title ? Markup::plain(*title) : catalogue.get_fixed("prompt:IndividualNamePlaceholder");
        text = catalogue.get_action(option.action).with_vars(std::vector<Markup>{name});
    }
    const Markup line = catalogue.get_fixed("prompt:NumberedOption")
                            .with_vars(std::vector<Markup>{Markup::plain(std::to_string(number)), text});
    Markup out = line.with_voice(voice);
    if (blocked) out += catalogue.get_action_obstacle(option.obstacles.front()).with_voice(Voice::of(Voice::Kind::Hint));
    return out;
}

}  // namespace layout

ecs::Entity Layout::spawn(ecs::Commands& commands, const Messages& catalogue, const UiFonts& fonts) const {
    // Every text first, so that a missing entry or broken markup stops the program before any
    // entity exists.
    using Spans = std::vector<ui::TextSpan>;
    auto spans = [&](const Markup& m) { return overlays::text_spans(m, fonts); };
    std::optional<Spans> address;
    if (address_line) address = spans(layout::address_markup(catalogue, *address_line));
    Markup subject_text = catalogue.get_fixed("layout:SubjectWithinSettlement");
    if (subject) {
        subject_text = subject_text.with_vars(std::vector<std::string>{*subject});
    }
    // Without a subject a line that names one would show its bare "~1": the line is left out of
    // the layout instead.
    const bool subject_shown = subject || !has_placeholder(subject_text);
    Spans subject_line = spans(subject_text.with_voice(Voice::of(Voice::Kind::Song)));
    std::optional<Spans> title_line;
    if (title) title_line = spans(Markup::plain(*title).with_voice(Voice::of(Voice::Kind::Title)));
    // Cells in grid order: left and right of each row, the shorter column leaving its cell out.
    std::vector<Spans> cells;
    const size_t rows = std::max(first_column.size(), second_column.size());
    for (size_t i = 0; i < rows; ++i) {
        if (i < first_column.size()) cells.push_back(spans(first_column[i]));
        if (i < second_column.size()) cells.push_back(spans(second_column[i]));
    }
    std::optional<Spans> prompt;
    std::vector<Spans> option_lines;
    if (prompt_line) {
        prompt = spans(*prompt_line);
        if (options) {
            for (size_t i = 0; i < options->size(); ++i)
                option_lines.push_back(spans(layout::option_markup(catalogue, (*options)[i], i + 1, title)));
        }
    }

    const LinearRgba white{1.0f, 1.0f, 1.0f, 1.0f};

    Style root;
    root.width = percent(100);
    root.height = percent(100);
    root.direction = FlexDirection::Row;
    root.align_items = Align::Center;
    root.justify = Justify::Center;
    const ecs::Entity veil =
        commands.spawn(Node{root}, BackgroundColour{render::Srgba{0.0f, 0.0f, 0.0f, 0.6f}.to_linear()}, GlobalZ{2},
                       overlays::Modal{})
            .id();

    Style box;
    box.width = vw(100);
    box.padding = Edges::all(px(50));
    box.border = Edges{px(0), px(0), px(4), px(4)};
    box.direction = FlexDirection::Column;
    box.align_items = Align::Center;
    const ecs::Entity panel =
        commands
            .spawn(Node{box}, BackgroundColour{LinearRgba{0.0f, 0.0f, 0.0f, 1.0f}}, BorderColour::all(white),
                   PanelBox{})
            .set_parent(veil)
            .id();

    auto text_line = [&](Spans line, Node node, LineBreak line_break, ecs::Entity parent) {
        const ecs::Entity e = commands.spawn(std::move(node), overlays::empty_text(fonts, line_break))
                                  .set_parent(parent)
                                  .id();
        overlays::spawn_spans(commands, e, std::move(line));
    };

    if (address) {
        Node node = line_node();
        node.direction = FlexDirection::Column;
        text_line(std::move(*address), node, LineBreak::WordOrCharacter, panel);
    }
    Node subject_node = line_node();
    if (!subject_shown) subject_node.display = Display::None;
    text_line(std::move(subject_line), subject_node, LineBreak::WordOrCharacter, panel);
    if (title_line) text_line(std::move(*title_line), line_node(), LineBreak::WordOrCharacter, panel);

    Style grid;
    grid.display = Display::Grid;
    grid.width = px(1000);
    grid.max_width = px(1000);
    // The right column takes what its lines need when there is room and shares the width when
    // there is not; a column of short unbreakable entries (weights) stays as narrow as they are.
    grid.grid_columns = {GridTrack::automatic(), GridTrack::fit_content()};
    const ecs::Entity lines = commands.spawn(Node{grid}).set_parent(panel).id();
    for (Spans& cell : cells) text_line(std::move(cell), line_node(), LineBreak::WordBoundary, lines);

    if (!prompt) return veil;
    text_line(std::move(*prompt), line_node(), LineBreak::WordOrCharacter, panel);

    Style list;
    list.margin = Edges::all(px(20));
    list.max_width = px(1000);
    list.direction = FlexDirection::Column;
    list.align_items = Align::Start;
    const ecs::Entity option_list = commands.spawn(Node{list}).set_parent(panel).id();
    for (Spans& line : option_lines) text_line(std::move(line), Node{}, LineBreak::WordOrCharacter, option_list);
    if (text_input) {
        Style field;
        field.width = percent(100);
        field.padding = Edges::all(px(12));
        commands
            .spawn(Node{field}, TextInput::with_value(*text_input, StandardFont::font(StandardFont::Heading, fonts), white))
            .set_parent(option_list);
    }
    return veil;
}

}  // namespace brennic::game
