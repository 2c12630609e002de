#version 450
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
layout(set = 0, binding = 3) uniform PostProcessSettings {
    float shader_constant_a;  // dither amplitude
    float shader_constant_b;  // how much of the tint the darkest colours take
    float shader_constant_c;  // share of the history kept per frame while the camera rests
    float shader_constant_d;  // frames after which the dither pattern repeats
    float fade;               // brightness of the whole picture
    float decay;              // flash toward white
    vec3 tint;                // sRGB
    float frame;
    vec2 resolution;          // logical pixels
    vec2 camera_position;     // world units
    float shader_constant_e;  // motion factor at and above which the history is fully kept
    float motion_factor;      // 0.5 at rest, smaller the faster the camera moves
    float shader_constant_f;  // darkening per logical pixel from the centre
} settings;

#ifdef LIGHT_THE_FRAME
#extension GL_GOOGLE_include_directive : require
#define LIGHTING_SET 1
#include "lighting.glsl"
#endif

layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 out_colour;
layout(location = 1) out vec4 out_history;

float luminance(vec3 c) {
    return dot(c, vec3(0.2126, 0.7152, 0.0722));
}

vec3 srgb_to_linear(vec3 c) {
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), greaterThan(c, vec3(0.04045)));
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

    float motion = clamp(settings.motion_factor / max(settings.shader_constant_e, 1e-6), 0.0, 1.0);
    colour = max(colour, last * settings.shader_constant_c * motion);

    vec3 tint = srgb_to_linear(clamp(settings.tint, 0.0, 1.0));
    colour = mix(colour, tint, settings.shader_constant_b * (1.0 - clamp(luminance(colour), 0.0, 1.0)));

    vec2 logical = v_uv * settings.resolution;
    colour *= clamp(1.0 - settings.shader_constant_f * length(logical - 0.5 * settings.resolution), 0.0, 1.0);

    colour *= settings.fade;
    colour = mix(colour, vec3(1.0), clamp(settings.decay, 0.0, 1.0));

    float phase = mod(settings.frame, max(settings.shader_constant_d, 1.0));
    colour += (hash(floor(logical) + floor(settings.camera_position) + phase) - 0.5) * settings.shader_constant_a;

    out_colour = vec4(max(colour, 0.0), 1.0);
    out_history = out_colour;
}
