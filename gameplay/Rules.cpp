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

bool isEnemyBody(const btCollisionObject* object) {
    return (object->getCollisionFlags() & btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK) &&
           object->getCollisionShape()->getShapeType() == CYLINDER_SHAPE_PROXYTYPE;
}

// Distance along a unit ray to where it enters a sphere, or -1 when it misses it.
float rayEntersSphere(const Ray& ray, glm::vec3 centre, float radius) {
    const glm::vec3 toCentre = centre - ray.origin;
    const float along = glm::dot(toCentre, ray.direction);
    const float apart2 = glm::dot(toCentre, toCentre) - along * along;
    if (apart2 > radius * radius) return -1.0f;
    const float entry = along - std::sqrt(radius * radius - apart2);
    return entry >= 0.0f ? entry : (along >= 0.0f ? 0.0f : -1.0f);
}

// The enemy whose body the player's capsule touches in this pair, in this order, or null.
scene::Enemy* enemyAgainstPlayer(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b) {
    if (a->getCollisionObject() != level.player->ghostObject() || !isEnemyBody(b->getCollisionObject())) return nullptr;
    for (scene::Enemy* enemy : level.enemies)
        if (enemy->body() == b->getCollisionObject()) return enemy;
    return nullptr;
}

// The unit direction on the floor from the player to a point, or the player's view when the point
// stands right on the player.
glm::vec3 awayFromPlayer(glm::vec3 point) {
    glm::vec3 away(point.x - level.player->position.x, 0.0f, point.z - level.player->position.z);
    if (!(glm::length(away) > 1e-4f)) away = glm::vec3(level.player->viewDirection.x, 0.0f, level.player->viewDirection.z);
    if (!(glm::length(away) > 1e-4f)) away = glm::vec3(0.0f, 0.0f, 1.0f);
    return glm::normalize(away);
}
} // namespace

void fireShot() {
    // Through the screen's centre, which no field of view moves: the default's projection serves.
    const Ray ray = computePickRay(cameraView(), buildProjectionMatrix(defaultFieldOfView));
    const glm::vec3 end = ray.origin + shotLength * ray.direction;
    const btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z);
    const btVector3 to(end.x, end.y, end.z);
    btCollisionWorld::ClosestRayResultCallback callback(from, to);
    physics.dynamicsWorld->rayTest(from, to, callback);
    feedback.gunKickSeconds = gunKickSeconds;
    feedback.muzzleFlashSeconds = muzzleFlashSeconds;

    // What the world's ray met first, then any enemy head nearer than that.
    float nearest = callback.hasHit() ? callback.m_closestHitFraction * shotLength : shotLength;
    int number = -1;
    if (callback.hasHit() && isEnemyBody(callback.m_collisionObject))
        number = int(reinterpret_cast<std::intptr_t>(callback.m_collisionObject->getUserPointer()));
    for (const scene::Enemy* enemy : level.enemies) {
        const float entry = rayEntersSphere(ray, glm::vec3(enemy->sphereMesh->modelMatrix[3]), headRadius);
        if (entry >= 0.0f && entry < nearest) {
            nearest = entry;
            number = enemy->number;
        }
    }

    if (!callback.hasHit() && number < 0) {
        tuningBar.enemyText = "none selected";
    } else if (number >= 0) {
        tuningBar.enemyText = formatInt(number);
        for (size_t i = 0; i < level.enemies.size(); ++i) {
            if (level.enemies[i]->number != number) continue;
            // Out of the world at once; it falls and fades where it stood, then goes.
            scene::Enemy* hit = level.enemies[i];
            feedback.heard.fellAt = hit->centre();
            hit->detach(physics.dynamicsWorld);
            level.enemies.erase(level.enemies.begin() + long(i));
            hit->startFalling(ray.origin);
            level.fallingEnemies.push_back(hit);
            --i; // the next enemy moved into slot i
        }
        feedback.hitSeconds = hitMarkSeconds;
        feedback.heard.enemyFell = true;
    } else if (callback.m_collisionObject->isStaticObject()) {
        // A wall, the floor or a crate: a spark where the shot struck.
        const btVector3 at = callback.m_hitPointWorld;
        feedback.sparkAt = glm::vec3(at.x(), at.y(), at.z());
        feedback.sparkSeconds = sparkSeconds;
        feedback.heard.strike = true;
    }
}

