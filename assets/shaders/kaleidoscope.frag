#version 450
// A kaleidoscope form: a star of `folds` points whose hollows reach in to `ratio` of its radius,
// turned by `phase` degrees and twisted outward by `param`, brighter at its heart and wrapped in a
// glow. Mirrored within each fold, so it repeats every 360 / folds degrees. The form's radius is
// an eighth of the square's half width, leaving the rest of the square to the glow.

// The five inputs, each in its own binding, as arrays over the frame's layers.
layout(std430, set = 0, binding = 0) readonly buffer Colour { vec4 colours[]; };  // linear RGBA
layout(std430, set = 0, binding = 1) readonly buffer Folds { uint foldses[]; };
layout(std430, set = 0, binding = 2) readonly buffer Ratio { float ratios[]; };
layout(std430, set = 0, binding = 3) readonly buffer Phase { float phases[]; };
layout(std430, set = 0, binding = 4) readonly buffer Param { float params[]; };

layout(location = 0) in vec2 v_uv;
layout(location = 1) flat in uint v_layer;
layout(location = 0) out vec4 out_colour;

const float PI = 3.14159265358979;

float finite_or_zero(float v) {
    return isnan(v) || isinf(v) ? 0.0 : v;
}

void main() {
    vec4 colour = colours[v_layer];
    uint folds = foldses[v_layer];
    float ratio = ratios[v_layer];
    float phase = phases[v_layer];
    float param = params[v_layer];
    // In form radii, y up.
    vec2 p = vec2(v_uv.x - 0.5, 0.5 - v_uv.y) * 16.0;
    float r = length(p);
    float n = float(max(folds, 1u));
    // A layer of radius 0 has an infinite or undefined ratio: it is drawn as a disc or a star
    // with no hollows rather than as not-a-number.
    float inner = isnan(ratio) ? 0.0 : clamp(ratio, 0.0, 1.0);
    float angle = r > 1e-6 ? atan(p.y, p.x) : 0.0;
    angle -= radians(finite_or_zero(phase)) + finite_or_zero(param) * r;

    float sector = 2.0 * PI / n;
    float f = mod(angle, sector);
    float s = min(f, sector - f) / (0.5 * sector);  // 0 on a point, 1 in a hollow
    float edge = max(mix(1.0, inner, s * s * (3.0 - 2.0 * s)), 0.02);

    float aa = max(fwidth(r), 1e-4);
    float body = 1.0 - smoothstep(edge - aa, edge + aa, r);
    float glow = 0.6 * exp(-3.0 * max(r - edge, 0.0));
    float heart = 1.0 + 1.5 * pow(max(1.0 - r / edge, 0.0), 2.0);
    out_colour = vec4(colour.rgb * mix(1.0, heart, body), colour.a * max(body, glow));
}
