// Public face of rendering: the frame renderer with its render targets, shadow mapping,
// post-processing, camera matrices and the physics debug line drawer.
#pragma once

#include <GL/glew.h>
#include <LinearMath/btIDebugDraw.h>
#include <glm/glm.hpp>

namespace brelt {

// Draws the physics world's collision shapes as coloured immediate-mode lines.
class GLDebugDrawer : public btIDebugDraw {
public:
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override;
    void drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar distance,
                          int lifeTime, const btVector3& color) override;
    void reportErrorWarning(const char* warningString) override;
    void draw3dText(const btVector3& location, const char* textString) override;
    void setDebugMode(int mode) override;
    int getDebugMode() const override;

    int debugMode = 0;
};

// ---- Camera matrices ----
glm::mat4 cameraView();
glm::mat4 normalMatrixOf(const glm::mat4& model);
glm::mat4 lightViewProjection();
extern const glm::mat4 biasMatrix;

// ---- Render targets and the full-screen quad ----
void createShadowTarget();
void createSceneTarget();
GLuint createQuadBuffer();
void drawFullScreenQuad(GLuint buffer);
// Frees the two render targets and the quad buffers.
void releaseRenderTargets();

// ---- The frame ----
void renderFrame();
void shadowPass();
void scenePass();
void motionBlurPass();
void celShadingPass();
void plainCopyPass();

} // namespace brelt
