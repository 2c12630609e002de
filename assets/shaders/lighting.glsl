// Lighting and tone mapping of the world's linear floating-point colours, shared by the lighting
// pass and by a full-frame pass that lights the frame itself. Each colour is multiplied by the
// ambient light plus the point lights that reach the pixel, then its luminance L becomes L / (1 + L).
// The includer defines LIGHTING_SET, the descriptor set of the lights (bindings 1 and 2).

struct Light {
    vec4 centre_range;    // x, y in pixels from the top left, range squared, inner range in pixels
    vec4 colour_falloff;  // colour times intensity, falloff per pixel beyond the inner range
};
// Tile by tile, a copy of each light that reaches the tile.
layout(std430, set = LIGHTING_SET, binding = 1) readonly buffer Lights { Light lights[]; };
// Per tile of 16 by 16 pixels, row by row: its first entry in `lights` and the count.
layout(std430, set = LIGHTING_SET, binding = 2) readonly buffer Tiles { uvec2 tiles[]; };

layout(push_constant) uniform Lighting {
    vec4 ambient;       // colour times brightness
    uint lit;           // 0: no lighting at all
    uint tone_mapping;  // 0 none, 1 Reinhard on the luminance
    uint tiles_x;
    float softness;
} lighting;

const uint light_tile_size = 16u;

vec3 light_and_tone_map(vec3 colour, vec2 frag_coord) {
    if (lighting.lit != 0u) {
        vec3 light = lighting.ambient.rgb;
        uvec2 pixel = uvec2(frag_coord);
        uvec2 tile = tiles[(pixel.y / light_tile_size) * lighting.tiles_x + pixel.x / light_tile_size];
        for (uint i = tile.x; i < tile.x + tile.y; ++i) {
            Light l = lights[i];
            vec2 offset = frag_coord - l.centre_range.xy;
            float d2 = dot(offset, offset);
            float a = clamp(1.0 - max(sqrt(d2) - l.centre_range.w, 0.0) * l.colour_falloff.w, 0.0, 1.0);
            // Softness eases the falloff in and out, so no crease shows where it starts and ends.
            a = mix(a, a * a * (3.0 - 2.0 * a), lighting.softness);
            // Nothing beyond the range, whatever the falloff (a selection, not a branch).
            light += l.colour_falloff.rgb * (d2 < l.centre_range.z ? a : 0.0);
        }
        colour *= light;
    }
    if (lighting.tone_mapping == 1u) {
        float l = dot(colour, vec3(0.2126, 0.7152, 0.0722));
        if (l > 0.0) colour /= 1.0 + l;
    }
    return colour;
}
