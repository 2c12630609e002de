#version 450

layout(push_constant) uniform Push {
    mat4 view_proj;
    vec2 origin;
    vec2 tile_size;
    uvec2 map_size;
    uvec2 cell_size;
    uint columns;
} pc;

layout(set = 0, binding = 0) uniform sampler2D atlas;
// Per tile: x = atlas index (bits 0-23), flips (bits 24-26), present (bit 31);
// y = tint red and green, z = tint blue and alpha, as half floats (linear).
layout(set = 0, binding = 1) uniform usampler2D tiles;

layout(location = 0) in vec2 v_tile;
layout(location = 0) out vec4 out_colour;

void main() {
    ivec2 tile = clamp(ivec2(floor(v_tile)), ivec2(0), ivec2(pc.map_size) - 1);
    uvec4 entry = texelFetch(tiles, tile, 0);
    if ((entry.x & 0x80000000u) == 0u) discard;
    uint index = entry.x & 0xFFFFFFu;
    uint flips = (entry.x >> 24) & 7u;

    vec2 f = v_tile - vec2(tile);
    vec2 uv = vec2(f.x, 1.0 - f.y);
    if ((flips & 2u) != 0u) uv.y = 1.0 - uv.y;
    if ((flips & 1u) != 0u) uv.x = 1.0 - uv.x;
    if ((flips & 4u) != 0u) uv = uv.yx;

    ivec2 size = ivec2(pc.cell_size);
    ivec2 cell = ivec2(int(index % pc.columns), int(index / pc.columns)) * size;
    ivec2 texel = cell + clamp(ivec2(floor(uv * vec2(size))), ivec2(0), size - 1);
    vec4 tint = vec4(unpackHalf2x16(entry.y), unpackHalf2x16(entry.z));
    vec4 colour = texelFetch(atlas, texel, 0) * tint;
    if (colour.a <= 0.0) discard;
    out_colour = colour;
}
