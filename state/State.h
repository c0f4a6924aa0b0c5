// The types at the bottom of the program, handed between the layers: the frame's actions, the
// game's phase, the level record, the World a game's simulation is (with its records: physics,
// feedback, the seen map, the pace, the rules' switches), the settings, the lamp, the ghost's
// stand and the picture's switches; the tuning numbers and the fatal-error path. Every folder may
// include it; it includes no folder of the game, and declares no variable.
#pragma once

#include "state/Tuning.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>
#include <glm/glm.hpp>

class btDbvtBroadphase;
class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class btSphereShape;
class btRigidBody;
class btCollisionObject;
class btGhostPairCallback;

namespace brelt {

namespace scene { class Mesh; class Player; class Enemy; class Darkness; }

// Where the flashlight hangs and where it shines: gameplay places it each frame (its `lamp`), the
// renderer lights and shadows the scene from the place it is given.
struct LampPlace {
    glm::vec3 position{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
};

// ---- One frame's actions ----
// The function keys pressed since the last frame: each press acts once, however short, and a key
// held down does not repeat.
struct FunctionKeys {
    bool f1 = false, f2 = false, f3 = false, f4 = false, f5 = false;
    bool f7 = false, f8 = false, f9 = false, f10 = false, f11 = false;
};
// What the player asks of one frame, whatever device gave it: the frame loop makes it from the
// window's keys, mouse and buttons; gameplay and the bar read it, never the window.
struct FrameActions {
    // Forward and to the right, each -1 to 1: a key gives a whole step, a part moves that much
    // slower.
    float moveForward = 0.0f, moveRight = 0.0f;
    // How far the view turns in this frame, in radians: x to the left, y up.
    glm::vec2 turn{0.0f};
    bool jump = false, fire = false, sprint = false;
    FunctionKeys toggles;
    bool quit = false, playAgain = false;
    bool map = false; // Tab: the map of what the player has seen, shown or hidden
    // While the large map is shown: the arrows move it this many presses east (x) and south (y),
    // Page Up and Page Down zoom it in (more) and out (fewer). Not kept in a recording.
    glm::ivec2 mapMove{0};
    int mapZoom = 0;
    bool pause = false;     // P (or a pad's Start): pause, or play on
    bool focusLost = false; // the window lost the focus (another window was chosen)
    bool click = false;     // a click in the window: plays on after a pause
    bool ghost = false;     // G: the ghost of the best run shown or hidden (not kept in a recording)
    bool restart = false;   // R: the level again from its start, at once (a new game: not recorded)
    bool moves() const { return moveForward != 0.0f || moveRight != 0.0f || jump; }
};
// The fire button after a pause: the click (or the trigger's pull) that played on is no shot,
// however long it is held; the next shot needs a new press (see gameplay's playActions).
struct TriggerAfterPause {
    bool waitingForRelease = false;
    // Whether the frame's fire acts: `held` the fire button this frame, `playedOn` this frame's
    // actions ended a pause.
    bool fires(bool held, bool playedOn);
};

// How hard the game is: the darkness's pace and what a creature's touch costs.
enum class Difficulty { Gentle, Standard, Relentless };
DifficultyScale difficultyScale(Difficulty difficulty);
// As the settings file and the command line name it: "gentle", "standard", "relentless".
const char* difficultyName(Difficulty difficulty);
// How the sound is made for the player's ears: on headphones (HRTF: a sound behind is heard
// behind), panned for speakers, or as the output device says it is (auto).
enum class Headphones { Auto, On, Off };
// As the settings file names it: "auto", "on", "off".
const char* headphonesName(Headphones headphones);

// ---- Where the game stands ----
// The rules change it (gameplay's decidePhase), and the pause between playing and paused (app's
// applyPause); the frame loop, the renderer's picture, the bar, Enter and the sounds read it. A loss or a win is final until a new game.
enum class GamePhase { Playing, Paused, Won, Lost };
// What ended a lost game; the lose picture names it.
enum class LossCause { None, Fall, Darkness, Enemies };
// What made a game practice.
enum PracticeHelp : unsigned { practiceCannotLose = 1u << 0, practiceDarknessStopped = 1u << 1 };
struct PhaseRecord {
    GamePhase phase = GamePhase::Playing;
    LossCause lossCause = LossCause::None;
    double seconds = 0.0; // on the rules' clock while playing: the time the win picture shows
    bool ended = false;   // the end of this game has been told (its time kept, its notice shown)
    // As the player chose it for this game; the proofs play standard.
    Difficulty difficulty = Difficulty::Standard;
    // A game in which the player could not lose (F10) or the darkness stood still (F11) at any
    // moment is practice: its time is no record. `PracticeHelp` bits.
    unsigned practice = 0;
    bool over() const { return phase == GamePhase::Won || phase == GamePhase::Lost; }
};

// Where the ghost of the best run stands, as app places it after each step and hands it to the
// renderer with each frame.
struct GhostStand {
    bool present = false; // the level has a best run to follow
    glm::vec3 position{0.0f};
    float heading = 0.0f;
};

// ---- The picture's switches ----
// The tuning bar's keys (F2 to F9) change only how the frame is drawn: the bar keeps them, the
// frame loop hands them to the renderer with each frame.
struct PictureSwitches {
    bool celShading = false, transparency = true, wireFrame = false, frustumCulling = false, showFps = false;
    std::string textureSampling = "Bilinear"; // or "Nearest Neighbor"
    std::string mipMapping = "Linear";        // or "Nearest Neighbor", "Off"
};

// ---- The level being played ----
// Everything a level brings, built by loadLevel from its file and released by unloadLevel; the
// world, programs, textures and sounds stay across levels. Lists own their elements.
struct LevelRecord {
    std::string file; // its description file; the models lie beside it
    glm::vec3 playerStart{0.0f};
    scene::Player* player = nullptr;
    scene::Darkness* darkness = nullptr;
    std::vector<scene::Enemy*> enemies;
    // Shot enemies falling and fading, out of the world; each goes once it has faded.
    std::vector<scene::Enemy*> fallingEnemies;
    std::vector<scene::Mesh*> wallMeshes, floorMeshes, crateMeshes;
    // Their bodies, the level's fixed geometry: what a look for walls alone is tested against.
    std::vector<const btCollisionObject*> fixedBodies;
    scene::Mesh* finishMesh = nullptr;
    scene::Mesh* ghostMesh = nullptr; // drawn where the ghost of the best run stands
    scene::Mesh* gunMesh = nullptr;   // the gun in the player's hand, drawn over the view
    // Loaded only to be played out unseen (the proof of a maze): bodies but no GL buffers, and no
    // models that only show.
    bool unseen = false;
};

// ---- Every shot answered, every touch felt ----
// What the player sees of the play for a moment: gameplay notes it and counts its seconds down
// while the game is played, the renderer and the player's display show it. What is heard of it
// the frame loop takes from `heard` and plays.
struct FeedbackRecord {
    float hitSeconds = 0.0f;   // the aiming mark shows a hit
    float sparkSeconds = 0.0f; // a shot struck a wall or a crate at `sparkAt`
    glm::vec3 sparkAt{0.0f};
    float hurtSeconds = 0.0f;  // the screen's edges flash: a creature touched the player
    float gunKickSeconds = 0.0f, muzzleFlashSeconds = 0.0f; // a shot: the gun kicks, its muzzle flashes
    glm::vec3 hurtFrom{0.0f};  // where that creature stood: its side of the screen flashes
    float healthLost = 0.0f;   // points just lost, shown on the health bar until they drain away
    // Heard from a place in the level: the creature's cry as it falls, the shot striking.
    struct Heard {
        bool enemyFell = false, hurt = false, strike = false;
        glm::vec3 fellAt{0.0f};
    } heard;
};

// ---- The player's settings ----
// The record app keeps (read at start from the settings file, then the command line; see app's
// readSettings) and hands to the other layers each frame.
// The actions of play a player may give keys of their own, in the order the settings screen
// lists them.
enum class PlayKey { Forward, Back, Left, Right, Jump, Sprint, Fire, Pause, Map, HideBar, Ghost, Restart, Count };
constexpr int playKeyCount = int(PlayKey::Count);
// A key is GLFW's number for it; a mouse button is `mouseButtonKey` plus GLFW's number for it.
constexpr int mouseButtonKey = 400, keyCodeCount = 408;
// The key of each action; the defaults are W, S, A, D, Space, Left Shift, the left mouse button,
// P, Tab, F1, G and R (the controls check them against GLFW's names).
struct KeyBindings {
    int key[playKeyCount] = {87, 83, 65, 68, 32, 340, mouseButtonKey + 0, 80, 258, 290, 71, 82};
    int& operator[](PlayKey action) { return key[int(action)]; }
    int operator[](PlayKey action) const { return key[int(action)]; }
};

// The scene's share of the picture's size each way (lowestRenderScale to 1), or the game's own
// choice (`automatic`): the share that keeps each frame within the display's refresh.
struct RenderScale {
    bool automatic = true;
    float share = 1.0f;
    bool operator==(const RenderScale& other) const {
        return automatic == other.automatic && (automatic || share == other.share);
    }
    bool operator!=(const RenderScale& other) const { return !(*this == other); }
};
// The word the settings give the game's own choice.
constexpr const char* autoRenderScaleName = "auto";

// A name on the board of times: at most this many printable characters.
constexpr std::size_t longestBoardName = 24;
struct SettingsRecord {
    float mouseSensitivity = 1.0f; // times the game's own turn per pixel
    bool invertLook = false;       // the mouse (or stick) pushed up looks down
    int volume = 100;              // of every sound, 0 to 100
    int musicVolume = 100;         // of the music alone, under `volume`
    int effectsVolume = 100;       // of every sound but the music, under `volume`
    Headphones headphones = Headphones::Auto;
    bool fullscreen = true;
    bool darknessVignette = true;  // the screen's edges darken as the darkness comes
    bool captions = false;         // short lines for the game's sounds
    Difficulty difficulty = Difficulty::Standard;
    float fieldOfView = defaultFieldOfView; // degrees of the view from its bottom to its top
    float brightness = 1.0f;       // of the finished picture: above 1 lifts its darks
    RenderScale renderScale;       // the scene drawn smaller and spread over the picture, for frames
    bool motionBlur = true;        // sprinting blurs the picture
    bool ghost = true;             // the ghost of the best run shown
    bool compass = true;           // the compass strip at the top, the way to the line marked
    bool minimap = true;           // the small map in the top right corner
    bool minimapTurns = false;     // it turns with the view (false: north up, as the large map)
    KeyBindings keys;
    std::string board;             // the board of times' address won runs are posted to; empty: none
    std::string name;              // the player's name on the board (empty: asked for at the first post)
    // The settings file was there but could not be read: the game leaves it as it is, unwritten.
    bool fileUnread = false;
};

// ---- The map of what the player has seen ----
// The level's floor in square cells; a cell is seen once its middle, at eye height, lay in the
// player's sight within the lamp's reach. Made for each level by startSeenMap, shown with Tab.
// What a map's cell is: floor (a crate on it too), a wall, or neither (a pit, or outside).
enum MapGround : unsigned char { mapNoGround = 0, mapFloor = 1, mapWall = 2 };
struct SeenMapRecord {
    float originX = 0.0f, originZ = 0.0f; // the corner of cell (0, 0), least x and z
    float cellSize = 8.0f;
    int columns = 0, rows = 0;
    std::vector<unsigned char> seen; // columns x rows, row by row
    std::vector<unsigned char> ground; // the same cells: what stands at each one's middle (MapGround)
    int nextCell = 0;                // where the next frame's sight checks begin
    float playerX = 0.0f, playerZ = 0.0f; // where the player was last noted
};

// The physics world with its parts, the free sphere dropped at start-up, and the contact damage.
struct PhysicsRecord {
    btDbvtBroadphase* broadphase = nullptr;
    btDefaultCollisionConfiguration* collisionConfiguration = nullptr;
    btCollisionDispatcher* dispatcher = nullptr;
    btSequentialImpulseConstraintSolver* solver = nullptr;
    btDiscreteDynamicsWorld* dynamicsWorld = nullptr;
    btSphereShape* sphereShape = nullptr;
    btRigidBody* sphereBody = nullptr;
    // Lets the player's ghost object see what overlaps it.
    btGhostPairCallback* ghostPairCallback = nullptr;
    // A touch that cost a point pushes the player away from the creature: this velocity is added
    // to the controller's steps for this many seconds more.
    glm::vec3 pushVelocity{0.0f};
    float pushSeconds = 0.0f;
};

// The player's pace and the timers of its steps and shots: walking or sprinting.
struct PaceRecord {
    float moveSpeed = walkSpeed;
    bool sprinting = false;
    // How loud the breathing is: the step sets it with the pace, the sound layer plays it.
    float breathingVolume = walkBreathingVolume;
    float footstepInterval = walkFootstepInterval;
    float footstepTimer = walkFootstepInterval; // seconds since the last footstep
    float shotTimer = shotCooldown;             // seconds since the last shot
};

// The rules' switches of practice: F10 (the debug view, in which the player cannot lose) and F11
// (the darkness stopped), each a press in the frame's actions acting inside the step.
struct RuleSwitches {
    bool showDebugInfo = false;
    bool darknessMoving = true;
};

// Everything one game's simulation is: the level with its bodies, the physics world they are in,
// how the game stands on the rules' clock, what the player sees and hears of the play, the map of
// what was seen, the view, the pace and the rules' switches. Gameplay makes and steps it; the
// game, each proof of a level, a replay checked by --verify and the title each have one of their
// own, and the renderer, the bar and the sound layer are handed it to read. A fresh World holds
// the start values of a game: the level and the physics world are made into it (see gameplay).
struct World {
    LevelRecord level;
    PhysicsRecord physics;
    PhaseRecord game;
    FeedbackRecord feedback;
    SeenMapRecord seenMap;
    float horizontalAngle = 0.0f, verticalAngle = 0.0f; // the view's heading and pitch, radians
    double deltaTime = 0.0;                            // the last step's seconds
    PaceRecord pace;
    RuleSwitches rules;
    LampPlace lamp; // where the flashlight hangs and shines, placed by each step
    // The enemy the last shot that met anything hit: its number, noEnemyHit for a shot that met
    // nothing, noShotYet before the first shot.
    int shotEnemy = noShotYet;
    static constexpr int noShotYet = -2, noEnemyHit = -1;

