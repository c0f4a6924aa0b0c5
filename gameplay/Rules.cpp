// The rules: shooting enemies, contact damage, losing and winning.
#include "gameplay/Gameplay.h"
#include "state/State.h"
#include "scene/Scene.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace brelt {

namespace {
constexpr float shotLength = 1000.0f;
// The enemy's head (its floating sphere model) is drawn this big about the sphere mesh's centre;
// a shot at it hits the enemy like one at the body.
constexpr float headRadius = 0.6f;
// Touch time per frame is capped at the world's longest step (10 sub-steps of 1/60 s), so that a
// frame of several seconds does not press a creature's touch home at once.
constexpr double longestTouchPerFrame = 10.0 / 60.0;

// Distance along a unit ray to where it enters a sphere, or -1 when it misses it.
float rayEntersSphere(const Ray& ray, glm::vec3 centre, float radius) {
    const glm::vec3 toCentre = centre - ray.origin;
    const float along = glm::dot(toCentre, ray.direction);
    const float apart2 = glm::dot(toCentre, toCentre) - along * along;
    if (apart2 > radius * radius) return -1.0f;
    const float entry = along - std::sqrt(radius * radius - apart2);
    return entry >= 0.0f ? entry : (along >= 0.0f ? 0.0f : -1.0f);
}

// The enemy whose body the player's capsule touches in this pair, in this order, or null. The
// capsule is the only ghost object, and the level loader hangs its World on it.
scene::Enemy* enemyAgainstPlayer(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b) {
    const btCollisionObject* capsule = a->getCollisionObject();
    if (capsule->getInternalType() != btCollisionObject::CO_GHOST_OBJECT || !scene::isEnemyBody(b->getCollisionObject()))
        return nullptr;
    const World* world = static_cast<const World*>(capsule->getUserPointer());
    if (!world || !world->level.player || capsule != world->level.player->ghostObject()) return nullptr;
    for (scene::Enemy* enemy : world->level.enemies)
        if (enemy->body() == b->getCollisionObject()) return enemy;
    return nullptr;
}

// The unit direction on the floor from the player to a point, or the player's view when the point
// stands right on the player.
glm::vec3 awayFromPlayer(const World& world, glm::vec3 point) {
    glm::vec3 away(point.x - world.level.player->position.x, 0.0f, point.z - world.level.player->position.z);
    if (!(glm::length(away) > 1e-4f)) away = glm::vec3(world.level.player->viewDirection.x, 0.0f, world.level.player->viewDirection.z);
    if (!(glm::length(away) > 1e-4f)) away = glm::vec3(0.0f, 0.0f, 1.0f);
    return glm::normalize(away);
}
// The push of a touch keeps to the corridor the player stands in. Between walls (one of them
// nearer than half a cell plus a little) it goes along the open way (more room than that) most
// nearly away from the creature, never into a side wall or a corner; with none leading away from
// it, there is no push. In the open the push goes straight away from the creature.
constexpr float pushBetweenWalls = 4.5f, pushRoomLooked = 8.0f;
glm::vec3 pushWay(const World& world, glm::vec3 fromCreature) {
    const glm::vec3 eye = world.level.player->position;
    const glm::vec3 ways[] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    float room[4];
    bool betweenWalls = false;
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 end = eye + ways[i] * pushRoomLooked;
        room[i] = pushRoomLooked * scene::fixedRayFraction(world.level, btVector3(eye.x, eye.y, eye.z),
                                                            btVector3(end.x, end.y, end.z));
        betweenWalls = betweenWalls || room[i] < pushBetweenWalls;
    }
    if (!betweenWalls) return fromCreature;
    int best = -1;
    for (int i = 0; i < 4; ++i) {
        if (room[i] < pushBetweenWalls) continue;
        const float along = glm::dot(ways[i], fromCreature);
        if (along < -1e-3f) continue;
        if (best < 0 || along > glm::dot(ways[best], fromCreature) + 1e-3f ||
            (std::fabs(along - glm::dot(ways[best], fromCreature)) <= 1e-3f && room[i] > room[best]))
            best = i;
    }
    return best < 0 ? glm::vec3(0.0f) : ways[best];
}
} // namespace

