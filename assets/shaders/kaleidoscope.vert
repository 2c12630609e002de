#version 450
// A kaleidoscope layer's square, drawn as a 4-vertex triangle strip, one instance a layer: the
// instance's square comes from the frame's array of squares.

layout(push_constant) uniform Push {
    mat4 view_proj;
} pc;

// Per layer: (centre, x axis) and (y axis, unused), world units.
layout(std430, set = 0, binding = 5) readonly buffer Squares { vec4 squares[]; };

layout(location = 0) out vec2 v_uv;  // 0 to 1 across the square, v growing downward
layout(location = 1) flat out uint v_layer;

// Only the middle half of the square is drawn: the form reaches at most an eighth of the way
// out and its glow falls below 1e-4 before half way, so the outer part would only cost time.
const float reach = 0.5;

void main() {
    vec4 a = squares[2 * gl_InstanceIndex];
    vec4 b = squares[2 * gl_InstanceIndex + 1];
    vec2 corner = (vec2(float(gl_VertexIndex & 1), float(gl_VertexIndex >> 1)) - 0.5) * reach;
    vec2 p = a.xy + corner.x * a.zw + corner.y * b.xy;
    gl_Position = pc.view_proj * vec4(p, 0.0, 1.0);
    v_uv = vec2(0.5 + corner.x, 0.5 - corner.y);
    v_layer = uint(gl_InstanceIndex);
}
