// Brightness shader, fragment stage: the finished picture with its darks lifted (brightness above
// 1) or deepened (below), its blacks and whites where they were; spread over the window.
#version 330
in vec2 screenUv;
uniform sampler2D picture;
uniform float brightness;
out vec4 fragColor;

void main() {
    // Read filtered: a scene drawn smaller than the window is spread over it by this pass.
    fragColor = vec4(pow(texture(picture, screenUv).rgb, vec3(1.0 / brightness)), 1.0);
}
