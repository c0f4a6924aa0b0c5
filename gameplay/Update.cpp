// The per-frame world update: player, flashlight, enemies, world step, contact damage.
#include "gameplay/Gameplay.h"
#include "state/State.h"
#include "scene/Scene.h"

#include <btBulletDynamicsCommon.h>

namespace brelt {

namespace {
// Distance along the view to the nearest surface (wall, floor, crate, enemy), or -1 when there is
// none within the lamp's reach. The player's own capsule is not a surface.
float surfaceAhead(const World& world, glm::vec3 eye, glm::vec3 view) {
    const glm::vec3 end = eye + farPlane * view;
    const btVector3 from(eye.x, eye.y, eye.z), to(end.x, end.y, end.z);
    btCollisionWorld::ClosestRayResultCallback ray(from, to);
    ray.m_collisionFilterGroup = btBroadphaseProxy::DefaultFilter;
    ray.m_collisionFilterMask = btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter;
    world.physics.dynamicsWorld->rayTest(from, to, ray);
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

void placeFlashlight(World& world) {
    const glm::vec3 p = world.level.player->position, d = world.level.player->viewDirection, u = world.level.player->upVector;
    const glm::vec3 r(d.y * u.z - d.z * u.y, d.z * u.x - d.x * u.z, d.x * u.y - d.y * u.x);
    world.lamp.position = glm::vec3(p.x + flashlightRight * r.x, float(double(p.y) - double(flashlightBelow)),
                              p.z + flashlightRight * r.z);
    const float ahead = world.physics.dynamicsWorld ? surfaceAhead(world, p, d) : -1.0f;
    world.lamp.direction = flashlightDirection(p, d, world.lamp.position, ahead);
}

void updateWorld(World& world) {
    LevelRecord& level = world.level;
    const double seconds = world.deltaTime;
    level.player->update(seconds);
    placeFlashlight(world);

    for (auto* mesh : level.wallMeshes) mesh->update(seconds);
    for (auto* mesh : level.floorMeshes) mesh->update(seconds);
    for (auto* mesh : level.crateMeshes) mesh->update(seconds);
    for (auto* enemy : level.enemies) enemy->move(seconds, level.player->position);
    level.finishMesh->update(seconds);

    stepPhysics(world, seconds);
    scene::keepPlayerOutOfWalls(level, *level.player);
    scene::keepEnemiesOutOfWalls(level);
    settleFeedback(world, seconds);
    drainHealth(world, seconds);
    noteSeenCells(world);
}

} // namespace brelt
