#version 450

layout(set = 0, binding = 0) uniform sampler2D atlas;  // nearest sampling

layout(location = 0) in vec2 v_uv;
layout(location = 1) in vec4 v_tint;

layout(location = 0) out vec4 out_colour;

void main() {
    out_colour = texture(atlas, v_uv) * v_tint;
}
