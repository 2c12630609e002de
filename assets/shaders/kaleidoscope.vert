#version 450
// A kaleidoscope layer's square, drawn as a 4-vertex triangle strip.

layout(push_constant) uniform Push {
    mat4 view_proj;
    vec2 centre;  // world units
    vec2 x_axis;  // the square's edges, world units
    vec2 y_axis;
} pc;

layout(location = 0) out vec2 v_uv;  // 0 to 1 across the square, v growing downward

void main() {
    vec2 corner = vec2(float(gl_VertexIndex & 1), float(gl_VertexIndex >> 1));
    vec2 p = pc.centre + (corner.x - 0.5) * pc.x_axis + (corner.y - 0.5) * pc.y_axis;
    gl_Position = pc.view_proj * vec4(p, 0.0, 1.0);
    v_uv = vec2(corner.x, 1.0 - corner.y);
}
