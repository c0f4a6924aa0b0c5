// The shared game state: every process-wide variable with its initial value.
#include "app/App.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace brelt {

// Objects, GL names and pointers start empty and are filled by start-up and the level loader;
// the play values start as resetGameState gives them.
double deltaTime;
double cursorX, cursorY;
float horizontalAngle, verticalAngle;
float moveSpeed;

// These flags have no initial value here: as globals they are zeroed first and then set by
// resetGameState before main, which turns transparencyOn and darknessMoving on.
bool gameOver, showDebugInfo, sprinting, celShadingOn, transparencyOn, wireFrameOn, frustumCullingOn, showFps;
bool darknessMoving;

scene::Player* player = nullptr;
scene::Darkness* darkness = nullptr;
std::vector<scene::Enemy*> enemies;
std::vector<scene::Mesh*> wallMeshes, floorMeshes, crateMeshes;
scene::Mesh* finishMesh = nullptr;
Assimp::Importer* importer = nullptr;
const aiScene* importedScene = nullptr;
int currentLevel = 0;

btDbvtBroadphase* broadphase = nullptr;
btDefaultCollisionConfiguration* collisionConfiguration = nullptr;
btCollisionDispatcher* dispatcher = nullptr;
btSequentialImpulseConstraintSolver* solver = nullptr;
btDiscreteDynamicsWorld* dynamicsWorld = nullptr;
btSphereShape* sphereShape = nullptr;
btRigidBody* sphereBody = nullptr;
bool touchingEnemy;
double touchSeconds;

ShaderProgram *meshShader = nullptr, *depthShader = nullptr, *simpleShader = nullptr,
              *blurShader = nullptr, *celShader = nullptr, *lineShader = nullptr;
Texture *wallTexture = nullptr, *floorTexture = nullptr, *crateTexture = nullptr,
        *blackTexture = nullptr, *enemyTexture = nullptr, *finishTexture = nullptr,
        *winPicture = nullptr, *losePicture = nullptr;
GLuint shadowFramebuffer = 0, shadowDepthTexture = 0;
GLuint sceneFramebuffer = 0, sceneColorTexture = 0, sceneDepthTexture = 0;
GLuint quadBuffer = 0, quadBuffer2 = 0, aimMarkBuffer = 0;
// Filled before main by a function that reads no other global, so its place among these
// definitions does not matter. resetGameState leaves it alone.
glm::mat4 projectionMatrix = buildProjectionMatrix();
glm::mat4 viewProjectionMatrix;
glm::mat4 previousViewProjectionMatrix;
// The near and far distances repeat the numbers written out in buildProjectionMatrix, which does
// not read them: a change here leaves projectionMatrix as it was.
float shadowFovy = 60.0f, shadowAspect = 1.0f, nearPlaneDistance = 0.01f, farPlaneDistance = 100.0f;
SpotLight* flashlight = nullptr;

FMOD::System* soundSystem = nullptr;
FMOD_RESULT soundResult = FMOD_RESULT(0);
FMOD::Sound *musicSound = nullptr, *gunfireSound = nullptr, *footstepSound = nullptr,
            *darknessSound = nullptr, *breathingSound = nullptr;
FMOD::Channel *musicChannel = nullptr, *gunfireChannel = nullptr, *footstepChannel = nullptr,
              *darknessChannel = nullptr, *breathingChannel = nullptr;
float breathingVolume;
float footstepTimer;
float footstepInterval;
float shotTimer;

ui::Bar* tweakBar = nullptr;
int barHeight;
// The strings must be defined above startValuesSet. Globals of one source file are constructed in
// the order they are written, and resetGameState assigns to these.
std::string healthText, xText, yText, zText, enemyText, fpsText, frameTimeText;
std::string celShadingText, textureSamplingText, mipMappingText, transparencyText;