void settleFeedback(double frameTime) {
    const float seconds = float(frameTime);
    for (float* left : {&feedback.hitSeconds, &feedback.sparkSeconds, &feedback.hurtSeconds, &feedback.gunKickSeconds,
                        &feedback.muzzleFlashSeconds})
        *left = std::max(0.0f, *left - seconds);
    feedback.healthLost = std::max(0.0f, feedback.healthLost - healthLostDrainRate * seconds);
    for (size_t i = 0; i < level.fallingEnemies.size();) {
        if (level.fallingEnemies[i]->fall(frameTime)) {
            ++i;
            continue;
        }
        delete level.fallingEnemies[i];
        level.fallingEnemies.erase(level.fallingEnemies.begin() + long(i));
    }
}

// Only the player's capsule against an enemy's body counts, in either order (the physics library
// orders a pair by creation); enemies against walls, floor, each other or the free sphere do not.
bool enemyContactCallback(btManifoldPoint&, const btCollisionObjectWrapper* first, int, int,
                          const btCollisionObjectWrapper* second, int, int) {
    if (!level.player || !level.player->ghostObject()) return false;
    scene::Enemy* enemy = enemyAgainstPlayer(first, second);
    if (!enemy) enemy = enemyAgainstPlayer(second, first);
    if (enemy) enemy->touching = true;
    return false;
}

void touchCostsPoint(scene::Enemy& enemy) {
    const glm::vec3 at = enemy.centre();
    const glm::vec3 away = awayFromPlayer(at);
    const float cost = difficultyScale(game.difficulty).touchCost;
    level.player->setHealth(level.player->health - 1);
    feedback.hurtSeconds = hurtFlashSeconds;
    feedback.hurtFrom = at;
    feedback.healthLost += 1.0f;
    feedback.heard.hurt = true;
    enemy.knockBack(away, enemyStaggerSeconds / cost);
    physics.pushVelocity = -away * (playerPushDistance / playerPushSeconds);
    physics.pushSeconds = playerPushSeconds;
}

void drainHealth(double frameTime) {
    // Each creature on its own: pressed long enough it costs a point and is knocked back, so that
    // several together cost more, but none more than its own share. A harder game makes a touch
    // cost sooner and stagger the creature less.
    const double press = double(touchPressSeconds) / double(difficultyScale(game.difficulty).touchCost);
    for (scene::Enemy* enemy : level.enemies) {
        if (enemy->touching && !enemy->staggering() && frameTime > 0.0) {
            enemy->pressSeconds += std::min(frameTime, longestTouchPerFrame);
            if (enemy->pressSeconds >= press) touchCostsPoint(*enemy);
        }
        enemy->touching = false;
    }
}

LossCause lossCauseNow() {
    if (level.player->position.y < fallLimitY) return LossCause::Fall;
    if (pointDistance(level.darkness->position, level.player->position) < darknessReach) return LossCause::Darkness;
    if (level.player->health < 1) return LossCause::Enemies;
    return LossCause::None;
}

bool isGameLost() {
    return lossCauseNow() != LossCause::None;
}

bool isLevelWon() {
    return level.player->position.x > winLineX;
}

void decidePhase() {
    if (game.phase == GamePhase::Lost) return;
    const LossCause cause = showDebugInfo ? LossCause::None : lossCauseNow();
    if (cause != LossCause::None) {
        game.phase = GamePhase::Lost;
        game.lossCause = cause;
    } else if (game.phase != GamePhase::Paused) {
        game.phase = isLevelWon() ? GamePhase::Won : GamePhase::Playing;
    }
}

} // namespace brelt
