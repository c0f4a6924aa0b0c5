// Simple shader, fragment stage: a copy of its texture, scaled to the viewport.
#version 330
in vec2 screenUv;
uniform sampler2D texture;
uniform float fovy;
uniform float aspect;
uniform float nearPlane;
uniform float farPlane;
out vec4 fragColor;

void main() {
    // The sampler's name hides texture(); textureLod reads it as its filters say, so that an end
    // picture shown larger than it was made is spread smoothly (a copy pixel for pixel is exact).
    fragColor = vec4(textureLod(texture, screenUv, 0.0).rgb, 1.0);
}