    World() = default;
    // A World owns bodies through its level and physics: it is never copied. A fresh one is moved
    // over a World only once that World's level and physics world are released (renewWorld).
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    World& operator=(World&&) = default;
};

// A file's bytes, whole; false (and `bytes` empty) when it cannot be opened or read.
bool readWholeFile(const std::string& path, std::string& bytes);
// Why a content file (a model, a picture) is none to read: missing, no regular file (a folder, a
// pipe, a device, which would never end or block), or larger than `largest` bytes; empty when it
// may be read.
std::string contentFileRefusal(const std::string& path, std::uintmax_t largest);

// Seconds since this process started (to a hundredth), as the system counts from its boot; -1
// where the system does not tell.
double secondsSinceProcessStart();

// Bar number texts: plain decimal, and fixed point with six decimals.
std::string formatInt(int value);
std::string formatReal(double value);

// The standard right-handed perspective for a field of view (degrees from bottom to top) on a
// picture of this shape (width over height): a wider picture sees more at its sides, no more above.
glm::mat4 buildProjectionMatrix(float fieldOfView, float shape = float(screenWidth) / float(screenHeight));

// Fatal start-up failure: prints the lines on standard output, waits through "PAUSE"
// (only when standard input is a terminal) and ends the process with exit code -1.
// Called by a fatal error before the process ends (nullptr: nothing); start-up installs
// tear-down here and tear-down removes it.
void setFatalCleanup(void (*cleanup)());
[[noreturn]] void fatalError(const std::string& message);
[[noreturn]] void fatalError(const std::string& message, const std::string& detail);
// The console "PAUSE": waits for Enter on a terminal, returns at once otherwise.
void consolePause();

// Where a point lies seen from an eye looking along `view`, on the level's floor: the unit
// direction's share to the right of the view (-1 left to 1 right) and ahead of it (-1 behind to 1
// ahead). A point straight above or below the eye lies ahead. The sounds' pan, the captions' side
// and the edge a touch flashes all read it.
struct ViewSide {
    float right = 0.0f, ahead = 1.0f;
};
inline ViewSide sideOnView(glm::vec3 eye, glm::vec3 view, glm::vec3 point) {
    const glm::vec2 forward(view.x, view.z), to(point.x - eye.x, point.z - eye.z);
    const float forwardLength = glm::length(forward), toLength = glm::length(to);
    if (!(forwardLength > 1e-6f) || !(toLength > 1e-6f)) return {};
    const glm::vec2 f = forward / forwardLength, d = to / toLength;
    // The view's right on the floor is the forward direction turned a quarter clockwise seen from
    // above: (x, z) -> (-z, x).
    return {d.x * -f.y + d.y * f.x, glm::dot(d, f)};
}

// The quarter of the view a side falls in, for words: ahead, right, behind or left.
enum class ViewQuarter { Ahead, Right, Behind, Left };
inline ViewQuarter quarterOf(ViewSide side) {
    if (std::fabs(side.right) > std::fabs(side.ahead)) return side.right > 0.0f ? ViewQuarter::Right : ViewQuarter::Left;
    return side.ahead >= 0.0f ? ViewQuarter::Ahead : ViewQuarter::Behind;
}

// Distance between two points: squares summed in single precision, root in double.
inline float pointDistance(const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 d = a - b;
    const float sum = d.x * d.x + d.y * d.y + d.z * d.z;
    return float(std::sqrt(double(sum)));
}

} // namespace brelt
