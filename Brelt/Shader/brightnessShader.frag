// Brightness shader, fragment stage: the finished picture with its darks lifted (brightness above
// 1) or deepened (below), its blacks and whites where they were.
#version 330
in vec2 screenUv;
uniform sampler2D picture;
uniform float brightness;
out vec4 fragColor;

void main() {
    ivec2 size = textureSize(picture, 0);
    ivec2 texel = clamp(ivec2(screenUv * vec2(size)), ivec2(0), max(size - 1, ivec2(0)));
    fragColor = vec4(pow(texelFetch(picture, texel, 0).rgb, vec3(1.0 / brightness)), 1.0);
}
