// Cel shader, fragment stage: brightness in a few flat bands and dark outlines at edges.
#version 330
in vec2 screenUv;
uniform sampler2D texture;
uniform vec3 lightDir;
uniform mat4 normalMatrix;
out vec4 fragColor;

float luminance(vec3 c) {
    return dot(c, vec3(0.299, 0.587, 0.114));
}

vec3 fetch(ivec2 p, ivec2 size) {
    return texelFetch(texture, clamp(p, ivec2(0), size - 1), 0).rgb;
}

void main() {
    ivec2 size = textureSize(texture, 0);
    ivec2 p = ivec2(screenUv * vec2(size));
    vec3 color = fetch(p, size);
    // Flat bands of brightness, spaced evenly in perceived brightness; the colour keeps its hue
    // (banding each channel on its own would turn red brick yellow and green).
    float brightness = luminance(clamp(color, 0.0, 1.0));
    float band = floor(sqrt(brightness) * 5.0 + 0.5) / 5.0;
    band *= band;
    vec3 banded = brightness > 0.0001 ? color * (band / brightness) : vec3(0.0);
    float highest = max(banded.r, max(banded.g, banded.b));
    if (highest > 1.0) banded /= highest;

    // Sobel on brightness for the outlines.
    float tl = luminance(fetch(p + ivec2(-1, 1), size)), t = luminance(fetch(p + ivec2(0, 1), size));
    float tr = luminance(fetch(p + ivec2(1, 1), size)), r = luminance(fetch(p + ivec2(1, 0), size));
    float br = luminance(fetch(p + ivec2(1, -1), size)), b = luminance(fetch(p + ivec2(0, -1), size));
    float bl = luminance(fetch(p + ivec2(-1, -1), size)), lf = luminance(fetch(p + ivec2(-1, 0), size));
    float gx = tr + 2.0 * r + br - tl - 2.0 * lf - bl;
    float gy = tl + 2.0 * t + tr - bl - 2.0 * b - br;
    float edge = step(0.25, length(vec2(gx, gy)));
    fragColor = vec4(banded * (1.0 - edge), 1.0);
}
