// Mesh shader, fragment stage: the flashlight as a spot light with a soft cone edge, distance
// falloff and a small specular term, darkened where the shadow map hides the fragment.
#version 330
in vec3 worldPosition;
in vec3 worldNormal;
in vec2 texCoord;
in vec4 shadowCoord;

uniform float lightPosition[3];
uniform float lightTarget[3];
uniform float lightColor[3];
uniform float lightPower;
uniform float lightExponent;
uniform float lightInnerAngle;
uniform float lightOuterAngle;
uniform vec3 specularColor;
uniform float shininess;
uniform float alpha;
uniform mat4 viewMatrix;
uniform vec3 inverseLightDir;
uniform float nearPlane;
uniform float farPlane;
uniform sampler2D shadowMap;
uniform sampler2D colorTexture;

out vec4 fragColor;

// Window depth of the light's perspective back to a distance along its axis.
float linearDepth(float depth) {
    float z = depth * 2.0 - 1.0;
    return 2.0 * nearPlane * farPlane / (farPlane + nearPlane - z * (farPlane - nearPlane));
}

// Fraction of the fragment the flashlight reaches: 3 x 3 comparisons for a soft edge.
float lightVisibility(float cosIncidence) {
    if (shadowCoord.w <= 0.0) return 1.0;
    vec3 p = shadowCoord.xyz / shadowCoord.w;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    float distance = linearDepth(p.z);
    float slope = sqrt(max(1.0 - cosIncidence * cosIncidence, 0.0)) / max(cosIncidence, 0.2);
    float bias = 0.02 + 0.004 * distance * (1.0 + slope);
    vec2 texel = 1.0 / vec2(textureSize(shadowMap, 0));
    float lit = 0.0;
    for (int y = -1; y <= 1; ++y) {
        for (int x = -1; x <= 1; ++x) {
            float occluder = linearDepth(texture(shadowMap, p.xy + vec2(x, y) * texel * 1.5).r);
            lit += distance - bias <= occluder ? 1.0 : 0.0;
        }
    }
    return lit / 9.0;
}

void main() {
    vec3 lightPos = vec3(lightPosition[0], lightPosition[1], lightPosition[2]);
    vec3 spotDirection = normalize(vec3(lightTarget[0], lightTarget[1], lightTarget[2]) + vec3(0.0, 1e-6, 0.0));
    vec3 color = vec3(lightColor[0], lightColor[1], lightColor[2]);
    vec4 base = texture(colorTexture, texCoord);

    vec3 toLight = lightPos - worldPosition;
    float distance = length(toLight);
    vec3 l = toLight / max(distance, 1e-4);
    vec3 n = normalize(worldNormal);
    if (!gl_FrontFacing) n = -n;

    float cosAngle = dot(-l, spotDirection);
    float cone = smoothstep(lightOuterAngle, lightInnerAngle, cosAngle);
    float focus = pow(max(cosAngle, 0.0), lightExponent);
    // Nearer than eight units (a corridor's width) the lamp gets no brighter: a face at arm's
    // length keeps its texture instead of turning into a white disc.
    float litDistance = max(distance, 8.0);
    float falloff = lightPower / (10.0 + 0.3 * litDistance * litDistance);
    float diffuse = max(dot(n, l), 0.0);

    mat3 rotation = mat3(viewMatrix);
    vec3 eye = -(transpose(rotation) * viewMatrix[3].xyz);
    vec3 h = normalize(l + normalize(eye - worldPosition));
    float specular = diffuse > 0.0 ? pow(max(dot(n, h), 0.0), shininess) : 0.0;

    float intensity = cone * (0.35 + 0.65 * focus) * falloff;
    float visible = intensity > 0.0 ? lightVisibility(diffuse) : 0.0;
    vec3 lit = color * intensity * visible * (base.rgb * diffuse + specularColor * specular);
    // A soft shoulder instead of a hard clip close to the lamp.
    fragColor = vec4(vec3(1.0) - exp(-1.5 * lit), alpha * base.a);
}
