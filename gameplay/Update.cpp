// The per-frame update: player, flashlight, bar texts, enemies, world step, sound, darkness.
#include "gameplay/Gameplay.h"
#include "app/App.h"
#include "audio/Audio.h"
#include "content/Content.h"
#include "scene/Scene.h"

namespace brelt {

void placeFlashlight() {
    const glm::vec3 p = player->position, d = player->viewDirection, u = player->upVector;
    const glm::vec3 r(d.y * u.z - d.z * u.y, d.z * u.x - d.x * u.z, d.x * u.y - d.y * u.x);
    const float side = 0.8f;
    flashlight->position[0] = p.x + side * r.x;
    flashlight->position[1] = float(double(p.y) - 0.5);
    flashlight->position[2] = p.z + side * r.z;
    flashlight->target[0] = d.x;
    flashlight->target[1] = d.y;
    flashlight->target[2] = d.z;
    glUniform1fv(glGetUniformLocation(meshShader->program, "lightPosition"), 3, flashlight->position);
    glUniform1fv(glGetUniformLocation(meshShader->program, "lightTarget"), 3, flashlight->target);
}

void updateScene() {
    glUseProgram(meshShader->program);
    player->update(deltaTime);
    placeFlashlight();

    healthText = formatInt(player->health);
    fpsText = formatReal(1.0 / deltaTime);
    frameTimeText = formatReal(deltaTime);
    xText = formatReal(player->position.x);
    yText = formatReal(player->position.y);
    zText = formatReal(player->position.z);

    for (auto* mesh : wallMeshes) mesh->update(deltaTime);
    for (auto* mesh : floorMeshes) mesh->update(deltaTime);
    for (auto* mesh : crateMeshes) mesh->update(deltaTime);
    for (auto* enemy : enemies) enemy->move(deltaTime, player->position);
    finishMesh->update(deltaTime);

    stepPhysics(deltaTime);
    scene::keepPlayerOutOfWalls();
    scene::keepEnemiesOutOfWalls();
    drainHealth(deltaTime);

    updateSoundVolumes();
    darkness->move(deltaTime, player->position);
    updateSoundSystem();
}

} // namespace brelt
