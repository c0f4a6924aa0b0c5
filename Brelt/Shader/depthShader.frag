// Depth shader, fragment stage: the target has no colour output; only depth is written.
#version 330

void main() {
}
