// The camera: its view from the player's eye, the pick ray through the screen centre, and the
// flashlight's projection for the shadow map.
#include "scene/Scene.h"
#include "state/State.h"

#include <glm/gtc/matrix_transform.hpp>

namespace brelt {

const glm::mat4 biasMatrix(0.5f, 0.0f, 0.0f, 0.0f, //
                           0.0f, 0.5f, 0.0f, 0.0f, //
                           0.0f, 0.0f, 0.5f, 0.0f, //
                           0.5f, 0.5f, 0.5f, 1.0f);

glm::mat4 cameraView() {
    return glm::lookAt(level.player->position, level.player->position + level.player->viewDirection, level.player->upVector);
}

glm::mat4 normalMatrixOf(const glm::mat4& model) {
    return glm::transpose(glm::inverse(model));
}

glm::mat4 lightViewProjection() {
    const glm::mat4 lightProjection =
        glm::perspective(glm::radians(graphics.shadowFovy), graphics.shadowAspect, graphics.nearPlaneDistance, graphics.farPlaneDistance);
    const glm::vec3 eye(graphics.flashlight->position[0], graphics.flashlight->position[1], graphics.flashlight->position[2]);
    const glm::vec3 direction(graphics.flashlight->target[0], graphics.flashlight->target[1], graphics.flashlight->target[2]);
    return lightProjection * glm::lookAt(eye, eye + direction, glm::vec3(0.0f, 1.0f, 0.0f));
}

Ray computePickRay(const glm::mat4& view, const glm::mat4& projection) {
    const glm::mat4 inverseProjection = glm::inverse(projection);
    const glm::mat4 inverseView = glm::inverse(view);
    auto unproject = [&](const glm::vec4& ndc) {
        glm::vec4 camera = inverseProjection * ndc;
        camera /= camera.w;
        glm::vec4 world = inverseView * camera;
        world /= world.w;
        return glm::vec3(world);
    };
    const glm::vec3 nearPoint = unproject(glm::vec4(0.0f, 0.0f, -1.0f, 1.0f));
    const glm::vec3 midPoint = unproject(glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    Ray ray;
    ray.origin = nearPoint;
    ray.direction = glm::normalize(glm::normalize(midPoint - nearPoint));
    return ray;
}

} // namespace brelt
