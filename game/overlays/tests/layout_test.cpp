// Panel trees as laid out with a fixed-width measurer (every character 0.5 x the font size wide,
// lines 1.25 x the size high, in a 1280 x 720 window): the standard panel and the title screen,
// and voiced markup as text spans.
#include <gtest/gtest.h>

#include "core/fatal.h"
#include "game/overlays/layout.h"
#include "game/overlays/tests/overlays_fixture.h"
#include "game/overlays/text.h"
#include "game/overlays/title.h"

namespace brennic::game {
namespace {

using testing::Kind;
using testing::OverlayApp;

const ui::LinearRgba kWhite{1, 1, 1, 1};
ui::LinearRgba srgb(float r, float g, float b, float a = 1.0f) { return render::Srgba{r, g, b, a}.to_linear(); }
ui::TextFont font(StandardFont::Style s) { return StandardFont::font(s, UiFonts{}); }

const Messages& test_catalogue() {
    static const Messages m = Messages::from_str(R"(Messages(
        lang: "en", star_name: "s", lineage_name: "l", professions: {},
        actions: { ExaminePouch: "Look in ~1", Leave: "Leave" },
        action_obstacles: { EmptyPouch: "Nothing in it", NoSpeciality: "No trade" },
        fixed: {
            "layout:SubjectWithinSettlement": "Within ~1",
            "prompt:NumberedOption": "~1. ~2",
            "prompt:IndividualNamePlaceholder": "|'somewhere",
            "name:DistrictAddress": "|1~1 |2~2 |3~3 |4~4",
        },
    ))");
    return m;
}

// Spans as (text, font, colour) for comparison.
struct Seen {
    std::string text;
    ui::TextFont font;
    ui::LinearRgba colour;
    bool operator==(const Seen& o) const {
        return text == o.text && font == o.font && colour.r == o.colour.r && colour.g == o.colour.g &&
               colour.b == o.colour.b && colour.a == o.colour.a;
    }
};
std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << '"' << s.text << "\" " << s.font.size << " (" << s.colour.r << ' ' << s.colour.g << ' ' << s.colour.b
              << ')';
}
std::vector<Seen> seen(const std::vector<ui::TextSpan>& spans) {
    std::vector<Seen> out;
    for (const auto& s : spans) out.push_back({s.text, s.font, s.colour});
    return out;
}

const Seen kEmpty{"", font(StandardFont::Body), srgb(0, 1, 0)};  // the stretch before the first mark

ActionOption option(Action::Kind action, Voice voice, std::vector<ActionObstacle> obstacles = {},
                    std::optional<std::string> message = std::nullopt) {
    return ActionOption{std::move(obstacles), std::move(message), Action(action), voice};
}

// An app with no overlay open, into which a test spawns one Layout.
struct LayoutApp : OverlayApp {
    LayoutApp() {
        request(ModalState(Kind::None));
        frame();
    }
    ecs::Entity spawn(const Layout& layout) {
        ecs::CommandQueue queue;
        ecs::Commands commands(world(), queue);
        const ecs::Entity root = layout.spawn(commands, test_catalogue(), UiFonts{});
        queue.apply(world());
        frame();
        return root;
    }
    // The panel box and its children.
    ecs::Entity box(ecs::Entity root) { return children(root).at(0); }
    std::vector<ecs::Entity> rows(ecs::Entity root) { return children(box(root)); }
};

TEST(LayoutPanel, EmptyLayoutIsAVeilABoxASubjectAndAnEmptyGrid) {
    LayoutApp a;
    const ecs::Entity root = a.spawn(Layout{});
    EXPECT_NE(a.world().get<overlays::Modal>(root), nullptr);
    EXPECT_EQ(a.world().get<ui::GlobalZ>(root)->z, 2);
    const ui::LinearRgba veil = a.world().get<ui::BackgroundColour>(root)->colour;
    EXPECT_EQ(veil.a, 0.6f);
    EXPECT_EQ(veil.r, 0.0f);
    EXPECT_EQ(a.computed(root).rect, (ui::Rect{0, 0, 1280, 720}));

    const std::vector<ecs::Entity> rows = a.rows(root);
    ASSERT_EQ(rows.size(), 2u);
    // Without a subject the line that would name one is left out, never showing its bare "~1".
    EXPECT_EQ(a.world().get<ui::Node>(rows[0])->display, ui::Display::None);
    EXPECT_FALSE(a.computed(rows[0]).displayed);
    // The box: the window's width, 50 px padding, 4 px rules above and below around the empty
    // grid, centred in the window.
    const ui::Rect box = a.computed(a.box(root)).rect;
    EXPECT_EQ(box, (ui::Rect{0, 306, 1280, 108}));
    EXPECT_EQ(a.world().get<ui::Node>(a.box(root))->border, (ui::Edges{ui::px(0), ui::px(0), ui::px(4), ui::px(4)}));
    EXPECT_EQ(a.computed(rows[1]).rect, (ui::Rect{140, 360, 1000, 0}));
}