// Touches plain values and texts, never the pointers, GL names or currentLevel, so it frees
// nothing and a loaded level stays loaded.
void resetGameState() {
    deltaTime = 0.0;
    cursorX = cursorY = 0.0;
    horizontalAngle = verticalAngle = 0.0f;
    moveSpeed = walkSpeed;
    gameOver = showDebugInfo = sprinting = celShadingOn = wireFrameOn = frustumCullingOn = showFps = false;
    transparencyOn = darknessMoving = true;
    touchingEnemy = false;
    touchSeconds = 0.0;
    // Both matrices start equal, so comparing them before the first frame shows no camera
    // movement.
    viewProjectionMatrix = previousViewProjectionMatrix = glm::mat4(1.0f);
    breathingVolume = 0.5f;
    footstepTimer = 0.4f;
    footstepInterval = 0.4f;
    shotTimer = 0.5f;
    barHeight = 100;
    healthText = fpsText = frameTimeText = enemyText = "";
    xText = yText = zText = formatInt(0);
    textureSamplingText = "Bilinear";
    mipMappingText = "Linear";
    // The texts for cel shading and transparency repeat the flags set above; change a flag's start
    // value and its text together.
    celShadingText = "off";
    transparencyText = "On";
}

namespace {
// The play values are set once before main, by the same code that resets them.
const bool startValuesSet = (resetGameState(), true);
} // namespace

std::string formatInt(int value) {
    return std::to_string(value);
}

std::string formatReal(double value) {
    // The longest finite double takes a sign, 309 digits, a point and six decimals, 317
    // characters, so it fits. 1.5 comes out as 1.500000.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    return buffer;
}

// An OpenGL perspective matrix, indexed column first, for a 60 degree vertical view at a fixed 4:3
// shape, whatever the window's size. With tan 30 degrees = 0.577, m[1][1] is 1.732 and m[0][0] is
// 1.299.
glm::mat4 buildProjectionMatrix() {
    glm::mat4 m(0.0f);
    const float fovyHalf = float(M_PI / 6.0);
    const double t = std::tan(double(fovyHalf));
    m[0][0] = float(1.0 / (t * double(4.0f / 3.0f)));
    m[1][1] = float(1.0 / t);
    // Together with m[3][2] this maps depth 0.01 to -1 and depth 100 to 1 after the division by w.
    m[2][2] = float(-(100.0 + 0.01) / (100.0 - 0.01));
    // Puts the negated view depth into w, which makes distant things smaller.
    m[2][3] = -1.0f;
    m[3][2] = float(-(2.0 * 100.0 * 0.01) / (100.0 - 0.01));
    return m;
}

void consolePause() {
    std::cout << std::flush;
    // Without a terminal on standard input nobody can press Enter, so a run from a script or pipe
    // goes straight on.
    if (!isatty(STDIN_FILENO)) return;
    std::cout << "Press Enter to continue . . ." << std::endl;
    // An int, not a char, so that EOF stays distinct from every character read.
    int c;
    while ((c = std::getchar()) != '\n' && c != EOF) {}
}

namespace {
void (*fatalCleanup)() = nullptr;

// The pause comes before the release, so the message can be read while everything still stands.
[[noreturn]] void endAfterFatal() {
    consolePause();
    // What start-up made so far is released first, so that leak checkers stay quiet on a fatal
    // error; a fatal error inside the release itself does not release again.
    if (void (*cleanup)() = fatalCleanup) {
        fatalCleanup = nullptr;
        cleanup();
    }
    // Runs the destructors of globals but not those of locals still on the stack. The shell sees
    // status 255.
    std::exit(-1);
}
} // namespace

// Holds one function at a time: a later call replaces the earlier one, and null means nothing is
// released.
void setFatalCleanup(void (*cleanup)()) {
    fatalCleanup = cleanup;
}

void fatalError(const std::string& message) {
    std::cout << message << std::endl;
    endAfterFatal();
}

void fatalError(const std::string& message, const std::string& detail) {
    std::cout << message << std::endl;
    std::cout << detail << std::endl;
    endAfterFatal();
}

// Returns string literals, which the caller must not free. GL_NO_ERROR also ends in the default
// text, so ask only about a real error.
const char* glErrorMessage(GLenum code) {
    switch (code) {
    case GL_INVALID_ENUM: return "GL: enum argument out of range.";
    case GL_INVALID_VALUE: return "GL: Numeric argument out of range.";
    case GL_INVALID_OPERATION: return "GL: Operation illegal in current state.";
    case GL_OUT_OF_MEMORY: return "GL: Not enough memory left to execute command.";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL: Framebuffer object is not complete.";
    default: return "GL: Unknown error.";
    }
}

} // namespace brelt
