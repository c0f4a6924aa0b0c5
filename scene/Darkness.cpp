// The darkness: a drawn model with no body that glides straight at the player through walls.
#include "scene/Scene.h"
#include "state/State.h"

#include <glm/gtc/matrix_transform.hpp>

namespace brelt::scene {

Darkness::Darkness(const aiMesh* source, const glm::mat4& model, float x, float y, float z, float darknessSpeed)
    : SceneObject(model), position(x, y, z), target(0.0f), speed(darknessSpeed) {
    modelMatrix = glm::translate(modelMatrix, position);
    geometry.build(source);
}

Darkness::~Darkness() {
    geometry.release();
}

void Darkness::update(double) {}

void Darkness::move(double frameTime, glm::vec3 playerPosition, float darknessPace) {
    const float t = float(frameTime);
    target = playerPosition;
    const glm::vec3 d = target - position;
    const float length = pointDistance(target, position);
    // Standing exactly on the player there is no direction to go: stay put.
    if (!(length > 0.0f)) return;
    const float k = 1.0f / length;
    const float pace = speed * darknessPace;
    const glm::vec3 step(pace * (t * (k * d.x)), pace * (t * (k * d.y)), pace * (t * (k * d.z)));
    modelMatrix = glm::translate(modelMatrix, step);
    position += step;
}

} // namespace brelt::scene
