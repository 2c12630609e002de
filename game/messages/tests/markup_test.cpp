#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/fatal.h"
#include "game/messages/markup.h"

namespace brennic {
namespace {

using ::testing::HasSubstr;

const Voice kCharacter = Voice::of(Voice::Kind::Character);
const Voice kTitle = Voice::of(Voice::Kind::Title);
const Voice kHint = Voice::of(Voice::Kind::Hint);
const Voice kNpc = Voice::of(Voice::Kind::Npc);
const Voice kSong = Voice::of(Voice::Kind::Song);
const Voice kNarrator = Voice::of(Voice::Kind::Narrator);
const Voice kSettlement = Voice::of(Division::Settlement);

struct Span {
    std::string text;
    Voice voice;
};

std::vector<Span> simple(const Markup& m) {
    std::vector<Span> out;
    for (const TextSpan& s : m.spans()) out.push_back({s.text, s.voice});
    return out;
}

void expect_spans(const Markup& m, const std::vector<Span>& want, const std::string& label) {
    const std::vector<Span> got = simple(m);
    ASSERT_EQ(got.size(), want.size()) << label;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].text, want[i].text) << label << " span " << i;
        EXPECT_EQ(got[i].voice, want[i].voice) << label << " span " << i << ": " << got[i].voice.to_string();
    }
}

TEST(MarkupTest, SpansFollowTheVoiceMarks) {
    struct Case {
        std::string markup;
        std::vector<Span> spans;
    };
    const std::vector<Case> cases = {
        {"Hello", {{"Hello", kCharacter}}},
        {"", {{"", kCharacter}}},
        // "|/" goes back to the text's first voice, not to the character.
        {"|tTitle|/rest", {{"", kCharacter}, {"Title", kTitle}, {"rest", kTitle}}},
        {"|hhint|nsaid|/back", {{"", kCharacter}, {"hint", kHint}, {"said", kNpc}, {"back", kHint}}},
        {"|/x", {{"", kCharacter}, {"x", kCharacter}}},
        // "/" elsewhere and line breaks are ordinary characters.
        {"a/b\nc", {{"a/b\nc", kCharacter}}},
        // "||" acts as one bar; a closing bar adds no span and keeps the voice.
        {"||tX", {{"", kCharacter}, {"X", kTitle}}},
        {"|tX|", {{"", kCharacter}, {"X", kTitle}}},
        {"a|'b", {{"a", kCharacter}, {"b", kNarrator}}},
        {"|sé|5ü", {{"", kCharacter}, {"é", kSong}, {"ü", kSettlement}}},
        // A stretch closes at every mark, even an empty one.
        {"|t|n", {{"", kCharacter}, {"", kTitle}, {"", kNpc}}},
    };
    for (const Case& c : cases) expect_spans(Markup(c.markup), c.spans, c.markup);
}

TEST(MarkupTest, EachVoiceHasItsColourAndStyle) {
    struct Case {
        std::string mark;
        render::Srgba colour;
        uint8_t style;
    };
    const std::vector<Case> cases = {
        {"'", {1.0f, 1.0f, 1.0f, 1.0f}, 0}, {"g", {1.0f, 0.2f, 0.2f, 1.0f}, 0},
        {"t", {1.0f, 1.0f, 1.0f, 1.0f}, 5}, {"s", {1.0f, 1.0f, 0.0f, 1.0f}, 3},
        {"*", {0.0f, 1.0f, 1.0f, 1.0f}, 0}, {"@", {0.0f, 1.0f, 0.0f, 1.0f}, 0},
        {"+", {1.0f, 0.7f, 1.0f, 1.0f}, 0}, {"!", {0.6f, 0.5f, 1.0f, 1.0f}, 0},
        {"n", {1.0f, 0.4f, 1.0f, 1.0f}, 0}, {"h", {0.8f, 0.8f, 0.8f, 1.0f}, 3},
        {"p", {1.0f, 1.0f, 0.0f, 1.0f}, 3}, {"1", {1.0f, 1.0f, 1.0f, 1.0f}, 0},
        {"2", {0.0f, 1.0f, 1.0f, 1.0f}, 0}, {"3", {0.0f, 1.0f, 0.0f, 1.0f}, 0},
        {"4", {1.0f, 1.0f, 0.0f, 1.0f}, 0}, {"5", {1.0f, 0.5f, 0.0f, 1.0f}, 0},
        {"6", {1.0f, 1.0f, 1.0f, 1.0f}, 0}, {"7", {1.0f, 1.0f, 1.0f, 1.0f}, 0},
        {"0", {1.0f, 1.0f, 1.0f, 1.0f}, 0},
    };
    for (const Case& c : cases) {
        const std::vector<TextSpan> spans = Markup("|" + c.mark + "x").spans();
        ASSERT_EQ(spans.size(), 2u) << c.mark;
        const TextSpan& s = spans[1];
        EXPECT_EQ(s.style, c.style) << c.mark;
        EXPECT_FLOAT_EQ(s.colour.r, c.colour.r) << c.mark;
        EXPECT_FLOAT_EQ(s.colour.g, c.colour.g) << c.mark;
        EXPECT_FLOAT_EQ(s.colour.b, c.colour.b) << c.mark;
        EXPECT_FLOAT_EQ(s.colour.a, 1.0f) << c.mark;
        // The mark written by with_voice reads back as the same voice.
        EXPECT_EQ(std::string(1, voice_mark(s.voice)), c.mark);
    }
    // Text before any mark is the character's: green body text.
    const TextSpan plain = Markup("Hello").spans().at(0);
    EXPECT_EQ(plain.style, 0);
    EXPECT_FLOAT_EQ(plain.colour.g, 1.0f);
    EXPECT_FLOAT_EQ(plain.colour.r, 0.0f);
}