// A subject line that names no settlement is shown as the catalogue has it, subject or not.
TEST(LayoutPanel, ASubjectLineWithoutAPlaceholderShowsAsItStands) {
    static const Messages catalogue = Messages::from_str(R"(Messages(
        lang: "en", star_name: "s", lineage_name: "l", professions: {}, actions: {}, action_obstacles: {},
        fixed: { "layout:SubjectWithinSettlement": "Deep below" },
    ))");
    for (const std::optional<std::string>& subject : {std::optional<std::string>(), std::optional<std::string>("Rim")}) {
        LayoutApp a;
        Layout layout;
        layout.subject = subject;
        ecs::CommandQueue queue;
        ecs::Commands commands(a.world(), queue);
        const ecs::Entity root = layout.spawn(commands, catalogue, UiFonts{});
        queue.apply(a.world());
        a.frame();
        EXPECT_EQ(seen(a.spans_of(a.rows(root).at(0))),
                  (std::vector<Seen>{kEmpty, {"Deep below", font(StandardFont::BodyItalic), srgb(1, 1, 0)}}));
    }
}

TEST(LayoutPanel, UnequalColumnsFillTheGridRowByRow) {
    LayoutApp a;
    Layout layout;
    layout.first_column = {Markup("L0"), Markup("L1"), Markup("L2")};
    layout.second_column = {Markup("|nR0")};
    const ecs::Entity root = a.spawn(layout);
    const ecs::Entity grid = a.rows(root).at(1);
    const std::vector<ecs::Entity> cells = a.children(grid);
    ASSERT_EQ(cells.size(), 4u);
    std::vector<std::string> texts;
    for (ecs::Entity c : cells) texts.push_back(a.text_of(c));
    EXPECT_EQ(texts, (std::vector<std::string>{"L0", "R0", "L1", "L2"}));
    const ui::Rect l0 = a.computed(cells[0]).rect, r0 = a.computed(cells[1]).rect;
    const ui::Rect l1 = a.computed(cells[2]).rect, l2 = a.computed(cells[3]).rect;
    // Two to a row: L1 and L2 side by side under L0 and R0.
    EXPECT_EQ(l0.y, r0.y);
    EXPECT_EQ(l1.y, l2.y);
    EXPECT_GT(l1.y, l0.y);
    EXPECT_EQ(l1.x, l0.x);
    EXPECT_EQ(l2.x, r0.x);
    EXPECT_GT(r0.x, l0.x + l0.width);
    // Lines break at words only.
    EXPECT_EQ(a.world().get<ui::Text>(cells[0])->line_break, ui::LineBreak::WordBoundary);
    EXPECT_EQ(seen(a.spans_of(cells[1]))[1], (Seen{"R0", font(StandardFont::Body), srgb(1, 0.4f, 1)}));
}

