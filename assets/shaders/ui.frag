#version 450

layout(set = 0, binding = 0) uniform sampler2D image;  // nearest sampling

layout(location = 0) in vec2 v_uv;
layout(location = 1) in vec4 v_colour;
layout(location = 2) flat in uint v_mode;

layout(location = 0) out vec4 out_colour;

void main() {
    if (v_mode == 2u) {
        out_colour = v_colour;  // plain colour: no texture to read
        return;
    }
    vec4 texel = texture(image, v_uv);
    // A coverage texture keeps its one channel in red: it scales the colour's alpha.
    out_colour = v_mode == 1u ? vec4(v_colour.rgb, v_colour.a * texel.r) : v_colour * texel;
}
