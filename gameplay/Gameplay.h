// Public face of simulation and gameplay: the physics world, one step of the game, the world's
// per-frame update, the frame's actions acting on the player and the view, the rules, the map of
// what the player has seen, and the proof in play.
#pragma once

#include "state/State.h"

#include <glm/glm.hpp>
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
// debug mode 1 and the free sphere at (0, 50, 0).
void createPhysicsWorld(btIDebugDraw* debugDrawer);
// Deletes the world with its parts and the free sphere. Every scene object's body must have been
// detached first.
void releasePhysicsWorld();
// One world step of the frame: at most 10 fixed sub-steps of 1/60 s.
void stepPhysics(double frameTime);
// No wall, floor or crate between the eye and the point (true without a world).
bool inSight(glm::vec3 eye, glm::vec3 point);

// ---- Per-frame update ----
// The world's part of a frame: player, flashlight, bar texts, the enemies' chase, the world step,
// walls, contact damage, the moments of `feedback`. The darkness's glide follows it (advanceWorld).
void updateWorld();
// Where the flashlight hangs and shines, placed by placeFlashlight each frame; the frame loop
// hands it to the renderer.
extern LampPlace lamp;
// Flashlight 0.8 to the right of the eye and 0.5 below it, aimed at the surface under the aiming
// mark when it is near, along the view when it is far.
void placeFlashlight();
// The lamp's direction for an eye looking along `view` with the nearest surface that far ahead
// (-1: none).
glm::vec3 flashlightDirection(glm::vec3 eye, glm::vec3 view, glm::vec3 lamp, float surfaceDistance);

// ---- The map of what the player has seen ----
// A fresh map over the loaded level's floor, nothing seen.
void startSeenMap();
// The player's cell, and a few cells more checked for sight from the eye (a frame's share).
void noteSeenCells();

// ---- The frame's actions on the player ----
// Turns the view by `turn` (radians: x to the left, y up), the pitch held within 1.4 of level.
void turnView(glm::vec2 turn);
// The controller velocity of one movement key ('W', 'A', 'S' or 'D') for the current view.
glm::vec3 keyVelocity(char key);
// The frame's controller velocity for the movement axes: the keys' velocities weighted by the
// axes and summed, no faster than `moveSpeed` times the axes' length (at most 1).
glm::vec3 movementVelocity(const FrameActions& actions);
// One controller step at that velocity (none without movement), and the jump.
void applyMovement(const FrameActions& actions);
// The controller step of a frame without movement.
void idleStep();
// Left Shift held (or its like): sprint speed, quicker footsteps, louder breathing, the blur.
void applySprint(bool held);

// ---- Rules ----
// A shot along the aiming mark: the first enemy it meets (body or head) falls, with the hit on the
// aiming mark and its sound noted in `feedback`; a shot that strikes a wall, the floor or a crate
// leaves a spark there.
void fireShot();
// Counts the moments of `feedback` down by the frame's time and lets the shot enemies fall, each
// going once it has faded.
void settleFeedback(double frameTime);
bool enemyContactCallback(btManifoldPoint& point, const btCollisionObjectWrapper* first, int firstPart,
                          int firstIndex, const btCollisionObjectWrapper* second, int secondPart,
                          int secondIndex);
// A creature's touch that costs the player a point: the health, the edge flash on its side and the
// sound; the creature knocked back a step and staggering, the player pushed the other way.
void touchCostsPoint(scene::Enemy& enemy);
// Turns the touches seen since the last call into health loss (once per updated frame): each
// creature pressed into the player for touchPressSeconds (shorter on a harder game) costs a point.
void drainHealth(double frameTime);
// What ends the game now, if anything: a fall off the level, the darkness within reach, no health.
LossCause lossCauseNow();
bool isGameLost();
bool isLevelWon();
// The one place that decides how the game stands (`game`): a loss (not in the debug view) is
// latched with its cause; otherwise won while the player stands beyond the win line, else playing.
void decidePhase();

// ---- One step of the game ----
// What a step did that the window shows or plays (the proof and a replay need not).
struct StepReport {
    bool advanced = false;        // the world moved (the game is being played)
    bool shot = false, footstep = false;
    float darknessBefore = 0.0f;  // how far the darkness was before its glide
};
// The movement of the frame's actions (or the idle step without any) and the footstep timer; true
// when a footstep is due.
bool moveAndStep(const FrameActions& actions);
// The gun's timer: fires while held once the cooldown has passed (not in the first frame); true
// when it fired.
bool fireWhenReady(bool held);
// The world's part of a frame: updateWorld, then the darkness glides (noting in the report how
// far it was before).
void advanceWorld(StepReport& report);
// The rules' gate: the player follows its capsule and the rules decide; while playing, the rules'
// clock, the world and the darkness advance and the rules decide again. True (and noted in the
// report) if the world moved.
bool advanceGame(StepReport& report);
// One frame of the game, the one order of a frame for the window, the proof and a replay: the
// frame's actions on the player (unless paused, or `act` is false: the frame's input went to the
// pause), then the rules' gate with the world. Sets `deltaTime` to `frameSeconds`.
StepReport stepGame(double frameSeconds, const FrameActions& actions, bool act = true);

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
RoutePlay playRoute(const std::vector<glm::vec2>& route, bool sprint, const PersonPace& pace = {},
                    const std::function<void(const FrameActions&)>& onFrame = nullptr);
// What a level must prove: level 1 and the game's mazes race the darkness (sprinting wins with
// raceMargin to spare, walking is caught); a player's own map only has to be won sprinting.
enum class ProofRules { Race, Winnable };
// The proof of a level file. Loads the level unseen (no GL needed; a world is made if there is
// none), plays it and unloads it, leaving no level loaded. Empty when it passes, else what went
// wrong.
std::string proveInPlay(const std::string& levelFile, const std::vector<glm::vec2>& route,
                        ProofRules rules = ProofRules::Race, const PersonPace& pace = {});

} // namespace brelt
