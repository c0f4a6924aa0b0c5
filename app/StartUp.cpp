// Start-up and tear-down: everything the frame loop needs, built in one fixed order and
// released in an order that empties the physics world before it goes.
#include "app/App.h"
#include "audio/Audio.h"
#include "content/Content.h"
#include "gameplay/Gameplay.h"
#include "render/Render.h"
#include "scene/Scene.h"
#include "ui/Ui.h"

#include <GLFW/glfw3.h>
#include <glm/gtc/type_ptr.hpp>

namespace brelt {

namespace {
GLDebugDrawer* installedDrawer = nullptr;

void sendFlashlight() {
    const GLuint p = graphics.meshShader->program;
    glUniform1fv(glGetUniformLocation(p, "lightPosition"), 3, graphics.flashlight->position);
    glUniform1fv(glGetUniformLocation(p, "lightTarget"), 3, graphics.flashlight->target);
    glUniform1fv(glGetUniformLocation(p, "lightColor"), 3, graphics.flashlight->color);
    glUniform1f(glGetUniformLocation(p, "lightPower"), graphics.flashlight->power);
    glUniform1f(glGetUniformLocation(p, "lightExponent"), graphics.flashlight->exponent);
    glUniform1f(glGetUniformLocation(p, "lightInnerAngle"), graphics.flashlight->innerAngle);
    glUniform1f(glGetUniformLocation(p, "lightOuterAngle"), graphics.flashlight->outerAngle);
}

} // namespace

void startUp(GLDebugDrawer* debugDrawer) {
    installedDrawer = debugDrawer;
    setFatalCleanup(tearDown);
    setUpTuningBar();

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    // The cursor is hidden but stays in normal mode: mouse look re-centres it every frame.
    if (GLFWwindow* window = glfwGetCurrentContext()) glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glViewport(0, 0, screenWidth, screenHeight);

    createPhysicsWorld(debugDrawer);

    graphics.meshShader = new ShaderProgram("Brelt/Shader/meshShader.vert", "Brelt/Shader/meshShader.frag");
    glUseProgram(graphics.meshShader->program);
    glUniformMatrix4fv(glGetUniformLocation(graphics.meshShader->program, "projectionMatrix"), 1, GL_FALSE,
                       glm::value_ptr(graphics.projectionMatrix));
    const float specular[3] = {0.1f, 0.1f, 0.1f};
    glUniform3fv(glGetUniformLocation(graphics.meshShader->program, "specularColor"), 1, specular);
    glUniform1f(glGetUniformLocation(graphics.meshShader->program, "shininess"), 5.0f);

    for (const TextureFile& file : textureFiles) textures.*file.slot = new Texture(file.path);

    currentLevel = 1;
    loadLevel(levelFile.empty() ? levelPath(currentLevel) : levelFile);

    graphics.flashlight = new SpotLight{{level.player->position.x, level.player->position.y, level.player->position.z},
                               {level.player->viewDirection.x, level.player->viewDirection.y, level.player->viewDirection.z},
                               {1.0f, 1.0f, 1.0f},
                               flashlightPower,
                               flashlightExponent,
                               flashlightInnerCosine,
                               flashlightOuterCosine};
    glUseProgram(graphics.meshShader->program);
    sendFlashlight();

    graphics.depthShader = new ShaderProgram("Brelt/Shader/depthShader.vert", "Brelt/Shader/depthShader.frag");
    graphics.simpleShader = new ShaderProgram("Brelt/Shader/simpleShader.vert", "Brelt/Shader/simpleShader.frag");
    glUseProgram(graphics.depthShader->program);
    createShadowTarget();
    graphics.quadBuffer = createQuadBuffer();
    graphics.blurShader = new ShaderProgram("Brelt/Shader/blurShader.vert", "Brelt/Shader/blurShader.frag");
    glUseProgram(graphics.blurShader->program);
    graphics.previousViewProjectionMatrix = glm::mat4(1.0f);
    createSceneTarget();
    graphics.quadBuffer2 = createQuadBuffer();
    graphics.aimMarkBuffer = createAimMark();
    glBindFramebuffer(GL_FRAMEBUFFER, graphics.sceneFramebuffer);
    graphics.celShader = new ShaderProgram("Brelt/Shader/celShader.vert", "Brelt/Shader/celShader.frag");
    glUseProgram(graphics.celShader->program);
    graphics.lineShader = new ShaderProgram("Brelt/Shader/lineShader.vert", "Brelt/Shader/lineShader.frag");

    startSound();
}

void tearDown() {
    releaseImporters(); // frees the last import's scene, then every importer
    for (const TextureFile& file : textureFiles) release(textures.*file.slot);
    release(graphics.meshShader);
    delete graphics.flashlight;
    graphics.flashlight = nullptr;
    release(graphics.depthShader);
    release(graphics.simpleShader);
    release(graphics.blurShader);

    // The level's objects take their bodies out of the world and go, then the world.
    unloadLevel();
    releasePhysicsWorld();
    releaseSound();

    // What the fixed order leaves to the end of the process.
    release(graphics.lineShader);
    release(graphics.celShader);
    releaseRenderTargets();
    releaseTuningBarLibrary();
    installedDrawer = nullptr;
    setFatalCleanup(nullptr);
}

} // namespace brelt
