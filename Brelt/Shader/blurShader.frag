// Blur shader, fragment stage: each pixel is smeared along its screen-space motion between
// the previous and the current view-projection.
#version 330
in vec2 screenUv;
uniform mat4 blurMVP;
uniform float nearPlane;
uniform float farPlane;
uniform float mblurScale;
uniform int nSamples;
uniform mat4 uInverseViewProj;
uniform mat4 uPrevViewProj;
// Bound with a sampler that reads the depth as a value (the texture itself carries a comparison).
uniform sampler2D uTexLinearDepth;
uniform sampler2D blurTexture;
// The scene fills this share of its images each way, from their lower left corner.
uniform float sourceShare;
out vec4 fragColor;

const int maxSamples = 14;

void main() {
    float depth = texture(uTexLinearDepth, screenUv * sourceShare).r;
    vec4 ndc = vec4(screenUv * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
    vec4 world = uInverseViewProj * ndc;
    world /= world.w;
    vec4 previous = uPrevViewProj * world;
    vec2 previousUv = previous.w != 0.0 ? previous.xy / previous.w * 0.5 + 0.5 : screenUv;
    vec2 velocity = (screenUv - previousUv) * mblurScale;
    float speed = length(velocity);
    if (speed > 0.06) velocity *= 0.06 / speed; // a jump of the view is not a smear across the screen

    // The loop runs a fixed count, which a shader compiler can unroll (on a software renderer a
    // loop over a uniform count costs a quarter of the pass more); samples beyond nSamples weigh 0.
    int samples = clamp(nSamples, 1, maxSamples);
    float spacing = samples > 1 ? 1.0 / float(samples - 1) : 0.0;
    float start = samples > 1 ? -0.5 : 0.0;
    // Samples stay on the scene's own texels.
    vec2 edge = 0.5 / vec2(textureSize(blurTexture, 0));
    vec3 sum = vec3(0.0);
    for (int i = 0; i < maxSamples; ++i) {
        float weight = i < samples ? 1.0 : 0.0;
        vec2 at = (screenUv + velocity * (start + float(i) * spacing)) * sourceShare;
        sum += weight * texture(blurTexture, clamp(at, edge, sourceShare - edge)).rgb;
    }
    fragColor = vec4(sum / float(samples), 1.0);
}
