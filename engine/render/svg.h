#pragma once
// SVG documents drawn into pictures (librsvg underneath).
#include <optional>
#include <string>
#include <string_view>

#include "engine/render/image.h"

namespace brennic::render {

// Draws the document at `pixels_per_unit` pixels per user unit into a picture of straight (not
// premultiplied) RGBA whose centre is user point (0, 0) and which reaches the viewBox's width and
// height to either side of it (twice the viewBox in each direction, rows from the top). Nothing, with `error` set, when the text is not a readable
// document or the picture would be empty or larger than `max_side` on a side.
std::optional<Image> rasterise_svg(std::string_view document, float pixels_per_unit, std::string* error = nullptr,
                                   uint32_t max_side = 4096);

}  // namespace brennic::render

namespace brennic::render {

// Whether `d` is well-formed SVG path data: it starts with a move, every command has whole groups
// of finite numbers (arc flags 0 or 1). An empty text counts as no path (false).
bool valid_path_data(std::string_view d);

}  // namespace brennic::render
