#version 450
// Lights the world's linear floating-point colours and tone maps them for the output: each colour
// is multiplied by the ambient light plus the point lights that reach the pixel, then its luminance
// L becomes L / (1 + L).

layout(set = 0, binding = 0) uniform sampler2D world;

struct Light {
    vec4 centre_range;    // x, y in pixels from the top left, range, inner range in pixels
    vec4 colour_falloff;  // colour times intensity, falloff intensity
};
layout(std430, set = 0, binding = 1) readonly buffer Lights { Light lights[]; };
// Per tile of 16 by 16 pixels, row by row: the first entry in `indices` and the count.
layout(std430, set = 0, binding = 2) readonly buffer Tiles { uvec2 tiles[]; };
layout(std430, set = 0, binding = 3) readonly buffer Indices { uint indices[]; };

layout(push_constant) uniform Push {
    vec4 ambient;  // colour times brightness
    uint lit;      // 0: no lighting at all
    uint tone_mapping;  // 0 none, 1 Reinhard on the luminance
    uint tiles_x;
    float softness;
} pc;

layout(location = 0) out vec4 out_colour;

const uint tile_size = 16u;

float luminance(vec3 c) {
    return dot(c, vec3(0.2126, 0.7152, 0.0722));
}

void main() {
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    vec3 colour = texelFetch(world, pixel, 0).rgb;
    if (pc.lit != 0u) {
        vec3 light = pc.ambient.rgb;
        uvec2 tile = tiles[(uint(pixel.y) / tile_size) * pc.tiles_x + uint(pixel.x) / tile_size];
        for (uint i = 0u; i < tile.y; ++i) {
            Light l = lights[indices[tile.x + i]];
            vec2 offset = gl_FragCoord.xy - l.centre_range.xy;
            float range = l.centre_range.z;
            float d2 = dot(offset, offset);
            if (d2 >= range * range) continue;
            float inner = l.centre_range.w;
            float t = max(sqrt(d2) - inner, 0.0) / max(range - inner, 1e-6);
            float a = clamp(1.0 - t * l.colour_falloff.w, 0.0, 1.0);
            // Softness eases the falloff in and out, so no crease shows where it starts and ends.
            a = mix(a, a * a * (3.0 - 2.0 * a), pc.softness);
            light += l.colour_falloff.rgb * a;
        }
        colour *= light;
    }
    if (pc.tone_mapping == 1u) {
        float l = luminance(colour);
        if (l > 0.0) colour /= 1.0 + l;
    }
    out_colour = vec4(colour, 1.0);
}
