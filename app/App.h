// Public face of the application shell at the top of the program: start-up, tear-down and the
// frame loop.
#pragma once

#include "state/State.h"

namespace brelt {

class GLDebugDrawer;
void startUp(GLDebugDrawer* debugDrawer);
void tearDown();

// Text for one OpenGL error code, as the frame loop reports it.
const char* glErrorMessage(GLenum code);

// The frame's game-state gate: advances the world unless the game is lost (latched) or won
// (not latched), and deletes the bars in frames where it is over. True if the world advanced.
bool frameGate();

// A frame's update: the world, the sound volumes for where things stand, the darkness's glide,
// then the mixer.
void updateScene();

// The frame's movement and footsteps for the keys held: a footstep once the interval has passed.
struct MovementKeys;
void movementAndFootsteps(const MovementKeys& keys);
// The frame's shot: fires (with its sound) while the button is down once the cooldown has passed.
void shooting(bool buttonDown);

// The whole program: window, start-up, frame loop, tear-down. Returns the exit code.
int runGame();

} // namespace brelt
