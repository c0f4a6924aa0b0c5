// Mesh shader, vertex stage: clip position, world position and normal, uv, shadow-map place.
#version 330
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;

uniform mat4 MVP;
uniform mat4 modelMatrix;
uniform mat4 normalMatrix;
uniform mat4 depthBiasMVP;

out vec3 worldPosition;
out vec3 worldNormal;
out vec2 texCoord;
out vec4 shadowCoord;

void main() {
    gl_Position = MVP * vec4(position, 1.0);
    worldPosition = (modelMatrix * vec4(position, 1.0)).xyz;
    worldNormal = mat3(normalMatrix) * normal;
    texCoord = uv;
    shadowCoord = depthBiasMVP * vec4(position, 1.0);
}
