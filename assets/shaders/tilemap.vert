#version 450
// One quad per tile-map chunk; the fragment shader finds the tile under each pixel.

layout(push_constant) uniform Push {
    mat4 view_proj;
    vec2 origin;      // world position of the lower-left corner of tile (0, 0)
    vec2 tile_size;   // world units per tile
    uvec2 map_size;   // tiles
    uvec2 cell_size;  // atlas cell size in texels
    uint columns;     // atlas cells per row
} pc;

layout(location = 0) out vec2 v_tile;

void main() {
    vec2 corner = vec2(float(gl_VertexIndex & 1), float(gl_VertexIndex >> 1));
    vec2 tiles = vec2(pc.map_size);
    vec2 p = pc.origin + corner * tiles * pc.tile_size;
    gl_Position = pc.view_proj * vec4(p, 0.0, 1.0);
    v_tile = corner * tiles;
}
