// Cone mask shader, fragment stage: marks in the stencil where the nearest surface lies inside
// the flashlight's cone (or within a muzzle flash's reach, or glows). The lit pass shades only the
// marked pixels; every other pixel of the scene is black anyway, and on a software renderer
// shading them is most of a frame. LAMP_ONLY leaves out the muzzle flash, for the frames without.
#version 330
#extension GL_ARB_shader_stencil_export : require
in vec3 worldPosition;
flat in vec3 lampPosition;
flat in vec3 spotDirection;

uniform float lightOuterAngle;
// The stencil value of a pixel that the lamp reaches.
uniform int litMark;
// A surface with a glow of its own (a creature's eyes) is shaded wherever it is.
uniform vec3 glow;
// A shot's muzzle flash at flashAt lights what lies within flashReach of it (0: no flash).
uniform vec3 flashAt;
uniform float flashReach;

void main() {
    // As the mesh shader measures the angle, so that both agree on the cone's edge.
    vec3 toLight = lampPosition - worldPosition;
    float cosAngle = dot(-toLight / max(length(toLight), 1e-4), spotDirection);
#ifdef LAMP_ONLY
    bool flashed = false;
#else
    bool flashed = flashReach > 0.0 && length(worldPosition - flashAt) < flashReach;
#endif
    gl_FragStencilRefARB = (cosAngle > lightOuterAngle || glow != vec3(0.0) || flashed) ? litMark : 0;
}
