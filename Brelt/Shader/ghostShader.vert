// Ghost shader, vertex stage: the ghost's figure in the camera's perspective, and how squarely
// each place of it faces the eye.
#version 330
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;

uniform mat4 MVP;
uniform mat4 modelMatrix;
uniform vec3 eye;

out float facing;

void main() {
    gl_Position = MVP * vec4(position, 1.0);
    vec3 world = (modelMatrix * vec4(position, 1.0)).xyz;
    facing = abs(dot(normalize(mat3(modelMatrix) * normal), normalize(eye - world)));
}
