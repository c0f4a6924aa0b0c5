// Line shader, fragment stage: each line in the colour the physics world gave it.
#version 330
in vec3 lineColor;
out vec4 fragColor;

void main() {
    fragColor = vec4(lineColor, 1.0);
}
