#pragma once
// One element of a room layout, with its placement along each axis and the rows of a drawn design.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "ron/codec.h"
#include "world/base/address.h"
#include "world/geography/script.h"
#include "world/material/build_key.h"

namespace brennic {

// The placement of an element along one axis: a reference and a signed amount.
struct BuildAlign {
    enum class Kind : uint8_t { Start, Middle, End, AvoidStartDoor, AvoidEndDoor };
    Kind kind = Kind::Middle;
    int32_t amount = 0;

    static constexpr BuildAlign start(int32_t n = 0) { return {Kind::Start, n}; }
    static constexpr BuildAlign middle(int32_t n = 0) { return {Kind::Middle, n}; }
    static constexpr BuildAlign end(int32_t n = 0) { return {Kind::End, n}; }
    static constexpr BuildAlign avoid_start_door(int32_t n = 0) { return {Kind::AvoidStartDoor, n}; }
    static constexpr BuildAlign avoid_end_door(int32_t n = 0) { return {Kind::AvoidEndDoor, n}; }

    // Debug form: "<n", "n", "n>", "<SDn>", "<EDn>".
    std::string to_string() const;
    friend bool operator==(const BuildAlign&, const BuildAlign&) = default;
};

// One line of a drawn design: a build key per position.
struct Row {
    std::vector<BuildKey> keys;

    // Characters taken three at a time; a final group of one or two is dropped. A group whose
    // third character is no colour stops the program (BuildKey::make).
    static Row parse(std::string_view text);
    std::string to_text() const;
    friend bool operator==(const Row&, const Row&) = default;
};

struct Blueprint {
    // In declaration order: Kind(i) is the i-th alternative of Value.
    enum class Kind : uint8_t {
        Rock,
        Empty,
        PartEnclosed,
        Domed,
        Doors,
        Passages,
        FullWidthPassages,
        Floored,
        Roofed,
        Walled,
        Enclosed,
        Grove,
        Template,
        Clone,
        Design,
        SvgBackground,
        Values,
        Script,
        Description,
    };
    static constexpr size_t kCount = 19;
    using Size = std::pair<uint32_t, uint32_t>;

    // The kinds without data.
    template <Kind>
    struct Unit {
        friend bool operator==(const Unit&, const Unit&) = default;
    };
    // A shape of the given extent, placed along each axis.
    template <Kind>
    struct Shape {
        Size size{0, 0};
        BuildAlign x = BuildAlign::middle();
        BuildAlign y = BuildAlign::start();
        friend bool operator==(const Shape&, const Shape&) = default;
    };

    using Rock = Unit<Kind::Rock>;
    using Empty = Unit<Kind::Empty>;
    using PartEnclosed = Shape<Kind::PartEnclosed>;
    struct Domed {
        Size size{0, 0};
        friend bool operator==(const Domed&, const Domed&) = default;
    };
    using Doors = Unit<Kind::Doors>;
    using Passages = Unit<Kind::Passages>;
    using FullWidthPassages = Unit<Kind::FullWidthPassages>;
    using Floored = Shape<Kind::Floored>;
    using Roofed = Shape<Kind::Roofed>;
    using Walled = Shape<Kind::Walled>;
    using Enclosed = Shape<Kind::Enclosed>;
    using Grove = Unit<Kind::Grove>;
    // An architect's design, by name (the template table turns the name into a place).
    struct Template {
        std::string name;
        BuildAlign x = BuildAlign::middle();
        BuildAlign y = BuildAlign::start();
        friend bool operator==(const Template&, const Template&) = default;
    };
    // The whole layout of another place.
    struct Clone {
        brennic::Address address;
        BuildAlign x = BuildAlign::middle();
        BuildAlign y = BuildAlign::start();
        friend bool operator==(const Clone&, const Clone&) = default;
    };
    // A drawn design, one row per line.
    struct Design {
        std::vector<Row> tiles;
        BuildAlign x = BuildAlign::middle();
        BuildAlign y = BuildAlign::start();
        friend bool operator==(const Design&, const Design&) = default;
    };
    struct SvgBackground {
        std::string path;  // SVG path data, stored as `d`
        BuildAlign x = BuildAlign::middle();
        BuildAlign y = BuildAlign::middle();
        friend bool operator==(const SvgBackground&, const SvgBackground&) = default;
    };
    // Named texts of the room; no defined order.
    struct Values {
        std::unordered_map<std::string, std::string> values;
        friend bool operator==(const Values&, const Values&) = default;
    };
    // One state of the place's conversation script, under its key.
    struct Script {
        ScriptKey key;
        ScriptState state;
        friend bool operator==(const Script&, const Script&) = default;
    };
    struct Description {
        std::string text;
        friend bool operator==(const Description&, const Description&) = default;
    };

    using Value = std::variant<Rock, Empty, PartEnclosed, Domed, Doors, Passages, FullWidthPassages, Floored, Roofed,
                               Walled, Enclosed, Grove, Template, Clone, Design, SvgBackground, Values, Script,
                               Description>;
    static_assert(std::variant_size_v<Value> == kCount);

    Value value;

    Blueprint() = default;
    template <class T, class = std::enable_if_t<std::is_constructible_v<Value, T&&> &&
                                                !std::is_same_v<std::decay_t<T>, Blueprint>>>
    Blueprint(T&& v) : value(std::forward<T>(v)) {}  // implicit: `Blueprint b = Blueprint::Template{"hall"}`

    Kind kind() const { return static_cast<Kind>(value.index()); }
    template <class T>
    const T* get_if() const { return std::get_if<T>(&value); }
    template <class T>
    T* get_if() { return std::get_if<T>(&value); }

    static std::string_view kind_name(Kind k);
    // One-line debug form, e.g. "Template(hall at 0,<0)", "EmptyRoom(4, 3)".
    std::string to_string() const;

    friend bool operator==(const Blueprint&, const Blueprint&) = default;
};

namespace ron {
template <>
struct Codec<BuildAlign> {
    static BuildAlign decode(const Value& v, const Ctx& ctx);
    static Value encode(const BuildAlign& a);
};
template <>
struct Codec<Row> {
    static Row decode(const Value& v, const Ctx& ctx);
    static Value encode(const Row& r);
};
template <>
struct Codec<Blueprint> {
    static Blueprint decode(const Value& v, const Ctx& ctx);
    static Value encode(const Blueprint& b);
};
}  // namespace ron

}  // namespace brennic
