#version 450
// Interface quads in physical pixels of the target (origin top left, y down), one instance per
// quad, drawn as a 4-vertex triangle strip.

layout(push_constant) uniform Push {
    vec2 target_size;  // pixels
} pc;

layout(location = 0) in vec4 in_rect;    // left, top, right, bottom in pixels
layout(location = 1) in vec4 in_uv;      // normalised texture coordinates: left, top, right, bottom
layout(location = 2) in vec4 in_colour;  // linear RGBA
layout(location = 3) in uint in_mode;    // 0 colour texture, 1 coverage texture, 2 plain colour

layout(location = 0) out vec2 v_uv;
layout(location = 1) out vec4 v_colour;
layout(location = 2) flat out uint v_mode;

void main() {
    vec2 corner = vec2(float(gl_VertexIndex & 1), float(gl_VertexIndex >> 1));
    vec2 p = mix(in_rect.xy, in_rect.zw, corner);
    gl_Position = vec4(p / pc.target_size * 2.0 - 1.0, 0.0, 1.0);
    v_uv = mix(in_uv.xy, in_uv.zw, corner);
    v_colour = in_colour;
    v_mode = in_mode;
}
