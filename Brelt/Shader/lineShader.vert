// Line shader, vertex stage: the physics debug view's coloured lines in the camera's perspective.
#version 330
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 color;
uniform mat4 viewProjection;
out vec3 lineColor;

void main() {
    gl_Position = viewProjection * vec4(position, 1.0);
    // A hair nearer than the surface a shape's edge lies on, so the edge is not hidden by it.
    gl_Position.z -= 0.0005 * gl_Position.w;
    lineColor = color;
}
