// The per-frame world update: player, flashlight, bar texts, enemies, world step, contact damage.
#include "gameplay/Gameplay.h"
#include "state/State.h"
#include "content/Content.h"
#include "scene/Scene.h"

namespace brelt {

void placeFlashlight() {
    const glm::vec3 p = player->position, d = player->viewDirection, u = player->upVector;
    const glm::vec3 r(d.y * u.z - d.z * u.y, d.z * u.x - d.x * u.z, d.x * u.y - d.y * u.x);
    graphics.flashlight->position[0] = p.x + flashlightRight * r.x;
    graphics.flashlight->position[1] = float(double(p.y) - double(flashlightBelow));
    graphics.flashlight->position[2] = p.z + flashlightRight * r.z;
    graphics.flashlight->target[0] = d.x;
    graphics.flashlight->target[1] = d.y;
    graphics.flashlight->target[2] = d.z;
    glUniform1fv(glGetUniformLocation(graphics.meshShader->program, "lightPosition"), 3, graphics.flashlight->position);
    glUniform1fv(glGetUniformLocation(graphics.meshShader->program, "lightTarget"), 3, graphics.flashlight->target);
}

void updateWorld() {
    glUseProgram(graphics.meshShader->program);
    player->update(deltaTime);
    placeFlashlight();

    tuningBar.healthText = formatInt(player->health);
    tuningBar.fpsText = formatReal(1.0 / deltaTime);
    tuningBar.frameTimeText = formatReal(deltaTime);
    tuningBar.xText = formatReal(player->position.x);
    tuningBar.yText = formatReal(player->position.y);
    tuningBar.zText = formatReal(player->position.z);

    for (auto* mesh : wallMeshes) mesh->update(deltaTime);
    for (auto* mesh : floorMeshes) mesh->update(deltaTime);
    for (auto* mesh : crateMeshes) mesh->update(deltaTime);
    for (auto* enemy : enemies) enemy->move(deltaTime, player->position);
    finishMesh->update(deltaTime);

    stepPhysics(deltaTime);
    scene::keepPlayerOutOfWalls();
    scene::keepEnemiesOutOfWalls();
    drainHealth(deltaTime);
}

} // namespace brelt
