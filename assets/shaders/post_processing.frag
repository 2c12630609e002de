#version 450
#extension GL_GOOGLE_include_directive : require
// The burn-in pass. What was on screen lingers: the last frame's output (the history), dimmed,
// shows wherever it is brighter than the new frame, less so while the camera moves. The colour of
// the place seeps into the shadows, the edges darken, the whole picture fades while the world is
// rebuilt, `decay` flashes it toward white, and a faint dither keeps gradients from banding.
// The result goes both to the screen and to the history of the next frame.
//
// Compiled a second time with LIGHT_THE_FRAME: the frame then arrives as the world's unlit float
// colours, which this pass lights and tone maps first, sparing a full-frame pass of its own.

layout(set = 0, binding = 0) uniform texture2D image;
layout(set = 0, binding = 1) uniform texture2D history;
layout(set = 0, binding = 2) uniform sampler image_sampler;
#include "post_processing_settings.glsl"

#ifdef LIGHT_THE_FRAME
#define LIGHTING_SET 1
#include "lighting.glsl"
#endif

layout(location = 0) in vec2 v_uv;
// Worked out once for the frame by post_processing.vert: the tint in linear light; the share of the
// history kept, and the offset of the dither pattern (camera and phase).
layout(location = 1) flat in vec3 v_tint;
layout(location = 2) flat in vec3 v_frame;
layout(location = 0) out vec4 out_colour;
layout(location = 1) out vec4 out_history;

float luminance(vec3 c) {
    return dot(c, vec3(0.2126, 0.7152, 0.0722));
}

float hash(vec2 p) {
    p = fract(p * vec2(0.1031, 0.1030));
    p += dot(p, p.yx + 33.33);
    return fract((p.x + p.y) * p.x);
}

void main() {
    // The frame, the history and the target share one size: each pixel reads its own texel.
    ivec2 texel = ivec2(gl_FragCoord.xy);
    vec3 colour = texelFetch(sampler2D(image, image_sampler), texel, 0).rgb;
#ifdef LIGHT_THE_FRAME
    colour = light_and_tone_map(colour, gl_FragCoord.xy);
#endif
    vec3 last = texelFetch(sampler2D(history, image_sampler), texel, 0).rgb;

    colour = max(colour, last * v_frame.x);

    colour = mix(colour, v_tint, settings.shader_constant_b * (1.0 - clamp(luminance(colour), 0.0, 1.0)));

    vec2 logical = v_uv * settings.resolution;
    colour *= clamp(1.0 - settings.shader_constant_f * length(logical - 0.5 * settings.resolution), 0.0, 1.0);

    colour *= settings.fade;
    colour = mix(colour, vec3(1.0), clamp(settings.decay, 0.0, 1.0));

    colour += (hash(floor(logical) + v_frame.yz) - 0.5) * settings.shader_constant_a;

    out_colour = vec4(max(colour, 0.0), 1.0);
    out_history = out_colour;
}