void fireShot(World& world) {
    // Through the screen's centre, which no field of view moves: the default's projection serves.
    const Ray ray = computePickRay(cameraView(*world.level.player), buildProjectionMatrix(defaultFieldOfView));
    const glm::vec3 end = ray.origin + shotLength * ray.direction;
    const btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z);
    const btVector3 to(end.x, end.y, end.z);
    btCollisionWorld::ClosestRayResultCallback callback(from, to);
    world.physics.dynamicsWorld->rayTest(from, to, callback);
    world.feedback.gunKickSeconds = gunKickSeconds;
    world.feedback.muzzleFlashSeconds = muzzleFlashSeconds;

    // What the world's ray met first, then any enemy head nearer than that.
    float nearest = callback.hasHit() ? callback.m_closestHitFraction * shotLength : shotLength;
    int number = -1;
    if (callback.hasHit() && scene::isEnemyBody(callback.m_collisionObject))
        number = int(reinterpret_cast<std::intptr_t>(callback.m_collisionObject->getUserPointer()));
    for (const scene::Enemy* enemy : world.level.enemies) {
        const float entry = rayEntersSphere(ray, glm::vec3(enemy->sphereMesh->modelMatrix[3]), headRadius);
        if (entry >= 0.0f && entry < nearest) {
            nearest = entry;
            number = enemy->number;
        }
    }

    if (!callback.hasHit() && number < 0) {
        world.shotEnemy = World::noEnemyHit;
    } else if (number >= 0) {
        world.shotEnemy = number;
        for (size_t i = 0; i < world.level.enemies.size(); ++i) {
            if (world.level.enemies[i]->number != number) continue;
            // Out of the world at once; it falls and fades where it stood, then goes.
            scene::Enemy* hit = world.level.enemies[i];
            world.feedback.heard.fellAt = hit->centre();
            hit->detach(world.physics.dynamicsWorld);
            world.level.enemies.erase(world.level.enemies.begin() + long(i));
            hit->startFalling(ray.origin);
            world.level.fallingEnemies.push_back(hit);
            --i; // the next enemy moved into slot i
        }
        world.feedback.hitSeconds = hitMarkSeconds;
        world.feedback.heard.enemyFell = true;
    } else if (callback.m_collisionObject->isStaticObject()) {
        // A wall, the floor or a crate: a spark where the shot struck.
        const btVector3 at = callback.m_hitPointWorld;
        world.feedback.sparkAt = glm::vec3(at.x(), at.y(), at.z());
        world.feedback.sparkSeconds = sparkSeconds;
        world.feedback.heard.strike = true;
    }
}

void settleFeedback(World& world, double frameTime) {
    const float seconds = float(frameTime);
    for (float* left : {&world.feedback.hitSeconds, &world.feedback.sparkSeconds, &world.feedback.hurtSeconds, &world.feedback.gunKickSeconds,
                        &world.feedback.muzzleFlashSeconds})
        *left = std::max(0.0f, *left - seconds);
    world.feedback.healthLost = std::max(0.0f, world.feedback.healthLost - healthLostDrainRate * seconds);
    for (size_t i = 0; i < world.level.fallingEnemies.size();) {
        if (world.level.fallingEnemies[i]->fall(frameTime)) {
            ++i;
            continue;
        }
        delete world.level.fallingEnemies[i];
        world.level.fallingEnemies.erase(world.level.fallingEnemies.begin() + long(i));
    }
}

// Only the player's capsule against an enemy's body counts, in either order (the physics library
// orders a pair by creation); enemies against walls, floor, each other or the free sphere do not.
bool enemyContactCallback(btManifoldPoint&, const btCollisionObjectWrapper* first, int, int,
                          const btCollisionObjectWrapper* second, int, int) {
    scene::Enemy* enemy = enemyAgainstPlayer(first, second);
    if (!enemy) enemy = enemyAgainstPlayer(second, first);
    if (enemy) enemy->touching = true;
    return false;
}

void touchCostsPoint(World& world, scene::Enemy& enemy) {
    const glm::vec3 at = enemy.centre();
    const glm::vec3 away = awayFromPlayer(world, at);
    const float cost = difficultyScale(world.game.difficulty).touchCost;
    world.level.player->setHealth(world.level.player->health - 1);
    world.feedback.hurtSeconds = hurtFlashSeconds;
    world.feedback.hurtFrom = at;
    world.feedback.healthLost += 1.0f;
    world.feedback.heard.hurt = true;
    enemy.knockBack(away, enemyStaggerSeconds / cost);
    world.physics.pushVelocity = pushWay(world, -away) * (playerPushDistance / playerPushSeconds);
    world.physics.pushSeconds = playerPushSeconds;
}

void drainHealth(World& world, double frameTime) {
    // Each creature on its own: pressed long enough it costs a point and is knocked back, so that
    // several together cost more, but none more than its own share. A harder game makes a touch
    // cost sooner and stagger the creature less.
    const double press = double(touchPressSeconds) / double(difficultyScale(world.game.difficulty).touchCost);
    for (scene::Enemy* enemy : world.level.enemies) {
        if (enemy->touching && !enemy->staggering() && frameTime > 0.0) {
            enemy->pressSeconds += std::min(frameTime, longestTouchPerFrame);
            if (enemy->pressSeconds >= press) touchCostsPoint(world, *enemy);
        }
        enemy->touching = false;
    }
}

LossCause lossCauseNow(const World& world) {
    if (world.level.player->position.y < fallLimitY) return LossCause::Fall;
    if (pointDistance(world.level.darkness->position, world.level.player->position) < darknessReach) return LossCause::Darkness;
    if (world.level.player->health < 1) return LossCause::Enemies;
    return LossCause::None;
}

bool isGameLost(const World& world) {
    return lossCauseNow(world) != LossCause::None;
}

bool isLevelWon(const World& world) {
    return world.level.player->position.x > winLineX;
}

void decidePhase(World& world) {
    // An end stays ended, a win as a loss: nothing the player does on the end picture (walking
    // back over the line included) sets the game playing again.
    if (world.game.over()) return;
    const LossCause cause = world.rules.showDebugInfo ? LossCause::None : lossCauseNow(world);
    if (cause != LossCause::None) {
        world.game.phase = GamePhase::Lost;
        world.game.lossCause = cause;
    } else if (world.game.phase != GamePhase::Paused) {
        world.game.phase = isLevelWon(world) ? GamePhase::Won : GamePhase::Playing;
    }
}

} // namespace brelt
