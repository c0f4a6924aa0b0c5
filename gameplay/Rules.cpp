// The rules: shooting enemies, contact damage, losing and winning.
#include "gameplay/Gameplay.h"
#include "app/App.h"
#include "audio/Audio.h"
#include "render/Render.h"
#include "scene/Scene.h"

#include <btBulletDynamicsCommon.h>
#include <cstdint>

namespace brelt {

namespace {
constexpr float shotLength = 1000.0f;
constexpr double contactDamageFactor = 2000.0;
} // namespace

void fireShot() {
    const Ray ray = computePickRay(cameraView(), projectionMatrix);
    const glm::vec3 end = ray.origin + shotLength * ray.direction;
    const btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z);
    const btVector3 to(end.x, end.y, end.z);
    btCollisionWorld::ClosestRayResultCallback callback(from, to);
    dynamicsWorld->rayTest(from, to, callback);

    if (!callback.hasHit()) {
        enemyText = "none selected";
    } else if (callback.m_collisionObject->getCollisionShape()->getShapeType() == CYLINDER_SHAPE_PROXYTYPE) {
        const int number = int(reinterpret_cast<std::intptr_t>(callback.m_collisionObject->getUserPointer()));
        enemyText = formatInt(number);
        for (size_t i = 0; i < enemies.size(); ++i) {
            if (enemies[i]->number != number) continue;
            scene::Enemy* hit = enemies[i];
            hit->removeFromWorld(dynamicsWorld);
            enemies.erase(enemies.begin() + long(i));
            delete hit;
            --i; // the next enemy moved into slot i
        }
    }
    playGunfire();
}

bool enemyContactCallback(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                          const btCollisionObjectWrapper* second, int, int) {
    if (second->getCollisionShape()->getShapeType() != CYLINDER_SHAPE_PROXYTYPE) return false;
    if (double(contactCounter) > contactDamageFactor * deltaTime) {
        player->setHealth(player->health - 1);
        contactCounter = 0;
    } else {
        ++contactCounter;
    }
    return false;
}

bool isGameLost() {
    if (player->position.y < fallLimitY) return true;
    if (pointDistance(darkness->position, player->position) < darknessReach) return true;
    return player->health < 1;
}

bool isLevelWon() {
    return player->position.x > winLineX;
}

} // namespace brelt
