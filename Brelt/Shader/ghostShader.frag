// Ghost shader, fragment stage: lit by its own pale light alone, brightest where it faces the eye,
// and see-through. Nothing else to weigh: the ghost stays cheap however large it stands.
#version 330
in float facing;
uniform vec3 glow;
uniform float alpha;
out vec4 fragColor;

void main() {
    fragColor = vec4(glow * (0.4 + 0.6 * facing), alpha);
}
