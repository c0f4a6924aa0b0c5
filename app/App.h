// Public face of the application shell: the shared game state, the fatal-error path,
// start-up, tear-down and the frame loop.
#pragma once

#include <cmath>
#include <list>
#include <string>
#include <vector>
#include <GL/glew.h>
#include <glm/glm.hpp>

class btDbvtBroadphase;
class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class btSphereShape;
class btRigidBody;
struct aiScene;
struct GLFWwindow;
namespace Assimp { class Importer; }

namespace FMOD { class System; class Sound; class Channel; }
enum FMOD_RESULT : int;

namespace brelt {

struct ShaderProgram;
struct Texture;
class GLDebugDrawer;
namespace scene { class Mesh; class Player; class Enemy; class Darkness; }
namespace ui { struct Bar; }

// The flashlight: 13 consecutive floats, sent to the mesh shader field by field.
struct SpotLight {
    float position[3];
    float target[3];
    float color[3];
    float power;
    float exponent;
    float innerAngle;
    float outerAngle;
};

// ---- Tuning constants ----
constexpr int screenWidth = 1024;
constexpr int screenHeight = 768;
constexpr float winLineX = 243.0f;
constexpr float shotCooldown = 0.5f;
constexpr float fallLimitY = -20.0f;
constexpr float darknessReach = 12.0f;
constexpr float walkSpeed = 10.0f;
constexpr float sprintSpeed = 20.0f;
constexpr float darknessMovingSpeed = 8.0f;

// ---- Frame timing and input ----
extern double deltaTime;
extern double cursorX, cursorY;
extern float horizontalAngle, verticalAngle;
extern float moveSpeed;

// ---- Game flags ----
extern bool gameOver, showDebugInfo, sprinting, celShadingOn, transparencyOn;
extern bool wireFrameOn, frustumCullingOn, showFps, darknessMoving;

// ---- Scene objects (lists own their elements) ----
extern scene::Player* player;
extern scene::Darkness* darkness;
extern std::vector<scene::Enemy*> enemies;
extern std::vector<scene::Mesh*> wallMeshes, floorMeshes, crateMeshes;
extern scene::Mesh* finishMesh;
extern Assimp::Importer* importer;
extern const aiScene* importedScene;
extern int currentLevel;

// ---- Physics ----
extern btDbvtBroadphase* broadphase;
extern btDefaultCollisionConfiguration* collisionConfiguration;
extern btCollisionDispatcher* dispatcher;
extern btSequentialImpulseConstraintSolver* solver;
extern btDiscreteDynamicsWorld* dynamicsWorld;
extern btSphereShape* sphereShape;
extern btRigidBody* sphereBody;
// Contact damage: set when the player touches an enemy, turned into health loss once per updated
// frame; the touching time that has not yet cost a point carries over.
extern bool touchingEnemy;
extern double touchSeconds;

// ---- Rendering resources ----
extern ShaderProgram *meshShader, *depthShader, *simpleShader, *blurShader, *celShader, *lineShader;
extern Texture *wallTexture, *floorTexture, *crateTexture, *blackTexture, *enemyTexture,
    *finishTexture, *winPicture, *losePicture;
extern GLuint shadowFramebuffer, shadowDepthTexture;
extern GLuint sceneFramebuffer, sceneColorTexture, sceneDepthTexture;
extern GLuint quadBuffer, quadBuffer2, aimMarkBuffer;
extern glm::mat4 projectionMatrix;
extern glm::mat4 viewProjectionMatrix;
extern glm::mat4 previousViewProjectionMatrix;
extern float shadowFovy, shadowAspect, nearPlaneDistance, farPlaneDistance;
extern SpotLight* flashlight;

// ---- Audio ----
extern FMOD::System* soundSystem;
extern FMOD_RESULT soundResult;
extern FMOD::Sound *musicSound, *gunfireSound, *footstepSound, *darknessSound, *breathingSound;
extern FMOD::Channel *musicChannel, *gunfireChannel, *footstepChannel, *darknessChannel,
    *breathingChannel;
extern float breathingVolume;
extern float footstepTimer;
extern float footstepInterval;
extern float shotTimer;

// ---- Tuning bar ----
extern ui::Bar* tweakBar;
extern int barHeight;
extern std::string healthText, xText, yText, zText, enemyText, fpsText, frameTimeText;
extern std::string celShadingText, textureSamplingText, mipMappingText, transparencyText;
extern 
// Puts the play values (timing, angles, flags, timers, bar texts) back to their start values;
// objects and GL resources are start-up's and tear-down's business.
void resetGameState();

// Bar number texts: plain decimal, and fixed point with six decimals.
std::string formatInt(int value);
std::string formatReal(double value);

// The standard right-handed perspective built at static initialisation.
glm::mat4 buildProjectionMatrix();

// Fatal start-up failure: prints the lines on standard output, waits through "PAUSE"
// (only when standard input is a terminal) and ends the process with exit code -1.
// Called by a fatal error before the process ends (nullptr: nothing); start-up installs
// tear-down here and tear-down removes it.
void setFatalCleanup(void (*cleanup)());
[[noreturn]] void fatalError(const std::string& message);
[[noreturn]] void fatalError(const std::string& message, const std::string& detail);
// The console "PAUSE": waits for Enter on a terminal, returns at once otherwise.
void consolePause();

class GLDebugDrawer;
void startUp(GLDebugDrawer* debugDrawer);
void tearDown();

// Text for one OpenGL error code, as the frame loop reports it.
const char* glErrorMessage(GLenum code);

// The frame's game-state gate: advances the world unless the game is lost (latched) or won
// (not latched), and deletes the bars in frames where it is over. True if the world advanced.
bool frameGate();

// The frame's movement and footsteps for the keys held: a footstep once the interval has passed.
struct MovementKeys;
void movementAndFootsteps(const MovementKeys& keys);
// The frame's shot: fires while the button is down once the cooldown has passed.
void shooting(bool buttonDown);

// The whole program: window, start-up, frame loop, tear-down. Returns the exit code.
int runGame();

} // namespace brelt

namespace brelt {
// Distance between two points: squares summed in single precision, root in double.
inline float pointDistance(const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 d = a - b;
    const float sum = d.x * d.x + d.y * d.y + d.z * d.z;
    return float(std::sqrt(double(sum)));
}
} // namespace brelt