TEST(LayoutPanel, OptionsAreNumberedVoicedAndBlockedOnesShowTheirFirstObstacle) {
    LayoutApp a;
    Layout layout;
    layout.title = "Ash";
    layout.prompt_line = Markup("|pChoose");
    const Voice character = Voice::of(Voice::Kind::Character);
    layout.options = std::vector<ActionOption>{
        option(Action::Kind::ExaminePouch, character),
        option(Action::Kind::Leave, Voice::of(Voice::Kind::Npc), {}, "|+Go away"),
        option(Action::Kind::ExaminePouch, character,
               {ActionObstacle::Kind::EmptyPouch, ActionObstacle::Kind::NoSpeciality}),
    };
    layout.text_input = "";
    const ecs::Entity root = a.spawn(layout);
    const std::vector<ecs::Entity> rows = a.rows(root);
    ASSERT_EQ(rows.size(), 5u);  // subject, title, grid, prompt, option list
    EXPECT_EQ(seen(a.spans_of(rows[1])), (std::vector<Seen>{kEmpty, {"Ash", font(StandardFont::Headline), kWhite}}));
    EXPECT_EQ(a.text_of(rows[3]), "Choose");

    const std::vector<ecs::Entity> list = a.children(rows[4]);
    ASSERT_EQ(list.size(), 4u);  // three options and the text input
    const Seen green{"1. Look in Ash", font(StandardFont::Body), srgb(0, 1, 0)};
    EXPECT_EQ(seen(a.spans_of(list[0])), (std::vector<Seen>{kEmpty, green}));
    // A message replaces the action's text; its own voice marks are read.
    EXPECT_EQ(seen(a.spans_of(list[1])),
              (std::vector<Seen>{kEmpty,
                                 {"2. ", font(StandardFont::Body), srgb(1, 0.4f, 1)},
                                 {"Go away", font(StandardFont::Body), srgb(1, 0.7f, 1)}}));
    // Blocked: the Hint voice, then the first obstacle only.
    const ui::TextFont italic = font(StandardFont::BodyItalic);
    const ui::LinearRgba grey = srgb(0.8f, 0.8f, 0.8f);
    EXPECT_EQ(seen(a.spans_of(list[2])),
              (std::vector<Seen>{kEmpty, {"3. Look in Ash", italic, grey}, {"Nothing in it", italic, grey}}));
    const auto* input = a.world().get<ui::TextInput>(list[3]);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->font, font(StandardFont::Heading));
    EXPECT_EQ(a.world().get<ui::Node>(list[3])->padding, ui::Edges::all(ui::px(12)));
    // The options stack at the start of their list, the text input spans it.
    const ui::Rect first = a.computed(list[0]).rect, field = a.computed(list[3]).rect;
    const ui::Rect area = a.computed(rows[4]).content;
    EXPECT_EQ(first.x, area.x);
    EXPECT_EQ(first.width, 14.0f * 14);
    EXPECT_EQ(field.x, area.x);
    EXPECT_EQ(field.width, area.width);
    EXPECT_EQ(field.height, 36 * 1.25f + 24);
    EXPECT_LE(area.width, 1000.0f);
}

// Both columns take the width their lines need when there is room; a panel taller than the window
// shrinks as a whole (lengths and type alike) until it fits, but never below half its size.
TEST(LayoutPanel, ColumnsShareTheWidthAndATallPanelShrinksToFitTheWindow) {
    struct Case {
        size_t left_lines;
        float scale;  // 0: shrunk to fit, whatever the factor
    };
    for (const Case& c : {Case{3, 1.0f}, Case{10, 0.0f}, Case{80, layout::kMinScale}}) {
        SCOPED_TRACE(c.left_lines);
        LayoutApp a;
        Layout layout;
        for (size_t i = 0; i < c.left_lines; ++i) layout.first_column.push_back(Markup("A line of the ledger"));
        layout.second_column = {Markup("|hSpeak with the keeper.")};
        layout.prompt_line = Markup("|pChoose");
        layout.text_input = "fish";
        const ecs::Entity root = a.spawn(layout);
        a.frames(3);
        const ecs::Entity box = a.box(root);
        const float scale = a.world().get<PanelBox>(box)->scale;
        if (c.scale > 0.0f) {
            EXPECT_FLOAT_EQ(scale, c.scale);
        }
        if (c.scale == 0.0f) {
            EXPECT_LT(scale, 1.0f);
            EXPECT_GT(scale, layout::kMinScale);
            EXPECT_GE(a.computed(box).rect.y, 0.0f);
            EXPECT_LE(a.computed(box).rect.height, 720.5f);
        }
        // The right line stays on one line, its type scaled with the panel.
        const ecs::Entity right = a.children(a.rows(root).at(1)).at(1);
        EXPECT_FLOAT_EQ(a.computed(right).rect.width, 22 * 14 * scale);
        EXPECT_FLOAT_EQ(a.computed(right).rect.height, 35 * scale);
        EXPECT_FLOAT_EQ(a.spans_of(right).back().font.size, 28 * scale);
        const auto* input = a.world().get<ui::TextInput>(a.children(a.rows(root).at(3)).at(0));
        ASSERT_NE(input, nullptr);
        EXPECT_FLOAT_EQ(input->font.size, 36 * scale);
    }
}

