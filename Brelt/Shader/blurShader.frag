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
// The scene depth texture carries a LEQUAL comparison, so it is read as a shadow sampler.
uniform sampler2DShadow uTexLinearDepth;
uniform sampler2D blurTexture;
out vec4 fragColor;

// The stored depth, found by bisection on the comparison result.
float sceneDepth(vec2 uv) {
    float low = 0.0, high = 1.0;
    for (int i = 0; i < 20; ++i) {
        float middle = 0.5 * (low + high);
        if (texture(uTexLinearDepth, vec3(uv, middle)) > 0.5) low = middle; else high = middle;
    }
    return 0.5 * (low + high);
}

void main() {
    float depth = sceneDepth(screenUv);
    vec4 ndc = vec4(screenUv * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
    vec4 world = uInverseViewProj * ndc;
    world /= world.w;
    vec4 previous = uPrevViewProj * world;
    vec2 previousUv = previous.w != 0.0 ? previous.xy / previous.w * 0.5 + 0.5 : screenUv;
    vec2 velocity = (screenUv - previousUv) * mblurScale;
    float speed = length(velocity);
    if (speed > 0.06) velocity *= 0.06 / speed; // a jump of the view is not a smear across the screen

    int samples = max(nSamples, 1);
    vec3 sum = vec3(0.0);
    for (int i = 0; i < samples; ++i) {
        float t = samples > 1 ? float(i) / float(samples - 1) - 0.5 : 0.0;
        sum += texture(blurTexture, clamp(screenUv + velocity * t, 0.0, 1.0)).rgb;
    }
    fragColor = vec4(sum / float(samples), 1.0);
}
