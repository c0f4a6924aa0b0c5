// The shared game state: every process-wide variable with its initial value.
#include "app/App.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace brelt {

double deltaTime = 0.0;
double cursorX = 0.0, cursorY = 0.0;
float horizontalAngle = 0.0f, verticalAngle = 0.0f;
float moveSpeed = walkSpeed;

bool gameOver = false, showDebugInfo = false, sprinting = false, celShadingOn = false;
bool transparencyOn = true, wireFrameOn = false, frustumCullingOn = false, showFps = false;
bool darknessMoving = true;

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
int contactCounter = 0;

ShaderProgram *meshShader = nullptr, *depthShader = nullptr, *simpleShader = nullptr,
              *blurShader = nullptr, *celShader = nullptr;
Texture *wallTexture = nullptr, *floorTexture = nullptr, *crateTexture = nullptr,
        *blackTexture = nullptr, *enemyTexture = nullptr, *finishTexture = nullptr,
        *winPicture = nullptr, *losePicture = nullptr;
GLuint shadowFramebuffer = 0, shadowDepthTexture = 0;
GLuint sceneFramebuffer = 0, sceneColorTexture = 0, sceneDepthTexture = 0;
GLuint quadBuffer = 0, quadBuffer2 = 0;
glm::mat4 projectionMatrix = buildProjectionMatrix();
glm::mat4 viewProjectionMatrix(1.0f);
glm::mat4 previousViewProjectionMatrix(1.0f);
float shadowFovy = 60.0f, shadowAspect = 1.0f, nearPlaneDistance = 0.01f, farPlaneDistance = 100.0f;
SpotLight* flashlight = nullptr;

FMOD::System* soundSystem = nullptr;
FMOD_RESULT soundResult = FMOD_RESULT(0);
FMOD::Sound *musicSound = nullptr, *gunfireSound = nullptr, *footstepSound = nullptr,
            *darknessSound = nullptr, *breathingSound = nullptr;
FMOD::Channel *musicChannel = nullptr, *gunfireChannel = nullptr, *footstepChannel = nullptr,
              *darknessChannel = nullptr, *breathingChannel = nullptr;
float breathingVolume = 0.5f;
float footstepTimer = 0.4f;
float footstepInterval = 0.4f;
float shotTimer = 0.5f;

ui::Bar* tweakBar = nullptr;
int barHeight = 100;
std::string healthText, fpsText, frameTimeText, enemyText;
std::string xText = formatInt(0), yText = formatInt(0), zText = formatInt(0);
std::string textureSamplingText = "Bilinear";
std::string mipMappingText = "Linear";
std::string celShadingText = "off";
std::string transparencyText = "On";
float toggleTimer = 0.0f;

std::string formatInt(int value) {
    return std::to_string(value);
}

std::string formatReal(double value) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    return buffer;
}

glm::mat4 buildProjectionMatrix() {
    glm::mat4 m(0.0f);
    const float fovyHalf = float(M_PI / 6.0);
    const double t = std::tan(double(fovyHalf));
    m[0][0] = float(1.0 / (t * double(4.0f / 3.0f)));
    m[1][1] = float(1.0 / t);
    m[2][2] = float(-(100.0 + 0.01) / (100.0 - 0.01));
    m[2][3] = -1.0f;
    m[3][2] = float(-(2.0 * 100.0 * 0.01) / (100.0 - 0.01));
    return m;
}

void consolePause() {
    std::cout << std::flush;
    if (!isatty(STDIN_FILENO)) return;
    std::cout << "Press Enter to continue . . ." << std::endl;
    int c;
    while ((c = std::getchar()) != '\n' && c != EOF) {}
}

void fatalError(const std::string& message) {
    std::cout << message << std::endl;
    consolePause();
    std::exit(-1);
}

void fatalError(const std::string& message, const std::string& detail) {
    std::cout << message << std::endl;
    std::cout << detail << std::endl;
    consolePause();
    std::exit(-1);
}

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
