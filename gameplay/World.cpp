// A World's life: made afresh for each game, released with everything in it.
#include "gameplay/Gameplay.h"
#include "scene/Scene.h"
#include "state/State.h"

namespace brelt {

void releaseWorld(World& world) {
    unloadLevel(world);
    releasePhysicsWorld(world);
}

void renewWorld(World& world, btIDebugDraw* debugDrawer) {
    releaseWorld(world);
    world = World{};
    createPhysicsWorld(world, debugDrawer);
}

OwnWorld::OwnWorld() {
    createPhysicsWorld(world, nullptr);
}

OwnWorld::~OwnWorld() {
    releaseWorld(world);
}

} // namespace brelt
