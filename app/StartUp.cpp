// Start-up and tear-down: everything the frame loop needs, built in one fixed order and
// released in an order that empties the physics world before it goes.
#include "app/App.h"
#include "audio/Audio.h"
#include "content/Content.h"
#include "gameplay/Gameplay.h"
#include "render/Render.h"
#include "scene/Scene.h"
#include "ui/Ui.h"

#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <GLFW/glfw3.h>
#include <btBulletDynamicsCommon.h>
#include <glm/gtc/type_ptr.hpp>

namespace brelt {

namespace {
GLDebugDrawer* installedDrawer = nullptr;

void sendFlashlight() {
    const GLuint p = meshShader->program;
    glUniform1fv(glGetUniformLocation(p, "lightPosition"), 3, flashlight->position);
    glUniform1fv(glGetUniformLocation(p, "lightTarget"), 3, flashlight->target);
    glUniform1fv(glGetUniformLocation(p, "lightColor"), 3, flashlight->color);
    glUniform1f(glGetUniformLocation(p, "lightPower"), flashlight->power);
    glUniform1f(glGetUniformLocation(p, "lightExponent"), flashlight->exponent);
    glUniform1f(glGetUniformLocation(p, "lightInnerAngle"), flashlight->innerAngle);
    glUniform1f(glGetUniformLocation(p, "lightOuterAngle"), flashlight->outerAngle);
}

template <typename List>
void deleteAll(List& list) {
    for (auto* element : list) delete element;
    list.clear();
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

    meshShader = new ShaderProgram("Brelt/Shader/meshShader.vert", "Brelt/Shader/meshShader.frag");
    glUseProgram(meshShader->program);
    glUniformMatrix4fv(glGetUniformLocation(meshShader->program, "projectionMatrix"), 1, GL_FALSE,
                       glm::value_ptr(projectionMatrix));
    const float specular[3] = {0.1f, 0.1f, 0.1f};
    glUniform3fv(glGetUniformLocation(meshShader->program, "specularColor"), 1, specular);
    glUniform1f(glGetUniformLocation(meshShader->program, "shininess"), 5.0f);

    wallTexture = new Texture("Brelt/TEX/wall.jpg");
    floorTexture = new Texture("Brelt/TEX/floor.jpg");
    crateTexture = new Texture("Brelt/TEX/crate.jpg");
    blackTexture = new Texture("Brelt/TEX/black.bmp");
    enemyTexture = new Texture("Brelt/TEX/enemy.jpg");
    finishTexture = new Texture("Brelt/TEX/finish.jpg");
    winPicture = new Texture("Brelt/TEX/pics/win.jpg");
    losePicture = new Texture("Brelt/TEX/pics/lose.jpg");

    currentLevel = 1;
    loadLevel(currentLevel);

    flashlight = new SpotLight{{player->position.x, player->position.y, player->position.z},
                               {player->viewDirection.x, player->viewDirection.y, player->viewDirection.z},
                               {1.0f, 1.0f, 1.0f},
                               100.0f,
                               10.0f,
                               0.96f,
                               0.88f};
    glUseProgram(meshShader->program);
    sendFlashlight();

    depthShader = new ShaderProgram("Brelt/Shader/depthShader.vert", "Brelt/Shader/depthShader.frag");
    simpleShader = new ShaderProgram("Brelt/Shader/simpleShader.vert", "Brelt/Shader/simpleShader.frag");
    glUseProgram(depthShader->program);
    createShadowTarget();
    quadBuffer = createQuadBuffer();
    blurShader = new ShaderProgram("Brelt/Shader/blurShader.vert", "Brelt/Shader/blurShader.frag");
    glUseProgram(blurShader->program);
    previousViewProjectionMatrix = glm::mat4(1.0f);
    createSceneTarget();
    quadBuffer2 = createQuadBuffer();
    aimMarkBuffer = createAimMark();
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer);
    celShader = new ShaderProgram("Brelt/Shader/celShader.vert", "Brelt/Shader/celShader.frag");
    glUseProgram(celShader->program);
    lineShader = new ShaderProgram("Brelt/Shader/lineShader.vert", "Brelt/Shader/lineShader.frag");

    startSound();
}

void tearDown() {
    releaseImporters(); // frees the last import's scene, then every importer
    deleteAll(wallMeshes);
    release(wallTexture);
    deleteAll(floorMeshes);
    release(floorTexture);
    deleteAll(crateMeshes);
    release(crateTexture);
    release(meshShader);
    delete flashlight;
    flashlight = nullptr;
    delete darkness;
    darkness = nullptr;
    release(blackTexture);
    delete finishMesh;
    finishMesh = nullptr;
    release(finishTexture);
    release(winPicture);
    release(losePicture);
    release(depthShader);
    release(simpleShader);
    release(blurShader);
    if (dynamicsWorld && sphereBody) {
        dynamicsWorld->removeRigidBody(sphereBody);
        delete sphereBody->getMotionState();
        delete sphereBody;
        sphereBody = nullptr;
    }
    for (scene::Enemy* enemy : enemies)
        if (enemy && dynamicsWorld) enemy->removeFromWorld(dynamicsWorld);
    release(enemyTexture);
    delete sphereShape;
    sphereShape = nullptr;
    // The character and level bodies leave the world with it; they are freed below.
    if (dynamicsWorld && player && player->controller) dynamicsWorld->removeCharacter(player->controller);
    delete dynamicsWorld;
    dynamicsWorld = nullptr;
    delete solver;
    solver = nullptr;
    delete collisionConfiguration;
    collisionConfiguration = nullptr;
    delete dispatcher;
    dispatcher = nullptr;
    delete broadphase;
    broadphase = nullptr;
    deleteAll(enemies);
    releaseSound();

    // What the fixed order leaves to the end of the process.
    scene::releasePlayerPhysics();
    delete player;
    player = nullptr;
    scene::releaseStaticBodies(nullptr);
    release(lineShader);
    release(celShader);
    releaseRenderTargets();
    releaseTuningBarLibrary();
    installedDrawer = nullptr;
    setFatalCleanup(nullptr);
}

} // namespace brelt
