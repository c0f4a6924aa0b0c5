// The physics world: its components, gravity, the free sphere and the fixed-step stepping.
#include "gameplay/Gameplay.h"
#include "app/App.h"

#include <btBulletDynamicsCommon.h>

namespace brelt {

void createPhysicsWorld(btIDebugDraw* debugDrawer) {
    broadphase = new btDbvtBroadphase();
    collisionConfiguration = new btDefaultCollisionConfiguration();
    dispatcher = new btCollisionDispatcher(collisionConfiguration);
    solver = new btSequentialImpulseConstraintSolver();
    dynamicsWorld = new btDiscreteDynamicsWorld(dispatcher, broadphase, solver, collisionConfiguration);
    dynamicsWorld->setGravity(btVector3(0.0f, -9.81f, 0.0f));
    if (debugDrawer) {
        debugDrawer->setDebugMode(btIDebugDraw::DBG_DrawWireframe);
        dynamicsWorld->setDebugDrawer(debugDrawer);
    }

    sphereShape = new btSphereShape(1.0f);
    btDefaultMotionState* motionState =
        new btDefaultMotionState(btTransform(btQuaternion(0, 0, 0, 1), btVector3(0, 50, 0)));
    btVector3 inertia(0, 0, 0);
    sphereShape->calculateLocalInertia(1.0f, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, motionState, sphereShape, inertia);
    sphereBody = new btRigidBody(info);
    dynamicsWorld->addRigidBody(sphereBody);
}

void stepPhysics(double frameTime) {
    dynamicsWorld->stepSimulation(float(frameTime), 10, 1.0f / 60.0f);
}

} // namespace brelt
