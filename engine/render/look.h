#pragma once
// How a view turns its high-dynamic-range world into the picture: 2D point lights over an ambient
// light, and tone mapping. Also the components that put lights and kaleidoscope forms on entities.
//
// Entities wear them as components beside an ecs::GlobalTransform (entity_draw.h draws them; the
// game's camera look does so every frame):
//   a light:              GlobalTransform + PointLight2d (range in world units, whatever the scale);
//   a kaleidoscope layer: GlobalTransform + SquareMesh + KaleidoscopeMaterial; the transform's z is
//                         the layer's depth among the world's drawings (tile maps, sprites), and the
//                         colour's alpha blends it over what lies beneath.
// Shadows are not drawn: nothing in the world casts them.
#include <cstdint>
#include <optional>

#include "engine/render/colour.h"

namespace brennic::render {

enum class ToneMapping : uint8_t {
    None,               // colours above 1.0 clip
    ReinhardLuminance,  // luminance L becomes L / (1 + L), hues kept
};

// The view's light settings (a component of the camera entity). The world's colours are multiplied
// by the ambient light plus every point light reaching the pixel.
struct LightSettings {
    LinearRgba ambient{1.0f, 1.0f, 1.0f, 1.0f};
    float ambient_brightness = 0.5f;
    // 0 leaves the light's falloff as it is; 1 eases it in and out fully, so no crease shows at
    // the inner range or at the range.
    float softness = 0.7f;
    // Lights are summed in the order of their depth (back to front); off: in submission order.
    bool sort_by_depth = true;
};

// A round 2D light (a component; the entity's global transform places it). Full brightness within
// inner_range, then falling linearly to nothing at range; falloff_intensity scales how far it falls
// by the range (1 reaches zero there, 0 keeps it flat to a hard edge).
struct PointLight2d {
    LinearRgba colour{1.0f, 1.0f, 1.0f, 1.0f};  // alpha unused
    float intensity = 1.0f;
    float range = 20.0f;  // world units
    float inner_range = 0.0f;
    float falloff_intensity = 1.0f;
};

// What a frame does between the world and the output. The default does nothing: the world is
// drawn straight into the output, as 8-bit colour.
struct Look {
    ToneMapping tone_mapping = ToneMapping::None;
    std::optional<LightSettings> lights;

    bool high_dynamic_range() const { return tone_mapping != ToneMapping::None || lights.has_value(); }
};

// The five inputs of the kaleidoscope shader (assets/shaders/kaleidoscope.frag), each in its own
// uniform binding 0 to 4 in this order (a component of a layer entity, drawn on its SquareMesh).
// The form's radius is an eighth of the square's half size; outside it a glow fades out.
struct KaleidoscopeMaterial {
    LinearRgba colour{};  // its alpha blends the form over what lies beneath
    uint32_t folds = 1;   // rotational symmetry: the form repeats every 360 / folds degrees (0 as 1)
    // Inner radius over outer radius: the hollows between the points reach in to this share.
    // Anything is allowed: above 1 or +infinity draws a disc, below 0, -infinity or not-a-number
    // a star without hollows.
    float ratio = 0.5f;
    float phase = 0.0f;   // degrees the form is turned by
    float param = 0.0f;   // twist: radians of turn per layer radius outward
};

// An axis-aligned square centred on its entity, half_size world units from the centre to each side.
// A kaleidoscope layer of radius r uses a half size of 8 r, leaving room for its glow.
struct SquareMesh {
    float half_size = 1.0f;
};

}  // namespace brennic::render
