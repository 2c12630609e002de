#pragma once
// One element of a room layout, with its placement along each axis and the rows of a drawn design.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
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

    // Only the fields of `kind` are meaningful; the others stay at their defaults.
    Kind kind = Kind::Rock;
    Size size{0, 0};                  // PartEnclosed, Domed, Floored, Roofed, Walled, Enclosed
    BuildAlign x = BuildAlign::middle();  // every record kind but Domed
    BuildAlign y = BuildAlign::start();   // likewise; SvgBackground defaults to Middle
    std::string name;                 // Template: the template's name
    Address address{};                // Clone: the place whose layout is cloned
    std::vector<Row> tiles;           // Design
    std::string d;                    // SvgBackground: the path data
    std::unordered_map<std::string, std::string> values;  // Values
    ScriptKey script_key;             // Script
    ScriptState script_state;         // Script
    std::string description;          // Description

    Blueprint() = default;
    Blueprint(Kind k);  // implicit; gives the kind's defaults (y of SvgBackground is Middle)

    static Blueprint shape(Kind k, Size size, BuildAlign x = BuildAlign::middle(), BuildAlign y = BuildAlign::start());
    static Blueprint domed(Size size);
    static Blueprint template_of(std::string name, BuildAlign x = BuildAlign::middle(), BuildAlign y = BuildAlign::start());
    static Blueprint clone_of(const Address& a, BuildAlign x = BuildAlign::middle(), BuildAlign y = BuildAlign::start());
    static Blueprint design(std::vector<Row> tiles, BuildAlign x = BuildAlign::middle(), BuildAlign y = BuildAlign::start());
    static Blueprint svg_background(std::string d, BuildAlign x = BuildAlign::middle(), BuildAlign y = BuildAlign::middle());
    static Blueprint of_values(std::unordered_map<std::string, std::string> values);
    static Blueprint script(ScriptKey key, ScriptState state);
    static Blueprint describe(std::string text);

    // Which fields the kind carries.
    static bool has_size(Kind k);
    static bool has_align(Kind k);
    // The default of y for the kind.
    static BuildAlign default_y(Kind k);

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
