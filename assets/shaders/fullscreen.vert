#version 450
// One triangle that covers the whole target, for full-frame passes. v_uv runs from 0 at the top
// left to 1 at the bottom right of the target.

layout(location = 0) out vec2 v_uv;

void main() {
    vec2 uv = vec2(float((gl_VertexIndex << 1) & 2), float(gl_VertexIndex & 2));
    v_uv = uv;
    gl_Position = vec4(uv * 2.0 - 1.0, 0.0, 1.0);
}
