#pragma once
// The SVG documents of Giant plants and room backgrounds, as single lines of text.
#include <string>
#include <string_view>

#include "engine/render/colour.h"

namespace brennic::game {

// The outline of a Giant plant (1269 characters).
extern const std::string_view kPlantOutline;

// "#rrggbb": each sRGB channel times 256, truncated and limited to 0..255, in lower-case hex.
std::string colour_text(const render::Srgba& colour);
// The shortest decimal text that reads back to the same float, without exponent.
std::string float_text(float v);
// The plant's vertical and horizontal scale from its seed.
struct PlantScale {
    float horizontal = 0.0f;
    float vertical = 0.0f;
};
PlantScale giant_plant_scale(uint32_t seed);

std::string plant_document(const render::Srgba& colour, float horizontal, float vertical);
// The outline is escaped (&, <, >, ").
std::string background_document(const render::Srgba& colour, std::string_view outline);

}  // namespace brennic::game
