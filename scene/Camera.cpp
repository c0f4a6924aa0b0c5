// The camera: its view from the player's eye and the pick ray through the screen centre.
#include "scene/Scene.h"
#include "state/State.h"

#include <glm/gtc/matrix_transform.hpp>

namespace brelt {

// Builds the view matrix from the player's eye, and turns a view and projection back into a
// world-space ray through the screen centre.
glm::mat4 cameraView(const scene::Player& player) {
    return glm::lookAt(player.position, player.position + player.viewDirection, player.upVector);
}

// The inverse transpose keeps normals perpendicular to surfaces under uneven scaling.
glm::mat4 normalMatrixOf(const glm::mat4& model) {
    return glm::transpose(glm::inverse(model));
}

Ray computePickRay(const glm::mat4& view, const glm::mat4& projection) {
    const glm::mat4 inverseProjection = glm::inverse(projection);
    const glm::mat4 inverseView = glm::inverse(view);
    auto unproject = [&](const glm::vec4& ndc) {
        glm::vec4 camera = inverseProjection * ndc;
        // Undoing a perspective projection leaves w different from 1; dividing restores a real
        // point.
        camera /= camera.w;
        glm::vec4 world = inverseView * camera;
        world /= world.w;
        return glm::vec3(world);
    };
    const glm::vec3 nearPoint = unproject(glm::vec4(0.0f, 0.0f, -1.0f, 1.0f));
    // Depth 0 lies beyond the near plane's -1, so the ray points forward.
    const glm::vec3 midPoint = unproject(glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    Ray ray;
    ray.origin = nearPoint;
    ray.direction = glm::normalize(glm::normalize(midPoint - nearPoint));
    return ray;
}

} // namespace brelt
