#version 450
#extension GL_GOOGLE_include_directive : require
// The burn-in pass's full-screen triangle (as fullscreen.vert). What depends on the settings alone
// is worked out here, three times a frame rather than once a pixel, and handed on unchanged.

#include "post_processing_settings.glsl"

layout(location = 0) out vec2 v_uv;
layout(location = 1) flat out vec3 v_tint;   // the tint in linear light
layout(location = 2) flat out vec3 v_frame;  // share of the history kept; dither offset x, y

vec3 srgb_to_linear(vec3 c) {
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), greaterThan(c, vec3(0.04045)));
}

void main() {
    vec2 uv = vec2(float((gl_VertexIndex << 1) & 2), float(gl_VertexIndex & 2));
    v_uv = uv;
    gl_Position = vec4(uv * 2.0 - 1.0, 0.0, 1.0);

    v_tint = srgb_to_linear(clamp(settings.tint, 0.0, 1.0));
    float motion = clamp(settings.motion_factor / max(settings.shader_constant_e, 1e-6), 0.0, 1.0);
    float phase = mod(settings.frame, max(settings.shader_constant_d, 1.0));
    v_frame = vec3(settings.shader_constant_c * motion, floor(settings.camera_position) + phase);
}
