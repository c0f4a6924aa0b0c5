// Mesh shader, fragment stage: the flashlight as a spot light with a soft cone edge, distance
// falloff and a small specular term, darkened where the shadow map hides the fragment; a shot's
// muzzle flash; and a glow of the surface's own. LAMP_ONLY leaves out the muzzle flash and the
// vignette, for the frames that have neither, most of them (a software renderer runs every line
// for every pixel, whatever the branches say).
#version 330
in vec3 worldPosition;
in vec3 worldNormal;
in vec2 texCoord;
in vec4 shadowCoord;
flat in vec3 lampPosition;
flat in vec3 spotDirection;
flat in vec3 lampColor;
flat in vec3 eyePosition;

uniform float lightPower;
uniform float lightExponent;
uniform float lightInnerAngle;
uniform float lightOuterAngle;
uniform vec3 specularColor;
uniform float shininess;
uniform float alpha;
uniform float nearPlane;
uniform float farPlane;
// The darkness seen coming: in shares of the way from the screen's middle to its corners, clear
// within x, shading to the darkness of z by y. z = 0: none.
uniform vec3 vignette;
uniform vec2 screenSize;
// Light of the surface's own, whatever the lamp does (a creature's eyes): added as it is.
uniform vec3 glow;
// How much of the lamp's light the surface takes (1; the gun held beside the lamp less, or its
// near faces turn white), and a light on its texture of its own (the gun's side the lamp misses).
uniform float lampShare;
uniform float ownLight;
// A shot's muzzle flash for a moment: a point light of this colour and strength (none: black)
// at flashAt, with no shadow, falling off with distance to nothing at flashReach.
uniform vec3 flashAt;
uniform vec3 flashLight;
uniform float flashReach;
// Compared, not read: a look-up weighs a 2 x 2 block of depths against the fragment's.
uniform sampler2DShadow shadowMap;
uniform sampler2D colorTexture;

out vec4 fragColor;

// Fraction of the fragment the flashlight reaches: one filtered comparison, which weighs the 2 x 2
// nearest depths of the shadow map, for a soft edge.
float lightVisibility(float cosIncidence) {
    // For the flashlight's perspective, w is the distance along its axis.
    float distance = shadowCoord.w;
    if (distance <= 0.0) return 1.0;
    vec3 p = shadowCoord.xyz / distance;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    float slope = sqrt(max(1.0 - cosIncidence * cosIncidence, 0.0)) / max(cosIncidence, 0.2);
    float bias = 0.02 + 0.004 * distance * (1.0 + slope);
    // The biased distance back to the window depth the shadow map holds.
    float z = (farPlane + nearPlane - 2.0 * nearPlane * farPlane / (distance - bias)) / (farPlane - nearPlane);
    float reference = z * 0.5 + 0.5;
    return texture(shadowMap, vec3(p.xy, reference));
}

void main() {
    vec4 base = texture(colorTexture, texCoord);
    vec3 toLight = lampPosition - worldPosition;
    float distance = length(toLight);
    vec3 l = toLight / max(distance, 1e-4);
    vec3 n = normalize(worldNormal);
    if (!gl_FrontFacing) n = -n;

    float cosAngle = dot(-l, spotDirection);
    float cone = smoothstep(lightOuterAngle, lightInnerAngle, cosAngle);
    vec3 lit = vec3(0.0);
    // Outside the cone the lamp adds nothing: what a muzzle flash alone lights costs little.
    if (cone > 0.0) {
        float focus = pow(max(cosAngle, 0.0), lightExponent);
        // Nearer than eight units (a corridor's width) the lamp gets no brighter: a face at arm's
        // length keeps its texture instead of turning into a white disc.
        float litDistance = max(distance, 8.0);
        float falloff = lightPower / (10.0 + 0.3 * litDistance * litDistance);
        float diffuse = max(dot(n, l), 0.0);

        vec3 h = normalize(l + normalize(eyePosition - worldPosition));
        float specular = diffuse > 0.0 ? pow(max(dot(n, h), 0.0), shininess) : 0.0;

        float intensity = cone * (0.35 + 0.65 * focus) * falloff;
        float visible = intensity > 0.0 ? lightVisibility(diffuse) : 0.0;
        lit = lampShare * lampColor * intensity * visible * (base.rgb * diffuse + specularColor * specular);
    }
    lit += ownLight * base.rgb;
#ifndef LAMP_ONLY
    if (flashLight != vec3(0.0)) {
        vec3 toFlash = flashAt - worldPosition;
        float flashDistance = length(toFlash);
        float flashDiffuse = max(dot(n, toFlash / max(flashDistance, 1e-4)), 0.0);
        float reached = clamp(1.0 - flashDistance * flashDistance / (flashReach * flashReach), 0.0, 1.0);
        lit += flashLight * base.rgb * flashDiffuse * reached * reached / (1.0 + 0.02 * flashDistance * flashDistance);
    }
#endif
    // A soft shoulder instead of a hard clip close to the lamp.
    vec3 shown = vec3(1.0) - exp(-1.5 * lit) + glow;
#ifndef LAMP_ONLY
    if (vignette.z > 0.0) {
        float fromMiddle = length((gl_FragCoord.xy - 0.5 * screenSize) / (0.70710678 * screenSize));
        shown *= 1.0 - vignette.z * smoothstep(vignette.x, vignette.y, fromMiddle);
    }
#endif
    fragColor = vec4(shown, alpha * base.a);
}