TEST(MarkupTest, UnknownVoiceStopsTheProgram) {
    const std::vector<std::pair<std::string, std::string>> cases = {{"|q", "q"}, {"ab|xcd", "x"}, {"|é", "é"}};
    for (const auto& [text, ch] : cases) {
        try {
            (void)Markup(text).spans();
            ADD_FAILURE() << text << " did not stop";
        } catch (const Fatal& e) {
            EXPECT_EQ(std::string(e.what()), "No voice for char " + ch);
        }
    }
}

TEST(MarkupTest, WithVarsFillsNumberedPlaceholders) {
    struct Case {
        std::string text;
        std::vector<std::string> values;
        std::string result;
    };
    const std::vector<Case> cases = {
        {"~1 of ~2", {"3", "7"}, "3 of 7"},
        {"100~", {}, "100"},
        {"~~1", {"first"}, "first"},
        {"~0x", {}, "x"},
        {"~2~1", {"a", "b"}, "ba"},
        {"no marks", {"a", "b"}, "no marks"},
        {"|h~1 walks", {"Ash"}, "|hAsh walks"},
    };
    for (const Case& c : cases) EXPECT_EQ(Markup(c.text).with_vars(c.values).to_string(), c.result) << c.text;
}

TEST(MarkupTest, WithVarsStopsOnBadPlaceholders) {
    struct Case {
        std::string text;
        size_t values;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"~x", 0, "variable substitution must be ~0 to ~9"},
        {"a ~ b", 3, "variable substitution must be ~0 to ~9"},
        {"~3", 2, "variable substitution ~3 has no value: 2 values given"},
        {"~1", 0, "variable substitution ~1 has no value: 0 values given"},
    };
    for (const Case& c : cases) {
        try {
            (void)Markup(c.text).with_vars(std::vector<std::string>(c.values, "v"));
            ADD_FAILURE() << c.text << " did not stop";
        } catch (const Fatal& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.text;
        }
    }
}

// Names and answers typed by the player, and names stored for places, are data: a bar or a
// tilde in them shows as typed and neither changes a voice nor stops the program.
TEST(MarkupTest, SuppliedTextIsNeverReadAsMarkup) {
    const std::vector<std::string> typed = {"|q", "~x", "~9", "a||tb", "|/", "<XP>", "end|", "~"};
    for (const std::string& name : typed) {
        const Markup line = Markup("|s~1 is born.").with_vars(std::vector<std::string>{name});
        expect_spans(line, {{"", kCharacter}, {name + " is born.", kSong}}, name);
        // Filling again, or filling named values, leaves the data alone.
        const Markup again = line.with_vars(std::vector<std::string>{}).with_values({{"XP", "3"}});
        EXPECT_EQ(again, line) << name;
        // A name shown in a voice, as the panels show a settlement's name.
        expect_spans(Markup::plain(name).with_voice(kSettlement), {{"", kCharacter}, {name, kSettlement}}, name);
        // A named value holding marks.
        expect_spans(Markup("In <place>").with_values({{"place", name}}), {{"In " + name, kCharacter}}, name);
    }
    // A bar right before data marks nothing; the data's first character is not a voice.
    expect_spans(Markup("a|") + Markup::plain("tb"), {{"atb", kCharacter}}, "a| + tb");
    // A tilde right before data is dropped as at the end of a text.
    EXPECT_EQ((Markup("100~") + Markup::plain("1")).with_vars(std::vector<std::string>{}).to_string(), "1001");
}

TEST(MarkupTest, MarkupValuesKeepTheirVoices) {
    const Markup option = Markup("|nHello ~1").with_vars(std::vector<Markup>{Markup::plain("|t")});
    const Markup line =
        Markup("~1. ~2").with_vars(std::vector<Markup>{Markup::plain("2"), option}).with_voice(kHint);
    expect_spans(line, {{"", kCharacter}, {"2. ", kHint}, {"Hello |t", kNpc}}, "option line");
    // A value's own placeholders are not filled by the same call.
    EXPECT_EQ(Markup("~1").with_vars(std::vector<Markup>{Markup("x~2")}).to_string(), "x~2");
}

TEST(MarkupTest, WithValuesFillsNamedPlaceholders) {
    struct Case {
        std::string text;
        std::unordered_map<std::string, std::string> values;
        std::string result;
    };
    const std::vector<Case> cases = {
        {"In <place> now", {{"place", "Ash"}}, "In Ash now"},
        {"In <place> now", {}, "In ? now"},
        {"1 < 2", {}, "1  2"},
        {"a>b", {}, "?b"},
        {"<XP> of <XP>", {{"XP", "12"}}, "12 of 12"},
        {"open <end", {{"end", "x"}}, "open end"},
        {"no names", {{"place", "Ash"}}, "no names"},
    };
    for (const Case& c : cases) EXPECT_EQ(Markup(c.text).with_values(c.values).to_string(), c.result) << c.text;
}

TEST(MarkupTest, WithVoicePutsTheMarkFirst) {
    EXPECT_EQ(Markup("hello").with_voice(kSettlement).to_string(), "|5hello");
    EXPECT_EQ(Markup("hello").with_voice(kNarrator).to_string(), "|'hello");
    EXPECT_EQ(Markup().with_voice(Voice::of(Voice::Kind::Prompt)).to_string(), "|p");
}

}  // namespace
}  // namespace brennic