TEST(LayoutPanel, WithoutATitleActionTextsNameThePlaceholder) {
    LayoutApp a;
    Layout layout;
    layout.prompt_line = Markup("?");
    layout.options = std::vector<ActionOption>{option(Action::Kind::ExaminePouch, Voice::of(Voice::Kind::Observer))};
    const ecs::Entity root = a.spawn(layout);
    const std::vector<ecs::Entity> rows = a.rows(root);
    ASSERT_EQ(rows.size(), 4u);  // no title line
    const std::vector<ecs::Entity> list = a.children(rows[3]);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(seen(a.spans_of(list[0])),
              (std::vector<Seen>{kEmpty,
                                 {"1. Look in ", font(StandardFont::Body), srgb(0, 1, 1)},
                                 {"somewhere", font(StandardFont::Body), kWhite}}));
}

TEST(LayoutPanel, WithoutAPromptNeitherOptionsNorTextInputShow) {
    LayoutApp a;
    Layout layout;
    layout.options = std::vector<ActionOption>{option(Action::Kind::Leave, Voice{})};
    layout.text_input = "x";
    const ecs::Entity root = a.spawn(layout);
    EXPECT_EQ(a.rows(root).size(), 2u);
    EXPECT_EQ(a.world().query<ecs::With<ui::TextInput>>().count(), 0u);
}

TEST(LayoutPanel, AddressLineNamesTheDistrictWordsInTheirDivisionColours) {
    LayoutApp a;
    const Address address = *Address::from_latin("fispmeb-blefrogo-sorkim-yiswem");
    Layout layout;
    layout.address_line = address;
    layout.subject = "Emberfold";
    const ecs::Entity root = a.spawn(layout);
    const std::vector<ecs::Entity> rows = a.rows(root);
    ASSERT_EQ(rows.size(), 3u);
    const std::string word[4] = {address.division_name(Division::Expanse).to_english(),
                                 address.division_name(Division::Realm).to_english(),
                                 address.division_name(Division::Region).to_english(),
                                 address.division_name(Division::District).to_english()};
    const ui::TextFont body = font(StandardFont::Body);
    EXPECT_EQ(seen(a.spans_of(rows[0])), (std::vector<Seen>{kEmpty,
                                                            {word[0] + " ", body, kWhite},
                                                            {word[1] + " ", body, srgb(0, 1, 1)},
                                                            {word[2] + " ", body, srgb(0, 1, 0)},
                                                            {word[3], body, srgb(1, 1, 0)}}));
    EXPECT_EQ(a.world().get<ui::Node>(rows[0])->direction, ui::FlexDirection::Column);
    EXPECT_EQ(a.text_of(rows[1]), "Within Emberfold");
}

// Names the player typed or a world author stored are data: a "|" or "~" in them shows as
// typed, never as a voice mark or a placeholder, in the title, the subject, the option texts
// that take the title, and the text input.
TEST(LayoutPanel, StoredNamesAreNeverReadAsMarkup) {
    LayoutApp a;
    Layout layout;
    layout.title = "Ash|q~x|5";
    layout.subject = "Rim~1|s";
    layout.prompt_line = Markup("?");
    layout.options = std::vector<ActionOption>{option(Action::Kind::ExaminePouch, Voice{})};
    layout.text_input = "typed|~2";
    const ecs::Entity root = a.spawn(layout);
    const std::vector<ecs::Entity> rows = a.rows(root);
    EXPECT_EQ(a.text_of(rows[0]), "Within Rim~1|s");
    EXPECT_EQ(seen(a.spans_of(rows[1])),
              (std::vector<Seen>{kEmpty, {"Ash|q~x|5", font(StandardFont::Headline), kWhite}}));
    const std::vector<ecs::Entity> list = a.children(rows[4]);
    EXPECT_EQ(a.text_of(list.at(0)), "1. Look in Ash|q~x|5");
    EXPECT_EQ(a.world().get<ui::TextInput>(list.at(1))->value, "typed|~2");
}

