// Public face of rendering: the frame renderer with its render targets, shadow mapping,
// post-processing, camera matrices and the physics debug line drawer.
#pragma once

#include <GL/glew.h>
#include <LinearMath/btIDebugDraw.h>
#include <glm/glm.hpp>
#include <vector>

namespace brelt {

// Collects the physics world's collision shapes as coloured lines and draws them in one call,
// in the camera's perspective, for the debug view.
class GLDebugDrawer : public btIDebugDraw {
public:
    GLDebugDrawer() = default;
    ~GLDebugDrawer() override;
    GLDebugDrawer(const GLDebugDrawer&) = delete;
    GLDebugDrawer& operator=(const GLDebugDrawer&) = delete;

    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override;
    void drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar distance,
                          int lifeTime, const btVector3& color) override;
    void reportErrorWarning(const char* warningString) override;
    void draw3dText(const btVector3& location, const char* textString) override;
    void setDebugMode(int mode) override;
    int getDebugMode() const override;

    // Draws the lines collected since the last call with a line program (attributes 0: position,
    // 1: colour; uniform "viewProjection") and forgets them. Returns how many it drew.
    size_t drawCollected(GLuint lineProgram, const glm::mat4& viewProjection);

    int debugMode = 0;

private:
    std::vector<float> vertices; // x, y, z, r, g, b per line end
    GLuint vertexArray = 0, buffer = 0;
};

// ---- Render targets and the full-screen quad ----
// Says so on standard error when the bound framebuffer is incomplete; false then.
bool reportIncompleteFramebuffer();
void createShadowTarget();
// The scene target (colour and depth) and the image that one full-screen pass leaves the next.
void createSceneTarget();
GLuint createQuadBuffer();
// The aiming mark: a small cross at the screen centre, where every shot goes, drawn over the
// scene and under the bar. Its grey, light enough on any wall and on the dark.
constexpr float aimMarkColor = 0.85f;
GLuint createAimMark();
void drawAimMark();
void drawFullScreenQuad(GLuint buffer);
// Frees the render targets (shadow, scene, and the image between two full-screen passes) and the
// quad buffers.
void releaseRenderTargets();

// ---- The window ----
// A window of another size than 1024 x 768 (full screen on a larger monitor) gets each frame drawn
// into a 1024 x 768 target; presentFrame shows it scaled to fit, centred, with black bars.
void createFrameTarget(int windowWidth, int windowHeight);
void presentFrame(int windowWidth, int windowHeight);
void releaseFrameTarget();
// Where the 1024 x 768 image lies in a window of that size: x, y, width, height.
glm::ivec4 fittedImage(int windowWidth, int windowHeight);

// ---- The frame ----
void renderFrame();
void shadowPass();
void scenePass();
// The full-screen passes: each reads `source` and draws into the bound framebuffer.
void motionBlurPass(GLuint source);
void celShadingPass(GLuint source);
void plainCopyPass(GLuint source);
// With the debug display on: the physics world's collision shapes drawn as lines into the scene
// target, depth-tested against the scene. Returns the number of lines.
size_t physicsDebugView();

} // namespace brelt
