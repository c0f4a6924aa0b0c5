// Depth shader, vertex stage: the caster's position seen from the flashlight.
#version 330
layout(location = 0) in vec3 position;
uniform mat4 depthMVP;

void main() {
    gl_Position = depthMVP * vec4(position, 1.0);
}