TEST(LayoutPanel, BrokenMarkupStopsBeforeAnythingIsSpawned) {
    LayoutApp a;
    const size_t before = a.world().entity_count();
    Layout layout;
    layout.first_column = {Markup("fine"), Markup("|qbad")};
    ecs::CommandQueue queue;
    ecs::Commands commands(a.world(), queue);
    EXPECT_THROW(layout.spawn(commands, test_catalogue(), UiFonts{}), Fatal);
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(a.world().entity_count(), before);
}

TEST(VoicedText, EachStretchBecomesASpanInItsVoicesFaceAndColour) {
    const UiFonts fonts{4, 5};
    const ui::TextFont body{4, 28, 700}, headline{4, 56, 700}, italic{5, 28, 700};
    EXPECT_EQ(seen(overlays::text_spans(Markup("Hello"), fonts)), (std::vector<Seen>{{"Hello", body, srgb(0, 1, 0)}}));
    EXPECT_EQ(seen(overlays::text_spans(Markup("|tTitle|/rest"), fonts)),
              (std::vector<Seen>{{"", body, srgb(0, 1, 0)}, {"Title", headline, kWhite}, {"rest", headline, kWhite}}));
    EXPECT_EQ(seen(overlays::text_spans(Markup("|hhint|nsaid|/back"), fonts)),
              (std::vector<Seen>{{"", body, srgb(0, 1, 0)},
                                 {"hint", italic, srgb(0.8f, 0.8f, 0.8f)},
                                 {"said", body, srgb(1, 0.4f, 1)},
                                 {"back", italic, srgb(0.8f, 0.8f, 0.8f)}}));
    EXPECT_EQ(seen(overlays::text_spans(Markup("|5town"), fonts)).back(), (Seen{"town", body, srgb(1, 0.5f, 0)}));
}

TEST(TitlePanel, SevenLettersSpreadAcrossTheTopWithTheCountsAndInvitationBelow) {
    OverlayApp a;
    a.frame();
    const std::vector<ecs::Entity> roots = a.modal_roots();
    ASSERT_EQ(roots.size(), 1u);
    const ecs::Entity root = roots[0];
    EXPECT_EQ(a.computed(root).rect, (ui::Rect{0, 0, 1280, 576}));
    const std::vector<ecs::Entity> parts = a.children(root);
    ASSERT_EQ(parts.size(), 3u);
    const std::vector<ecs::Entity> letters = a.children(parts[0]);
    ASSERT_EQ(letters.size(), 7u);
    std::string word;
    for (size_t i = 0; i < letters.size(); ++i) {
        const ui::Text& t = *a.world().get<ui::Text>(letters[i]);
        word += t.text;
        EXPECT_EQ(t.font, font(StandardFont::Banner));
        EXPECT_EQ(t.colour.a, 0.5f);
        // 80 px letters with 90 px between them and at both ends.
        EXPECT_EQ(a.computed(letters[i]).rect, (ui::Rect{90.0f + 170.0f * float(i), 67.75f, 80, 200})) << i;
    }
    EXPECT_EQ(word, "BRENNIC");
    // Plain texts: the counts (two lines) and the invitation, spaced evenly down the 576 px.
    EXPECT_EQ(a.world().get<ui::Text>(parts[1])->text, "\n0 / 0 / ???");
    EXPECT_EQ(a.world().get<ui::Text>(parts[1])->colour.g, 1.0f);
    EXPECT_EQ(a.world().get<ui::Text>(parts[1])->colour.r, 0.0f);
    EXPECT_EQ(a.computed(parts[1]).rect, (ui::Rect{563, 335.5f, 154, 70}));
    EXPECT_EQ(a.world().get<ui::Text>(parts[2])->text, "SPACE to begin");
    EXPECT_EQ(a.computed(parts[2]).rect, (ui::Rect{542, 473.25f, 196, 35}));
}

}  // namespace
}  // namespace brennic::game
