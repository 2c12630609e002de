#pragma once
// How an interface node is laid out: the subset of flexbox and grid that the panels use. Lengths
// are logical pixels; the box model is border-box (a width includes padding and border).
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <glm/vec2.hpp>

namespace brennic::ui {

// A length: automatic, pixels, a percentage of the containing size, or of the viewport.
struct Val {
    enum class Kind : uint8_t { Auto, Px, Percent, Vw, Vh };
    Kind kind = Kind::Auto;
    float value = 0.0f;

    bool operator==(const Val&) const = default;
    bool is_auto() const { return kind == Kind::Auto; }
};

inline constexpr Val auto_val() { return {}; }
inline constexpr Val px(float v) { return {Val::Kind::Px, v}; }
inline constexpr Val percent(float v) { return {Val::Kind::Percent, v}; }
inline constexpr Val vw(float v) { return {Val::Kind::Vw, v}; }
inline constexpr Val vh(float v) { return {Val::Kind::Vh, v}; }

// Four sides.
struct Edges {
    Val left, right, top, bottom;

    bool operator==(const Edges&) const = default;
    static constexpr Edges all(Val v) { return {v, v, v, v}; }
    static constexpr Edges axes(Val horizontal, Val vertical) { return {horizontal, horizontal, vertical, vertical}; }
};

enum class Display : uint8_t { Flex, Grid, None };
enum class Position : uint8_t { Relative, Absolute };
enum class FlexDirection : uint8_t { Row, Column, RowReverse, ColumnReverse };
// Main-axis distribution of free space (start is the start of the flex direction).
enum class Justify : uint8_t { Start, Center, End, SpaceBetween, SpaceEvenly };
// Cross-axis placement of items; stretch fills the line (or the grid cell) when the size is automatic.
enum class Align : uint8_t { Stretch, Start, Center, End };

// One grid track: a fixed size, automatic, the minimum content of its items, at least their
// minimum and at most their maximum content (minmax(min-content, max-content): it shares the free
// width but is never stretched beyond its content), or a fixed size repeated as many times as fit
// (repeat(auto-fill, N px)).
struct GridTrack {
    enum class Kind : uint8_t { Px, Auto, MinContent, AutoFillPx, FitContent };
    Kind kind = Kind::Auto;
    float value = 0.0f;

    bool operator==(const GridTrack&) const = default;
    static constexpr GridTrack fixed(float v) { return {Kind::Px, v}; }
    static constexpr GridTrack automatic() { return {Kind::Auto, 0.0f}; }
    static constexpr GridTrack min_content() { return {Kind::MinContent, 0.0f}; }
    static constexpr GridTrack auto_fill(float v) { return {Kind::AutoFillPx, v}; }
    static constexpr GridTrack fit_content() { return {Kind::FitContent, 0.0f}; }
};

struct Style {
    Display display = Display::Flex;
    Position position = Position::Relative;
    FlexDirection direction = FlexDirection::Row;
    Justify justify = Justify::Start;
    Align align_items = Align::Stretch;
    Val width, height;
    Val min_width, min_height;
    Val max_width, max_height;
    Edges inset;  // left, right, top, bottom offsets of an absolutely placed node
    Edges margin = Edges::all(px(0));
    Edges padding = Edges::all(px(0));
    Edges border = Edges::all(px(0));
    float grow = 0.0f;
    float shrink = 1.0f;
    std::vector<GridTrack> grid_columns;  // empty: one automatic column
    std::vector<GridTrack> grid_rows;     // rows beyond these are automatic

    bool operator==(const Style&) const = default;
};

// A rectangle in logical pixels.
struct Rect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;

    bool operator==(const Rect&) const = default;
    float right() const { return x + width; }
    float bottom() const { return y + height; }
};

}  // namespace brennic::ui
