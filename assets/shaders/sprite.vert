#version 450
// Textured quads from an atlas, one instance per quad, drawn as a 4-vertex triangle strip.

layout(push_constant) uniform Push {
    mat4 view_proj;
} pc;

layout(location = 0) in vec2 in_centre;   // world units
layout(location = 1) in vec4 in_axes;     // the quad's x edge (xy) and y edge (zw), world units
layout(location = 2) in vec4 in_uv;       // atlas cell in normalised coordinates: left, top, right, bottom
layout(location = 3) in vec4 in_tint;     // linear RGBA
layout(location = 4) in uint in_flips;    // 1 horizontal, 2 vertical, 4 diagonal

layout(location = 0) out vec2 v_uv;
layout(location = 1) out vec4 v_tint;

void main() {
    vec2 corner = vec2(float(gl_VertexIndex & 1), float(gl_VertexIndex >> 1));
    vec2 p = in_centre + (corner.x - 0.5) * in_axes.xy + (corner.y - 0.5) * in_axes.zw;
    gl_Position = pc.view_proj * vec4(p, 0.0, 1.0);
    // Image coordinates run downwards while world y runs upwards. As image operations the diagonal
    // flip comes first, then horizontal, then vertical; the sampling coordinate undoes them in the
    // opposite order. Flipping per corner keeps the fragment shader a plain texture lookup.
    vec2 local = vec2(corner.x, 1.0 - corner.y);
    if ((in_flips & 2u) != 0u) local.y = 1.0 - local.y;
    if ((in_flips & 1u) != 0u) local.x = 1.0 - local.x;
    if ((in_flips & 4u) != 0u) local = local.yx;
    v_uv = mix(in_uv.xy, in_uv.zw, local);
    v_tint = in_tint;
}
