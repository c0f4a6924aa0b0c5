// Cel shader, vertex stage: the full-screen quad passed through unchanged.
#version 330
layout(location = 0) in vec3 position;
out vec2 screenUv;

void main() {
    gl_Position = vec4(position, 1.0);
    screenUv = position.xy * 0.5 + 0.5;
}
