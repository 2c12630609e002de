// The settings block of the burn-in pass, as the camera fills it each frame.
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
