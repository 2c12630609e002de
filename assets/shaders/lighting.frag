#version 450
#extension GL_GOOGLE_include_directive : require
// The lighting pass: the world's float colours, lit and tone mapped, into an image of the output's
// format.

layout(set = 0, binding = 0) uniform sampler2D world;

#define LIGHTING_SET 0
#include "lighting.glsl"

layout(location = 0) out vec4 out_colour;

void main() {
    vec3 colour = texelFetch(world, ivec2(gl_FragCoord.xy), 0).rgb;
    out_colour = vec4(light_and_tone_map(colour, gl_FragCoord.xy), 1.0);
}
