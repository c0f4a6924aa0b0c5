// Public face of simulation and gameplay: a World's physics world, one step of the game, the
// world's per-frame update, the frame's actions acting on the player and the view, the rules, the
// map of what the player has seen, and the proof in play. Every call is handed the World it works
// on; gameplay keeps no game of its own.
#pragma once

#include "state/State.h"

#include <glm/glm.hpp>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class btIDebugDraw;
class btManifoldPoint;
struct btCollisionObjectWrapper;

namespace brelt {

// ---- Physics world ----
// Broadphase, configuration, dispatcher, solver, world with gravity, the debug drawer in
// debug mode 1 and the free sphere at (0, 50, 0), made into the World.
void createPhysicsWorld(World& world, btIDebugDraw* debugDrawer);
// Deletes the World's physics world with its parts and the free sphere. Every scene object's body
// must have been detached first.
void releasePhysicsWorld(World& world);
// One world step of the frame: at most 10 fixed sub-steps of 1/60 s.
void stepPhysics(World& world, double frameTime);
// No wall, floor or crate between the eye and the point (true without a physics world).
bool inSight(const World& world, glm::vec3 eye, glm::vec3 point);

// ---- A World's life ----
// The World afresh for a new game: its level unloaded, its physics world made again (with that
// debug drawer), every value at its start.
void renewWorld(World& world, btIDebugDraw* debugDrawer);
// Everything the World holds released: its level, then its physics world.
void releaseWorld(World& world);
// A World of its own for a level played unseen (a proof, a run checked): made with its physics
// world, released with everything in it.
class OwnWorld {
public:
    OwnWorld();
    ~OwnWorld();
    OwnWorld(const OwnWorld&) = delete;
    OwnWorld& operator=(const OwnWorld&) = delete;
    World& operator*() { return world; }
    World* operator->() { return &world; }

private:
    World world;
};

// ---- Per-frame update ----
// The world's part of a frame: player, flashlight, the enemies' chase, the world step, walls,
// contact damage, the moments of `feedback`. The darkness's glide follows it (advanceWorld).
void updateWorld(World& world);
// Flashlight 0.8 to the right of the eye and 0.5 below it, aimed at the surface under the aiming
// mark when it is near, along the view when it is far: the World's `lamp`, which the frame loop
// hands to the renderer.
void placeFlashlight(World& world);
// The lamp's direction for an eye looking along `view` with the nearest surface that far ahead
// (-1: none).
glm::vec3 flashlightDirection(glm::vec3 eye, glm::vec3 view, glm::vec3 lamp, float surfaceDistance);

// ---- The map of what the player has seen ----
// A fresh map over the loaded level's floor, nothing seen.
void startSeenMap(World& world);
// The player's cell, and a few cells more checked for sight from the eye (a frame's share).
void noteSeenCells(World& world);

// ---- The frame's actions on the player ----
// Turns the view by `turn` (radians: x to the left, y up), the pitch held within 1.4 of level.
void turnView(World& world, glm::vec2 turn);
// The ways the player moves, whatever keys the player gave them.
enum class MoveWay { Forward, Back, Left, Right };
// The controller velocity of a whole step one way for the current view and pace.
glm::vec3 wayVelocity(const World& world, MoveWay way);
// The frame's controller velocity for the movement axes: the ways' velocities weighted by the
// axes and summed, no faster than the pace's `moveSpeed` times the axes' length (at most 1).
glm::vec3 movementVelocity(const World& world, const FrameActions& actions);
// One controller step at that velocity (none without movement), and the jump.
void applyMovement(World& world, const FrameActions& actions);
// The controller step of a frame without movement.
void idleStep(World& world);
// Left Shift held (or its like): sprint speed, quicker footsteps, louder breathing, the blur.
void applySprint(World& world, bool held);

// ---- Rules ----
// A shot along the aiming mark: the first enemy it meets (body or head) falls, with the hit on the
// aiming mark and its sound noted in `feedback`; a shot that strikes a wall, the floor or a crate
// leaves a spark there.
void fireShot(World& world);
// Counts the moments of `feedback` down by the frame's time and lets the shot enemies fall, each
// going once it has faded.
void settleFeedback(World& world, double frameTime);
// Bullet's contact callback: notes an enemy pressed into the player in the World of the player's
// capsule. Every physics world made here uses it.
bool enemyContactCallback(btManifoldPoint& point, const btCollisionObjectWrapper* first, int firstPart,
                          int firstIndex, const btCollisionObjectWrapper* second, int secondPart,
                          int secondIndex);
// A creature's touch that costs the player a point: the health, the edge flash on its side and the
// sound; the creature knocked back a step and staggering, the player pushed the other way.
void touchCostsPoint(World& world, scene::Enemy& enemy);
// Turns the touches seen since the last call into health loss (once per updated frame): each
// creature pressed into the player for touchPressSeconds (shorter on a harder game) costs a point.
void drainHealth(World& world, double frameTime);
// What ends the game now, if anything: a fall off the level, the darkness within reach, no health.
LossCause lossCauseNow(const World& world);
bool isGameLost(const World& world);
bool isLevelWon(const World& world);
// The one place that decides how the game stands (`game`): a loss (not in the debug view) is
// latched with its cause, a win (the player beyond the win line) is latched too; else playing.
void decidePhase(World& world);

// ---- One step of the game ----
// What a step did that the window shows or plays (the proof and a replay need not).
struct StepReport {
    bool advanced = false;        // the world moved (the game is being played)
    bool shot = false, footstep = false;
    float darknessBefore = 0.0f;  // how far the darkness was before its glide
};
// The movement of the frame's actions (or the idle step without any) and the footstep timer; true
// when a footstep is due.
bool moveAndStep(World& world, const FrameActions& actions);
// The gun's timer: fires while held once the cooldown has passed (not in the first frame); true
// when it fired.
bool fireWhenReady(World& world, bool held);
// The world's part of a frame: updateWorld, then the darkness glides (noting in the report how
// far it was before).
void advanceWorld(World& world, StepReport& report);
// The rules' gate: the player follows its capsule and the rules decide; while playing, the rules'
// clock, the world and the darkness advance and the rules decide again. True (and noted in the
// report) if the world moved.
bool advanceGame(World& world, StepReport& report);
// One frame of the game, the one order of a frame for the window, the proof and a replay: the
// frame's actions on the player (unless paused, or `act` is false: the frame's input went to the
// pause), then the rules' gate with the world, then F10 and F11 (the debug view in which the player
// cannot lose, the darkness stopped), which act from the next step; a help of practice on is noted
// in the game. Sets `deltaTime` to `frameSeconds`.
StepReport stepGame(World& world, double frameSeconds, const FrameActions& actions, bool act = true);
// The pause's rule: a frame's pause (P, a pad's Start, the window losing the focus) pauses a game
// being played, and a pause or a click plays a paused one on. True when the frame did either: its
// actions are spent on it.
bool pauseOrPlayOn(World& world, const FrameActions& actions);
// One frame of play from the player's actions, as the window plays it and a run recorded in it is
// replayed: the pause's rule, the fire button held back after a pause, then the step. `stepped`
// is what the step received (what a recording keeps).
struct PlayedStep {
    StepReport report;
    bool pauseChanged = false;
    FrameActions stepped;
};
PlayedStep playActions(World& world, double frameSeconds, const FrameActions& actions, TriggerAfterPause& trigger);

// ---- The proof in play ----
// How a level played out by the proof ended.
struct RoutePlay {
    GamePhase phase = GamePhase::Playing; // Won, Lost, or Playing when time ran out (stuck)
    LossCause cause = LossCause::None;
    double seconds = 0;         // on the rules' clock, from the first frame
    double nearestDarkness = 1e9;
    int shots = 0, misses = 0;
};
// Plays the loaded level as a person does, with the game's own frame pieces and fixed frames of
// 1/60 s: along `route` (points (x, z) from the start to beyond the win line; see maze's mapRoute
// for a person's way) at walking or sprinting speed, standing to turn at corners (a quarter turn
// takes the pace's seconds) and to turn to, find and aim at each enemy it notices (see PersonPace;
// the turn at the corners' pace, the aim the pace's seconds, then a shot; every shotsPerMiss-th
// shot goes beside it, and the next follows when the gun is ready).
struct PersonPace {
    double aimSeconds = personAimSeconds;
    double quarterTurnSeconds = personQuarterTurnSeconds;
    int shotsPerMiss = personShotsPerMiss; // 0: never misses
    // A creature within chasing range is noticed when it is in sight this far either side of where
    // the person looks (radians), or nearer than the hearing range from any side; the person then
    // turns to it at quarterTurnSeconds a quarter turn before the aim begins.
    float halfViewWidth = personHalfViewWidth;
    float hearingRange = personHearingRange;
};
// The proof's frames last this many microseconds (sixty a second, as a recorded run keeps time).
constexpr std::uint32_t proofFrameMicroseconds = 16667;
// `onFrame`, when given, hears each frame's actions before its step (to record the play).
RoutePlay playRoute(World& world, const std::vector<glm::vec2>& route, bool sprint, const PersonPace& pace = {},
                    const std::function<void(const FrameActions&)>& onFrame = nullptr);
// What a level must prove: level 1 and the game's mazes race the darkness (sprinting wins with
// raceMargin to spare, walking is caught); a player's own map only has to be won sprinting.
enum class ProofRules { Race, Winnable };
// The ways a proof plays (points (x, z), see playRoute): that of a person on their first try, who
// knows only that the line lies east and what they have seen on the way (maze's mapRoute with
// Walker::FirstTime), whom the proof holds to its rules; and that of one who knows the way (the
// shortest), played to say what knowing it is worth.
struct ProofRoutes {
    std::vector<glm::vec2> firstTime, knowing;
};
// Both ways of a text map.
ProofRoutes proofRoutes(const std::string& mapText);
// The proof's plays and its word: `refusal` empty when it passes, else what went wrong (and what
// one who knows the way did, when the first try lost). The knowing person's sprint is played when
// asked for, or to say so in a refusal; the walk only in a race.
struct ProofPlays {
    std::string refusal;
    RoutePlay firstTimeSprint, firstTimeWalk, knowingSprint;
};
// The proof of a level file: each play in a World of its own, the level loaded unseen (no GL
// needed); the game's World is not touched, and proofs on two threads at once are apart.
// `eastward`, when given, follows how far the first try's sprint has got from its start to the
// win line (0 to 1, the most so far), for any other thread to read.
ProofPlays playProof(const std::string& levelFile, const ProofRoutes& routes, ProofRules rules = ProofRules::Race,
                     const PersonPace& pace = {}, bool knowingToo = false, std::atomic<float>* eastward = nullptr);
// Its word alone: empty when it passes, else what went wrong.
std::string proveInPlay(const std::string& levelFile, const ProofRoutes& routes, ProofRules rules = ProofRules::Race,
                        const PersonPace& pace = {});
// How a play ended, in words ("won after 52.3 s, the darkness at its nearest 61.0").
std::string describePlay(const RoutePlay& play);

// How far making a maze has got, written by the thread that makes it and read by any other: the
// candidate of the seed's sequence being tried (from 1), whether it is being played out and how
// far east the play has got (see playProof); and a word from another thread to give up at the
// next candidate.
struct MakingProgress {
    std::atomic<int> candidate{0};
    std::atomic<bool> playingOut{false};
    std::atomic<float> eastward{0.0f};
    std::atomic<bool> givenUp{false};
};
// Makes the maze of a seed at `step` of a run (0: the first), proven by the builder and then in
// play (in Worlds of its own: the game's is not touched), and writes it into `folder` (made if
// missing) as mazeSEED.blt with its models and text map; `file` names the level file. Any thread
// may make one; `progress`, when given, follows it; `report`, when given, gets the proof's plays of
// the maze written (the knowing person's sprint too). Returns an empty text, or what failed.
std::string writeProvenMaze(std::uint64_t seed, int step, const std::string& folder, std::string& file,
                            MakingProgress* progress = nullptr, ProofPlays* report = nullptr);

} // namespace brelt
