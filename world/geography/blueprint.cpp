/*
 * Turns room-layout elements into debug text and to and from their stored RON form. Reading looks
 * the variant name up in a name table and uses its position as the index of the variant
 * alternative, so table, enum and variant must share one order. A default-built alternative of
 * that type is then filled from the stored value, while writing and printing visit the alternative
 * that is held. Design rows have one splitter for both parsing and decoding, and the caller
 * decides what a bad colour character does.
 */
#include "world/geography/blueprint.h"

#include <array>
#include <type_traits>
#include <utility>
#include <variant>

#include "world/util/enum_text.h"

namespace brennic {

namespace {
// Positions must match Blueprint::Kind: decoding uses the index found here to pick the
// alternative, and encoding writes the name at the kind's index. "Template" at position 12 selects
// alternative 12. Renaming an entry changes the names accepted in data files.
constexpr std::array<std::string_view, Blueprint::kCount> kBlueprintNames = {
    "Rock",     "Empty",    "PartEnclosed",  "Domed",  "Doors",    "Passages",    "FullWidthPassages",
    "Floored",  "Roofed",   "Walled",        "Enclosed", "Grove",  "Template",    "Clone",
    "Design",   "SvgBackground", "Values",   "Script",  "Description",
};
// Same order as BuildAlign::Kind, because decoding casts the position straight to the enum: "End"
// at 2 becomes Kind::End.
constexpr std::array<std::string_view, 5> kAlignNames = {"Start", "Middle", "End", "AvoidStartDoor", "AvoidEndDoor"};

// Splits text into build keys three characters at a time; `bad` is called with the colour
// character of a group that is no key, and a trailing group of one or two is dropped.
template <class OnBad>
Row split_row(std::string_view text, OnBad&& bad) {
    Row row;
    char32_t group[3];
    int n = 0;
    size_t i = 0;
    while (i < text.size()) {
        // Reads a whole code point and moves i past it, so groups count characters, not bytes.
        // Seven characters give two keys and the seventh is dropped.
        group[n++] = ron::next_utf8(text, i);
        if (n == 3) {
            // The third character carries both the colour and whether the key is mirrored.
            const auto cc = BuildKey::colour_of(group[2]);
            if (!cc) {
                bad(group[2]);  // stops or throws; a group that is no key is never kept
                n = 0;
                continue;
            }
            row.keys.push_back(BuildKey{group[0], group[1], cc->mirrored, cc->colour});
            n = 0;
        }
    }
    return row;
}

std::string bad_colour_message(char32_t c) {
    std::string msg = "Unrecognized build colour ";
    ron::append_utf8(msg, c);
    return msg;
}
}  // namespace

// ---- BuildAlign ----

std::string BuildAlign::to_string() const {
    // The sign is kept, so End with -2 prints as "-2>".
    const std::string n = std::to_string(amount);
    switch (kind) {
        case Kind::Start: return "<" + n;
        case Kind::Middle: return n;
        case Kind::End: return n + ">";
        case Kind::AvoidStartDoor: return "<SD" + n + ">";
        case Kind::AvoidEndDoor: return "<ED" + n + ">";
    }
    // Reached only when kind holds a value outside the enumerators.
    return n;
}

// ---- Row ----

Row Row::parse(std::string_view text) {
    // Called only for its effect on a colour already known to be bad. The two spaces are fillers
    // and the result is discarded.
    return split_row(text, [](char32_t c) { BuildKey::make(U' ', U' ', c); });
}

std::string Row::to_text() const {
    std::string out;
    for (const BuildKey& k : keys) k.push_to(out);
    return out;
}

// ---- Blueprint ----

std::string_view Blueprint::kind_name(Kind k) { return kBlueprintNames.at(static_cast<size_t>(k)); }

std::string Blueprint::to_string() const {
    const std::string name(kind_name(kind()));
    return std::visit(
        [&](const auto& b) -> std::string {
            using T = std::decay_t<decltype(b)>;
            // Tested before x because the placed shapes have both members; they print their size
            // alone, without placement.
            if constexpr (requires { b.size; }) {
                const std::string pair = "(" + std::to_string(b.size.first) + ", " + std::to_string(b.size.second) + ")";
                return (std::is_same_v<T, PartEnclosed> ? std::string("EmptyRoom") : name) + pair;
            } else if constexpr (requires { b.x; }) {
                // Closes the parenthesis that each line below opens.
                const std::string at = " at " + b.x.to_string() + "," + b.y.to_string() + ")";
                if constexpr (std::is_same_v<T, Template>) return "Template(" + b.name + at;
                if constexpr (std::is_same_v<T, Clone>) return "Clone(" + b.address.to_latin() + at;
                // Designs and SVG paths show a count instead of their contents: three rows at the
                // default placement give "Design(3 at 0,<0)". A new kind with x but no size needs
                // its own line here, since no return follows the list.
                if constexpr (std::is_same_v<T, Design>) return "Design(" + std::to_string(b.tiles.size()) + at;
                if constexpr (std::is_same_v<T, SvgBackground>) return "SvgPath(" + std::to_string(b.path.size()) + at;
            } else {
                return name;  // the kinds without data, and Values, Script and Description without their contents
            }
        },
        value);
}

namespace ron {

BuildAlign Codec<BuildAlign>::decode(const Value& v, const Ctx& ctx) {
    const VariantView vv = variant(v, "BuildAlign");
    const int i = records::index_of(kAlignNames, vv.name);
    // The cast below relies on this call not returning, as i is negative here.
    if (i < 0) records::unknown(vv, "BuildAlign", kAlignNames);
    const std::string expected = "newtype variant BuildAlign::" + std::string(vv.name);
    records::require_tuple(vv, expected);
    return BuildAlign{static_cast<BuildAlign::Kind>(i), vv.single<int32_t>(ctx, expected)};
}

Value Codec<BuildAlign>::encode(const BuildAlign& a) {
    return Value::tuple_variant(std::string(kAlignNames.at(static_cast<size_t>(a.kind))), {ron::encode(a.amount)});
}

// A design drawn in a data file: a bad colour character fails the file's reading (a reader
// error) rather than stopping the game.
Row Codec<Row>::decode(const Value& v, const Ctx&) {
    if (v.kind() != Value::Kind::String) throw invalid_type(v, "a string");
    // The handler throws, so a design row is never loaded with a group missing from its middle.
    return split_row(v.text(), [&](char32_t c) { throw custom(v, bad_colour_message(c)); });
}

Value Codec<Row>::encode(const Row& r) { return Value::string(r.to_text()); }

namespace {
// The result of `f` called with a default value of the alternative at `index`.
template <class F, size_t... I>
Blueprint with_alternative(size_t index, F&& f, std::index_sequence<I...>) {
    Blueprint out;
    (void)((index == I && (out = f(std::variant_alternative_t<I, Blueprint::Value>{}), true)) || ...);
    return out;
}
}  // namespace

Blueprint Codec<Blueprint>::decode(const Value& v, const Ctx& ctx) {
    using B = Blueprint;
    const VariantView vv = variant(v, "Blueprint");
    const int i = records::index_of(kBlueprintNames, vv.name);
    if (i < 0) records::unknown(vv, "Blueprint", kBlueprintNames);
    const std::string qualified = "Blueprint::" + std::string(vv.name);
    // Receives a default-built alternative by value, so fields that are not read keep their
    // defaults. The kinds with positional contents come first, because the last branch treats
    // whatever is left as a record.
    const auto read = [&](auto b) -> Blueprint {
        using T = decltype(b);
        if constexpr (std::is_same_v<T, B::Values>) {
            const std::string expected = "newtype variant " + qualified;
            records::require_tuple(vv, expected);
            b.values = vv.single<std::unordered_map<std::string, std::string>>(ctx, expected);
        } else if constexpr (std::is_same_v<T, B::Description>) {
            const std::string expected = "newtype variant " + qualified;
            records::require_tuple(vv, expected);
            b.text = vv.single<std::string>(ctx, expected);
        } else if constexpr (std::is_same_v<T, B::Script>) {
            const std::string expected = "tuple variant Blueprint::Script with 2 elements";
            records::require_tuple(vv, expected);
            // Key first, then state, the order encoding writes them in.
            const auto& args = vv.args(2, expected);
            b.key = ron::decode<ScriptKey>(args[0], ctx);
            b.state = ron::decode<ScriptState>(args[1], ctx);
        } else if constexpr (std::is_empty_v<T>) {
            // Empty types are the kinds without data, which must be stored as a bare name.
            if (vv.shape != VariantView::Shape::Unit) throw invalid_type(v, "unit variant " + qualified);
        } else {
            if (vv.shape != VariantView::Shape::Record) throw invalid_type(v, "struct variant " + qualified);
            const RecordReader r = vv.record(ctx);
            if constexpr (std::is_same_v<T, B::Template>) b.name = r.required<std::string>("name");
            if constexpr (std::is_same_v<T, B::Clone>) b.address = r.required<Address>("address");
            if constexpr (std::is_same_v<T, B::Design>) b.tiles = r.required<std::vector<Row>>("tiles");
            if constexpr (std::is_same_v<T, B::SvgBackground>) b.path = r.required<std::string>("d");
            // Checked apart from x and y because Domed has a size but no placement.
            if constexpr (requires { b.size; }) b.size = r.or_default<B::Size>("size", {0, 0});
            // Missing placements keep the kind's defaults.
            if constexpr (requires { b.x; }) {
                // Defaults come from the type itself because they differ: a missing y means
                // Middle(0) for SvgBackground but Start(0) for the other placed kinds.
                b.x = r.or_default<BuildAlign>("x", T{}.x);
                b.y = r.or_default<BuildAlign>("y", T{}.y);
            }
        }
        return b;
    };
    // The index is not negative here, and a static_assert keeps kCount equal to the number of
    // alternatives.
    return with_alternative(static_cast<size_t>(i), read, std::make_index_sequence<Blueprint::kCount>{});
}

Value Codec<Blueprint>::encode(const Blueprint& blueprint) {
    using B = Blueprint;
    const std::string name(Blueprint::kind_name(blueprint.kind()));
    return std::visit(
        [&](const auto& b) -> Value {
            using T = std::decay_t<decltype(b)>;
            if constexpr (std::is_same_v<T, B::Values>) {
                return Value::tuple_variant(name, {ron::encode(b.values)});
            } else if constexpr (std::is_same_v<T, B::Description>) {
                return Value::tuple_variant(name, {ron::encode(b.text)});
            } else if constexpr (std::is_same_v<T, B::Script>) {
                return Value::tuple_variant(name, {ron::encode(b.key), ron::encode(b.state)});
            } else if constexpr (std::is_empty_v<T>) {
                return Value::unit_variant(name);
            } else {
                RecordWriter w;
                // Names, addresses, tiles and paths are written even when empty, because decoding
                // requires them.
                if constexpr (std::is_same_v<T, B::Template>) w.field("name", b.name);
                if constexpr (std::is_same_v<T, B::Clone>) w.field("address", b.address);
                if constexpr (std::is_same_v<T, B::Design>) w.field("tiles", b.tiles);
                if constexpr (std::is_same_v<T, B::SvgBackground>) w.field("d", b.path);
                // Left out at 0 by 0, which decoding puts back.
                if constexpr (requires { b.size; }) w.field_if(b.size != B::Size{0, 0}, "size", b.size);
                // Placements at the kind's defaults are left out.
                if constexpr (requires { b.x; }) {
                    // Must compare with the same defaults decoding uses, or a round trip would
                    // move the element. A y of Start(0) is omitted for a Template but written for
                    // an SvgBackground.
                    w.field_if(!(b.x == T{}.x), "x", b.x);
                    w.field_if(!(b.y == T{}.y), "y", b.y);
                }
                return w.finish(name);
            }
        },
        blueprint.value);
}

}  // namespace ron

}  // namespace brennic
