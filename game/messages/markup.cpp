/*
 * Builds chat and panel text from marked-up sources and caller data, and cuts it into styled runs.
 * A Markup is a list of pieces, each either markup, where '|', '~' and '<' have meaning, or plain
 * data, where they are ordinary characters. Filling in values returns a new Markup with string
 * values added as plain pieces, so a typed name cannot change the voice or act as a placeholder.
 * Voice marks stay in the text until spans() reads them, so values should be filled in before
 * that.
 */
#include "game/messages/markup.h"

#include <optional>

#include "core/fatal.h"
#include "ron/utf8.h"

namespace brennic {

namespace {

// Indices into the standard font table.
constexpr uint8_t kBody = 0;
constexpr uint8_t kItalic = 3;
constexpr uint8_t kBanner = 5;

constexpr render::Srgba kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr render::Srgba kYellow{1.0f, 1.0f, 0.0f, 1.0f};
constexpr render::Srgba kCyan{0.0f, 1.0f, 1.0f, 1.0f};
constexpr render::Srgba kGreen{0.0f, 1.0f, 0.0f, 1.0f};

// Expanse, Building, Room and None share white, so colour alone does not tell them apart; their
// marks do.
render::Srgba division_colour(Division d) {
    switch (d) {
        case Division::Realm: return kCyan;
        case Division::Region: return kGreen;
        case Division::District: return kYellow;
        case Division::Settlement: return {1.0f, 0.5f, 0.0f, 1.0f};
        default: return kWhite;
    }
}

// with_voice() writes these digits and spans() reads them back through Voice::from_char, so both
// sides must agree on them.
char division_mark(Division d) {
    switch (d) {
        case Division::Expanse: return '1';
        case Division::Realm: return '2';
        case Division::Region: return '3';
        case Division::District: return '4';
        case Division::Settlement: return '5';
        case Division::Building: return '6';
        case Division::Room: return '7';
        case Division::None: return '0';
    }
    return '0';
}

}  // namespace

VoiceLook voice_look(Voice voice) {
    using K = Voice::Kind;
    switch (voice.kind) {
        case K::Narrator: return {kBody, kWhite};
        // HSL (0°, 1.0, 0.6).
        case K::Gatherer: return {kBody, {1.0f, 0.2f, 0.2f, 1.0f}};
        case K::Title: return {kBanner, kWhite};
        case K::Song: return {kItalic, kYellow};
        case K::Observer: return {kBody, kCyan};
        case K::Character: return {kBody, kGreen};
        case K::CharacterInterested: return {kBody, {1.0f, 0.7f, 1.0f, 1.0f}};
        case K::CharacterExcited: return {kBody, {0.6f, 0.5f, 1.0f, 1.0f}};
        case K::Npc: return {kBody, {1.0f, 0.4f, 1.0f, 1.0f}};
        case K::Hint: return {kItalic, {0.8f, 0.8f, 0.8f, 1.0f}};
        case K::Prompt: return {kItalic, kYellow};
        case K::Division: return {kBody, division_colour(voice.division)};
    }
    return {kBody, kWhite};
}

// Each mark has to be a single character other than '|' and '/', which spans() handles itself
// after a bar.
char voice_mark(Voice voice) {
    using K = Voice::Kind;
    switch (voice.kind) {
        case K::Narrator: return '\'';
        case K::Gatherer: return 'g';
        case K::Title: return 't';
        case K::Song: return 's';
        case K::Observer: return '*';
        case K::Character: return '@';
        case K::CharacterInterested: return '+';
        case K::CharacterExcited: return '!';
        case K::Npc: return 'n';
        case K::Hint: return 'h';
        case K::Prompt: return 'p';
        case K::Division: return division_mark(voice.division);
    }
    return '@';
}

Markup::Markup(std::string source) { append(source, false); }

Markup Markup::plain(std::string text) {
    Markup m;
    m.append(text, true);
    return m;
}

// Keeps two rules: no piece is empty, and neighbouring pieces differ in kind. Joined markup is
// therefore read as one text, which lets a mark put in front by with_voice() run straight into the
// source.
void Markup::append(std::string_view text, bool plain) {
    if (text.empty()) return;
    if (!pieces_.empty() && pieces_.back().plain == plain) {
        pieces_.back().text += text;
        return;
    }
    pieces_.push_back(Piece{std::string(text), plain});
}

Markup& Markup::operator+=(const Markup& other) {
    for (const Piece& p : other.pieces_) append(p.text, p.plain);
    return *this;
}

// The mark goes first, so this voice also becomes the one that "|/" returns to anywhere later in
// the text.
Markup Markup::with_voice(Voice voice) const {
    Markup out(std::string{'|', voice_mark(voice)});
    out += *this;
    return out;
}

// Copies plain pieces as they are and replaces "~1" to "~9" in markup through fill, which gets a
// zero-based index. "Hi ~1!" with the value "Bo" becomes markup "Hi ", plain "Bo" and markup "!".
// Filled text is not scanned again in the same call.
template <class Fill>
Markup Markup::fill_numbered(size_t count, Fill&& fill) const {
    Markup out;
    for (const Piece& p : pieces_) {
        if (p.plain) {
            out.append(p.text, true);
            continue;
        }
        std::string run;
        bool after_tilde = false;
        for (const char c : p.text) {
            if (c == '~') {
                // The tilde itself is not copied, and a second one just keeps waiting for the
                // digit.
                after_tilde = true;
                continue;
            }
            if (!after_tilde) {
                run += c;
                continue;
            }
            after_tilde = false;
            if (c < '0' || c > '9') throw Fatal("variable substitution must be ~0 to ~9");
            const size_t number = static_cast<size_t>(c - '0');
            // A placeholder without a value stops with an error, while surplus values are ignored.
            if (number > count)
                throw Fatal("variable substitution ~" + std::string(1, c) + " has no value: " +
                            std::to_string(count) + (count == 1 ? " value given" : " values given"));
            // "~0" stands for nothing: it vanishes and the text on both sides stays in one run.
            if (number == 0) continue;
            // The text before the placeholder must go out first, or the value would land ahead of
            // it.
            out.append(run, false);
            run.clear();
            fill(out, number - 1);
        }
        out.append(run, false);
    }
    return out;
}

Markup Markup::with_vars(const std::vector<std::string>& values) const {
    return fill_numbered(values.size(), [&](Markup& out, size_t i) { out.append(values[i], true); });
}

// The values keep their own pieces, so voice marks inside them still take effect, unlike in string
// values.
Markup Markup::with_vars(const std::vector<Markup>& values) const {
    return fill_numbered(values.size(), [&](Markup& out, size_t i) { out += values[i]; });
}

// Cuts the text at each '<' and looks up what stands before the '>' in the cut. With XP = "3",
// "<XP> known" gives plain "3" and then markup " known".
Markup Markup::with_values(const std::unordered_map<std::string, std::string>& values) const {
    Markup out;
    for (const Piece& p : pieces_) {
        if (p.plain) {
            out.append(p.text, true);
            continue;
        }
        const std::string_view text = p.text;
        size_t start = 0;
        while (true) {
            const size_t lt = text.find('<', start);
            const std::string_view cut = text.substr(start, lt == std::string_view::npos ? lt : lt - start);
            if (const size_t gt = cut.find('>'); gt != std::string_view::npos) {
                const auto found = values.find(std::string(cut.substr(0, gt)));
                // An unknown name shows as "?" instead of throwing as the numbered placeholders
                // do.
                out.append(found != values.end() ? std::string_view(found->second) : "?", true);
                out.append(cut.substr(gt + 1), false);
            } else {
                out.append(cut, false);
            }
            if (lt == std::string_view::npos) break;
            start = lt + 1;
        }
    }
    return out;
}

// Text before the first mark is in the Character voice. A mark ends the current span even if it is
// empty, so text that opens with a mark yields an empty span first, and empty markup yields
// exactly one.
std::vector<TextSpan> Markup::spans() const {
    std::vector<TextSpan> out;
    Voice current = Voice::of(Voice::Kind::Character);
    std::optional<Voice> first;
    std::string buffer;
    bool after_bar = false;
    const auto close = [&] {
        const VoiceLook look = voice_look(current);
        out.push_back(TextSpan{std::move(buffer), current, look.style, look.colour});
        // A moved-from string has no specified content, so it is emptied before the next span uses
        // it.
        buffer.clear();
    };
    for (const Piece& p : pieces_) {
        if (p.plain) {
            // A bar right before data marks nothing: data is never a voice character.
            after_bar = false;
            buffer += p.text;
            continue;
        }
        const std::string_view text = p.text;
        // The loop has no step of its own because next_utf8 moves i past the whole character.
        for (size_t i = 0; i < text.size();) {
            const size_t start = i;
            const char32_t c = ron::next_utf8(text, i);
            if (c == U'/' && after_bar) {
                close();
                // Returns to the first voice marked in the text, not the previous one: in
                // "|ga|*b|/c", c is spoken in the voice of 'g'.
                current = first.value_or(Voice::of(Voice::Kind::Character));
                after_bar = false;
            } else if (c == U'|') {
                after_bar = true;
            } else if (after_bar) {
                close();
                current = Voice::from_char(c);
                if (!first) first = current;
                after_bar = false;
            } else {
                // Copies the original bytes of the character, so nothing has to be encoded again.
                buffer.append(text.substr(start, i - start));
            }
        }
    }
    close();
    return out;
}

// The marks stay in, but which parts were plain is lost, so a Markup built from the result would
// read data as markup.
std::string Markup::to_string() const {
    std::string out;
    for (const Piece& p : pieces_) out += p.text;
    return out;
}

}  // namespace brennic
