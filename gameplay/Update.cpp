// The per-frame world update: player, flashlight, bar texts, enemies, world step, contact damage.
#include "gameplay/Gameplay.h"
#include "state/State.h"
#include "scene/Scene.h"

#include <btBulletDynamicsCommon.h>

namespace brelt {

LampPlace lamp;

namespace {
// Distance along the view to the nearest surface (wall, floor, crate, enemy), or -1 when there is
// none within the lamp's reach. The player's own capsule is not a surface.
float surfaceAhead(glm::vec3 eye, glm::vec3 view) {
    const glm::vec3 end = eye + farPlane * view;
    const btVector3 from(eye.x, eye.y, eye.z), to(end.x, end.y, end.z);
    btCollisionWorld::ClosestRayResultCallback ray(from, to);
    ray.m_collisionFilterGroup = btBroadphaseProxy::DefaultFilter;
    ray.m_collisionFilterMask = btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter;
    physics.dynamicsWorld->rayTest(from, to, ray);
    return ray.hasHit() ? ray.m_closestHitFraction * farPlane : -1.0f;
}
} // namespace

glm::vec3 flashlightDirection(glm::vec3 eye, glm::vec3 view, glm::vec3 lamp, float surfaceDistance) {
    // The lamp hangs beside and below the eye: aimed along the view, its spot would fall off to the
    // side of a surface close by. Aimed at the surface under the aiming mark, the spot lies around
    // the mark. Far away the two differ by less than the cone's core, and the lamp shines along the
    // view, as it always has; in between the aim turns over smoothly.
    if (!(surfaceDistance > 0.0f) || surfaceDistance >= flashlightAimFar) return view;
    const float weight =
        1.0f - glm::smoothstep(flashlightAimNear, flashlightAimFar, surfaceDistance);
    return glm::normalize(view + weight * (eye - lamp) / surfaceDistance);
}

void placeFlashlight() {
    const glm::vec3 p = level.player->position, d = level.player->viewDirection, u = level.player->upVector;
    const glm::vec3 r(d.y * u.z - d.z * u.y, d.z * u.x - d.x * u.z, d.x * u.y - d.y * u.x);
    lamp.position = glm::vec3(p.x + flashlightRight * r.x, float(double(p.y) - double(flashlightBelow)),
                              p.z + flashlightRight * r.z);
    const float ahead = physics.dynamicsWorld ? surfaceAhead(p, d) : -1.0f;
    lamp.direction = flashlightDirection(p, d, lamp.position, ahead);
}

void updateWorld() {
    level.player->update(deltaTime);
    placeFlashlight();

    tuningBar.healthText = formatInt(level.player->health);
    if (deltaTime > 0.0) tuningBar.fpsText = formatReal(1.0 / deltaTime);
    tuningBar.frameTimeText = formatReal(deltaTime);
    tuningBar.xText = formatReal(level.player->position.x);
    tuningBar.yText = formatReal(level.player->position.y);
    tuningBar.zText = formatReal(level.player->position.z);

    for (auto* mesh : level.wallMeshes) mesh->update(deltaTime);
    for (auto* mesh : level.floorMeshes) mesh->update(deltaTime);
    for (auto* mesh : level.crateMeshes) mesh->update(deltaTime);
    for (auto* enemy : level.enemies) enemy->move(deltaTime, level.player->position);
    level.finishMesh->update(deltaTime);

    stepPhysics(deltaTime);
    scene::keepPlayerOutOfWalls();
    scene::keepEnemiesOutOfWalls();
    settleFeedback(deltaTime);
    drainHealth(deltaTime);
    noteSeenCells();
}

} // namespace brelt
