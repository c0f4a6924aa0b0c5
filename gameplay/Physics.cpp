// The physics world: its components, gravity, the free sphere, the fixed-step stepping and the
// line of sight through it.
#include "gameplay/Gameplay.h"
#include "scene/Scene.h"
#include "state/State.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

namespace brelt {

void createPhysicsWorld(World& world, btIDebugDraw* debugDrawer) {
    PhysicsRecord& physics = world.physics;
    // One callback serves every world (it finds its World through the player's capsule); set once,
    // before the first world, whichever thread makes it.
    static const bool contactCallbackSet = (gContactAddedCallback = enemyContactCallback, true);
    (void)contactCallbackSet;
    physics.broadphase = new btDbvtBroadphase();
    physics.collisionConfiguration = new btDefaultCollisionConfiguration();
    physics.dispatcher = new btCollisionDispatcher(physics.collisionConfiguration);
    physics.solver = new btSequentialImpulseConstraintSolver();
    physics.dynamicsWorld = new btDiscreteDynamicsWorld(physics.dispatcher, physics.broadphase, physics.solver, physics.collisionConfiguration);
    physics.dynamicsWorld->setGravity(btVector3(0.0f, -9.81f, 0.0f));
    physics.ghostPairCallback = new btGhostPairCallback();
    physics.broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(physics.ghostPairCallback);
    if (debugDrawer) {
        debugDrawer->setDebugMode(btIDebugDraw::DBG_DrawWireframe);
        physics.dynamicsWorld->setDebugDrawer(debugDrawer);
    }

    physics.sphereShape = new btSphereShape(1.0f);
    btDefaultMotionState* motionState =
        new btDefaultMotionState(btTransform(btQuaternion(0, 0, 0, 1), btVector3(0, 50, 0)));
    btVector3 inertia(0, 0, 0);
    physics.sphereShape->calculateLocalInertia(1.0f, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, motionState, physics.sphereShape, inertia);
    physics.sphereBody = new btRigidBody(info);
    physics.dynamicsWorld->addRigidBody(physics.sphereBody);
}

void releasePhysicsWorld(World& world) {
    PhysicsRecord& physics = world.physics;
    if (physics.dynamicsWorld && physics.sphereBody) physics.dynamicsWorld->removeRigidBody(physics.sphereBody);
    if (physics.sphereBody) delete physics.sphereBody->getMotionState();
    // The world before the parts it uses; the free sphere's body before its shape.
    auto free = [](auto*& part) {
        delete part;
        part = nullptr;
    };
    free(physics.dynamicsWorld);
    free(physics.solver);
    free(physics.collisionConfiguration);
    free(physics.dispatcher);
    free(physics.broadphase);
    free(physics.ghostPairCallback);
    free(physics.sphereBody);
    free(physics.sphereShape);
    physics = PhysicsRecord{};
}

void stepPhysics(World& world, double frameTime) {
    world.physics.dynamicsWorld->stepSimulation(float(frameTime), physicsMostSteps, float(physicsStepSeconds));
}

bool inSight(const World& world, glm::vec3 eye, glm::vec3 point) {
    return scene::fixedRayFraction(world.level, btVector3(eye.x, eye.y, eye.z), btVector3(point.x, point.y, point.z)) >= 1.0f;
}

} // namespace brelt
