// The player: the camera and the capsule moved by a kinematic character controller.
#include "scene/Scene.h"
#include "app/App.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <btBulletDynamicsCommon.h>

namespace brelt::scene {

namespace {
btCapsuleShape* playerShape = nullptr;
btGhostPairCallback* ghostPairCallback = nullptr;
} // namespace

Player::Player(float x, float y, float z)
    : SceneObject(glm::mat4(1.0f)), position(x, y, z), viewDirection(0.0f), upVector(0.0f, 1.0f, 0.0f),
      health(10) {}

void Player::update(double) {
    const btVector3& origin = ghostObject->getWorldTransform().getOrigin();
    position = glm::vec3(origin.x(), origin.y(), origin.z());
}

void Player::draw() {}

void Player::setHealth(int value) {
    health = value;
}

void setUpPlayerPhysics() {
    btTransform start;
    start.setIdentity();
    start.setOrigin(btVector3(player->position.x, player->position.y, player->position.z));

    playerShape = new btCapsuleShape(1.0f, 8.0f);
    player->ghostObject = new btPairCachingGhostObject();
    player->ghostObject->setWorldTransform(start);
    ghostPairCallback = new btGhostPairCallback();
    dynamicsWorld->getBroadphase()->getOverlappingPairCache()->setInternalGhostPairCallback(
        ghostPairCallback);
    player->ghostObject->setCollisionShape(playerShape);
    // The debug view leaves out the player's own capsule: seen from the eye inside it, its
    // outline only crosses the screen.
    player->ghostObject->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT |
                                           btCollisionObject::CF_DISABLE_VISUALIZE_OBJECT);
    player->ghostObject->setFriction(1.0f);

    // The controller's up is a vector here (y); its constructor turns the ghost object from
    // its own default up, so the capsule is set upright again afterwards.
    player->controller =
        new btKinematicCharacterController(player->ghostObject, playerShape, 1.0f, btVector3(0, 1, 0));
    player->ghostObject->setWorldTransform(start);
    player->controller->setMaxJumpHeight(10.0f);
    player->controller->setJumpSpeed(15.0f);

    dynamicsWorld->addCollisionObject(player->ghostObject, btBroadphaseProxy::CharacterFilter,
                                      btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter);
    dynamicsWorld->addCharacter(player->controller);
}

bool playerOnGround() {
    return player && player->controller && player->controller->onGround();
}

void playerJump() {
    // The controller no longer checks the ground itself: a jump in the air is refused here.
    if (playerOnGround()) player->controller->jump();
}

void releasePlayerPhysics() {
    if (player) {
        if (dynamicsWorld && player->controller) dynamicsWorld->removeCharacter(player->controller);
        if (dynamicsWorld && player->ghostObject) dynamicsWorld->removeCollisionObject(player->ghostObject);
        delete player->controller;
        delete player->ghostObject;
        player->controller = nullptr;
        player->ghostObject = nullptr;
    }
    delete playerShape;
    playerShape = nullptr;
    if (dynamicsWorld && ghostPairCallback)
        dynamicsWorld->getBroadphase()->getOverlappingPairCache()->setInternalGhostPairCallback(nullptr);
    delete ghostPairCallback;
    ghostPairCallback = nullptr;
}

} // namespace brelt::scene
