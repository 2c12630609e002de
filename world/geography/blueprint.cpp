#include "world/geography/blueprint.h"

#include <array>

#include "world/util/enum_text.h"

namespace brennic {

namespace {
constexpr std::array<std::string_view, Blueprint::kCount> kBlueprintNames = {
    "Rock",     "Empty",    "PartEnclosed",  "Domed",  "Doors",    "Passages",    "FullWidthPassages",
    "Floored",  "Roofed",   "Walled",        "Enclosed", "Grove",  "Template",    "Clone",
    "Design",   "SvgBackground", "Values",   "Script",  "Description",
};
constexpr std::array<std::string_view, 5> kAlignNames = {"Start", "Middle", "End", "AvoidStartDoor", "AvoidEndDoor"};

using K = Blueprint::Kind;

// Splits text into build keys three characters at a time; `bad` is called with the colour
// character of a group that is no key, and a trailing group of one or two is dropped.
template <class OnBad>
Row split_row(std::string_view text, OnBad&& bad) {
    Row row;
    char32_t group[3];
    int n = 0;
    size_t i = 0;
    while (i < text.size()) {
        group[n++] = ron::next_utf8(text, i);
        if (n == 3) {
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
    const std::string n = std::to_string(amount);
    switch (kind) {
        case Kind::Start: return "<" + n;
        case Kind::Middle: return n;
        case Kind::End: return n + ">";
        case Kind::AvoidStartDoor: return "<SD" + n + ">";
        case Kind::AvoidEndDoor: return "<ED" + n + ">";
    }
    return n;
}

// ---- Row ----

Row Row::parse(std::string_view text) {
    return split_row(text, [](char32_t c) { BuildKey::make(U' ', U' ', c); });
}

std::string Row::to_text() const {
    std::string out;
    for (const BuildKey& k : keys) k.push_to(out);
    return out;
}

// ---- Blueprint ----

bool Blueprint::has_size(Kind k) {
    switch (k) {
        case K::PartEnclosed:
        case K::Domed:
        case K::Floored:
        case K::Roofed:
        case K::Walled:
        case K::Enclosed: return true;
        default: return false;
    }
}

bool Blueprint::has_align(Kind k) {
    switch (k) {
        case K::PartEnclosed:
        case K::Floored:
        case K::Roofed:
        case K::Walled:
        case K::Enclosed:
        case K::Template:
        case K::Clone:
        case K::Design:
        case K::SvgBackground: return true;
        default: return false;
    }
}

BuildAlign Blueprint::default_y(Kind k) {
    return k == K::SvgBackground ? BuildAlign::middle() : BuildAlign::start();
}

Blueprint::Blueprint(Kind k) : kind(k), y(default_y(k)) {}

Blueprint Blueprint::shape(Kind k, Size s, BuildAlign x_, BuildAlign y_) {
    Blueprint b(k);
    b.size = s;
    if (has_align(k)) {
        b.x = x_;
        b.y = y_;
    }
    return b;
}
Blueprint Blueprint::domed(Size s) {
    Blueprint b(K::Domed);
    b.size = s;
    return b;
}
Blueprint Blueprint::template_of(std::string name, BuildAlign x_, BuildAlign y_) {
    Blueprint b(K::Template);
    b.name = std::move(name);
    b.x = x_;
    b.y = y_;
    return b;
}
Blueprint Blueprint::clone_of(const Address& a, BuildAlign x_, BuildAlign y_) {
    Blueprint b(K::Clone);
    b.address = a;
    b.x = x_;
    b.y = y_;
    return b;
}
Blueprint Blueprint::design(std::vector<Row> tiles, BuildAlign x_, BuildAlign y_) {
    Blueprint b(K::Design);
    b.tiles = std::move(tiles);
    b.x = x_;
    b.y = y_;
    return b;
}
Blueprint Blueprint::svg_background(std::string d, BuildAlign x_, BuildAlign y_) {
    Blueprint b(K::SvgBackground);
    b.d = std::move(d);
    b.x = x_;
    b.y = y_;
    return b;
}
Blueprint Blueprint::of_values(std::unordered_map<std::string, std::string> values) {
    Blueprint b(K::Values);
    b.values = std::move(values);
    return b;
}
Blueprint Blueprint::script(ScriptKey key, ScriptState state) {
    Blueprint b(K::Script);
    b.script_key = std::move(key);
    b.script_state = std::move(state);
    return b;
}
Blueprint Blueprint::describe(std::string text) {
    Blueprint b(K::Description);
    b.description = std::move(text);
    return b;
}

std::string_view Blueprint::kind_name(Kind k) { return kBlueprintNames.at(static_cast<size_t>(k)); }

std::string Blueprint::to_string() const {
    const auto pair = [&] { return "(" + std::to_string(size.first) + ", " + std::to_string(size.second) + ")"; };
    const auto at = [&] { return " at " + x.to_string() + "," + y.to_string() + ")"; };
    switch (kind) {
        case K::PartEnclosed: return "EmptyRoom" + pair();
        case K::Domed:
        case K::Floored:
        case K::Roofed:
        case K::Walled:
        case K::Enclosed: return std::string(kind_name(kind)) + pair();
        case K::Template: return "Template(" + name + at();
        case K::Clone: return "Clone(" + address.to_latin() + at();
        case K::Design: return "Design(" + std::to_string(tiles.size()) + at();
        case K::SvgBackground: return "SvgPath(" + std::to_string(d.size()) + at();
        default: return std::string(kind_name(kind));
    }
}

namespace ron {

BuildAlign Codec<BuildAlign>::decode(const Value& v, const Ctx& ctx) {
    const VariantView vv = variant(v, "BuildAlign");
    const int i = records::index_of(kAlignNames, vv.name);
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
    return split_row(v.text(), [&](char32_t c) { throw custom(v, bad_colour_message(c)); });
}

Value Codec<Row>::encode(const Row& r) { return Value::string(r.to_text()); }

Blueprint Codec<Blueprint>::decode(const Value& v, const Ctx& ctx) {
    const VariantView vv = variant(v, "Blueprint");
    const int i = records::index_of(kBlueprintNames, vv.name);
    if (i < 0) records::unknown(vv, "Blueprint", kBlueprintNames);
    const auto kind = static_cast<K>(i);
    const std::string qualified = "Blueprint::" + std::string(vv.name);
    Blueprint b(kind);
    switch (kind) {
        case K::Values: {
            const std::string expected = "newtype variant " + qualified;
            records::require_tuple(vv, expected);
            b.values = vv.single<std::unordered_map<std::string, std::string>>(ctx, expected);
            return b;
        }
        case K::Description: {
            const std::string expected = "newtype variant " + qualified;
            records::require_tuple(vv, expected);
            b.description = vv.single<std::string>(ctx, expected);
            return b;
        }
        case K::Script: {
            const std::string expected = "tuple variant Blueprint::Script with 2 elements";
            records::require_tuple(vv, expected);
            const auto& args = vv.args(2, expected);
            b.script_key = ron::decode<ScriptKey>(args[0], ctx);
            b.script_state = ron::decode<ScriptState>(args[1], ctx);
            return b;
        }
        default: break;
    }
    const bool is_record = Blueprint::has_size(kind) || Blueprint::has_align(kind);
    if (!is_record) {
        if (vv.shape != VariantView::Shape::Unit) throw invalid_type(v, "unit variant " + qualified);
        return b;
    }
    if (vv.shape != VariantView::Shape::Record) throw invalid_type(v, "struct variant " + qualified);
    const RecordReader r = vv.record(ctx);
    switch (kind) {
        case K::Template: b.name = r.required<std::string>("name"); break;
        case K::Clone: b.address = r.required<Address>("address"); break;
        case K::Design: b.tiles = r.required<std::vector<Row>>("tiles"); break;
        case K::SvgBackground: b.d = r.required<std::string>("d"); break;
        default: break;
    }
    if (Blueprint::has_size(kind)) b.size = r.or_default<Blueprint::Size>("size", {0, 0});
    if (Blueprint::has_align(kind)) {
        b.x = r.or_default<BuildAlign>("x", BuildAlign::middle());
        b.y = r.or_default<BuildAlign>("y", Blueprint::default_y(kind));
    }
    return b;
}

Value Codec<Blueprint>::encode(const Blueprint& b) {
    const std::string name(Blueprint::kind_name(b.kind));
    switch (b.kind) {
        case K::Values: return Value::tuple_variant(name, {ron::encode(b.values)});
        case K::Description: return Value::tuple_variant(name, {ron::encode(b.description)});
        case K::Script: return Value::tuple_variant(name, {ron::encode(b.script_key), ron::encode(b.script_state)});
        default: break;
    }
    if (!Blueprint::has_size(b.kind) && !Blueprint::has_align(b.kind)) return Value::unit_variant(name);
    RecordWriter w;
    switch (b.kind) {
        case K::Template: w.field("name", b.name); break;
        case K::Clone: w.field("address", b.address); break;
        case K::Design: w.field("tiles", b.tiles); break;
        case K::SvgBackground: w.field("d", b.d); break;
        default: break;
    }
    if (Blueprint::has_size(b.kind)) w.field_if(b.size != Blueprint::Size{0, 0}, "size", b.size);
    if (Blueprint::has_align(b.kind)) {
        w.field_if(!(b.x == BuildAlign::middle()), "x", b.x);
        w.field_if(!(b.y == Blueprint::default_y(b.kind)), "y", b.y);
    }
    return w.finish(name);
}

}  // namespace ron

}  // namespace brennic
