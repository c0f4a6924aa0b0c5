// One step of the game: everything a frame changes, from the frame's time and the frame's actions,
// in one order for the window, the proof and a replay. What is seen and heard of it is reported;
// the window shows and plays it.
#include "gameplay/Gameplay.h"
#include "scene/Scene.h"
#include "state/State.h"

namespace brelt {

bool moveAndStep(World& world, const FrameActions& actions) {
    PaceRecord& pace = world.pace;
    bool step = false;
    if (actions.moves()) {
        applyMovement(world, actions);
        if (pace.footstepTimer > pace.footstepInterval) {
            step = true;
            pace.footstepTimer = 0.0f;
        }
    } else {
        idleStep(world);
    }
    if (pace.footstepTimer <= pace.footstepInterval) pace.footstepTimer = float(double(pace.footstepTimer) + world.deltaTime);
    return step;
}

bool fireWhenReady(World& world, bool held) {
    PaceRecord& pace = world.pace;
    if (held && pace.shotTimer > shotCooldown) {
        fireShot(world);
        pace.shotTimer = float(world.deltaTime);
        return true;
    }
    if (pace.shotTimer <= shotCooldown) pace.shotTimer = float(double(pace.shotTimer) + world.deltaTime);
    return false;
}

void advanceWorld(World& world, StepReport& report) {
    LevelRecord& level = world.level;
    updateWorld(world);
    report.darknessBefore = pointDistance(level.darkness->position, level.player->position);
    level.darkness->move(world.deltaTime, level.player->position, difficultyScale(world.game.difficulty).darknessPace);
}

bool advanceGame(World& world, StepReport& report) {
    // The player's position follows its capsule in every frame, also when the world stands still:
    // otherwise a player who walks back over the win line, or walks after losing, would keep a
    // stale position and the won state could never end.
    world.level.player->update(world.deltaTime);
    decidePhase(world);
    if (world.game.phase != GamePhase::Playing) return false;
    world.game.seconds += world.deltaTime;
    advanceWorld(world, report);
    decidePhase(world); // this frame's move may have crossed the line
    report.advanced = true;
    return true;
}

namespace {
// F10 and F11, pressed in this frame: they act from the next step, paused or not.
void switchRules(World& world, const FunctionKeys& keys) {
    RuleSwitches& rules = world.rules;
    if (keys.f10) rules.showDebugInfo = !rules.showDebugInfo;
    if (keys.f11) {
        rules.darknessMoving = !rules.darknessMoving;
        if (world.level.darkness) world.level.darkness->speed = rules.darknessMoving ? darknessMovingSpeed : 0.0f;
    }
    // The helps of practice count from the step after their key, as they act.
    if (!world.game.over())
        world.game.practice |= (rules.showDebugInfo ? practiceCannotLose : 0u) |
                               (rules.darknessMoving ? 0u : practiceDarknessStopped);
}
} // namespace

bool pauseOrPlayOn(World& world, const FrameActions& actions) {
    PhaseRecord& game = world.game;
    const bool paused = game.phase == GamePhase::Paused;
    const bool pause = !paused && game.phase == GamePhase::Playing && (actions.pause || actions.focusLost);
    const bool playOn = paused && (actions.pause || actions.click);
    if (!pause && !playOn) return false;
    game.phase = pause ? GamePhase::Paused : GamePhase::Playing;
    return true;
}

PlayedStep playActions(World& world, double frameSeconds, const FrameActions& actions, TriggerAfterPause& trigger) {
    PlayedStep played;
    // A press that pauses or plays on does nothing else; while paused nothing the player does moves
    // the game.
    played.pauseChanged = pauseOrPlayOn(world, actions);
    played.stepped = actions;
    played.stepped.fire = trigger.fires(actions.fire, played.pauseChanged && world.game.phase == GamePhase::Playing);
    played.report = stepGame(world, frameSeconds, played.stepped, !played.pauseChanged);
    return played;
}

StepReport stepGame(World& world, double frameSeconds, const FrameActions& actions, bool act) {
    StepReport report;
    world.deltaTime = frameSeconds;
    // The actions read since the last step act first, so that the world's step moves the player
    // as asked, and the frame drawn after it shows the turn and the shot. Paused or over, nothing
    // acts on the player: the end picture stands until Enter, R, a menu or Escape.
    if (act && world.game.phase == GamePhase::Playing) {
        turnView(world, actions.turn);
        report.footstep = moveAndStep(world, actions);
        report.shot = fireWhenReady(world, actions.fire);
        applySprint(world, actions.sprint);
    }
    advanceGame(world, report);
    switchRules(world, actions.toggles);
    return report;
}

} // namespace brelt
