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
    // The sampler's name hides texture(); texelFetch reads the nearest texel instead.
    ivec2 size = textureSize(texture, 0);
    ivec2 texel = clamp(ivec2(screenUv * vec2(size)), ivec2(0), max(size - 1, ivec2(0)));
    fragColor = vec4(texelFetch(texture, texel, 0).rgb, 1.0);
}
