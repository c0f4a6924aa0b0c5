// Mesh shader, vertex stage: clip position, world position and normal, uv, shadow-map place,
// and the flashlight's and the eye's values that are the same for every fragment of the frame.
#version 330
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;

uniform mat4 MVP;
uniform mat4 modelMatrix;
uniform mat4 normalMatrix;
uniform mat4 depthBiasMVP;
uniform mat4 viewMatrix;
uniform float lightPosition[3];
uniform float lightTarget[3];
uniform float lightColor[3];

// The cone mask's program shares this stage and lays down the depths that the lit pass then
// matches exactly: the position is computed alike in both.
invariant gl_Position;

out vec3 worldPosition;
out vec3 worldNormal;
out vec2 texCoord;
// w is the distance along the flashlight's axis.
out vec4 shadowCoord;
flat out vec3 lampPosition;
flat out vec3 spotDirection;
flat out vec3 lampColor;
flat out vec3 eyePosition;

void main() {
    gl_Position = MVP * vec4(position, 1.0);
    worldPosition = (modelMatrix * vec4(position, 1.0)).xyz;
    worldNormal = mat3(normalMatrix) * normal;
    texCoord = uv;
    shadowCoord = depthBiasMVP * vec4(position, 1.0);
    lampPosition = vec3(lightPosition[0], lightPosition[1], lightPosition[2]);
    spotDirection = normalize(vec3(lightTarget[0], lightTarget[1], lightTarget[2]) + vec3(0.0, 1e-6, 0.0));
    lampColor = vec3(lightColor[0], lightColor[1], lightColor[2]);
    mat3 rotation = mat3(viewMatrix);
    eyePosition = -(transpose(rotation) * viewMatrix[3].xyz);
}
