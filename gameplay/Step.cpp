// One step of the game: everything a frame changes, from the frame's time and the frame's actions,
// in one order for the window, the proof and a replay. What is seen and heard of it is reported;
// the window shows and plays it.
#include "gameplay/Gameplay.h"
#include "scene/Scene.h"
#include "state/State.h"

namespace brelt {

bool moveAndStep(const FrameActions& actions) {
    bool step = false;
    if (actions.moves()) {
        applyMovement(actions);
        if (footstepTimer > footstepInterval) {
            step = true;
            footstepTimer = 0.0f;
        }
    } else {
        idleStep();
    }
    if (footstepTimer <= footstepInterval) footstepTimer = float(double(footstepTimer) + deltaTime);
    return step;
}

bool fireWhenReady(bool held) {
    if (held && shotTimer > shotCooldown) {
        fireShot();
        shotTimer = float(deltaTime);
        return true;
    }
    if (shotTimer <= shotCooldown) shotTimer = float(double(shotTimer) + deltaTime);
    return false;
}

void advanceWorld(StepReport& report) {
    updateWorld();
    report.darknessBefore = pointDistance(level.darkness->position, level.player->position);
    level.darkness->move(deltaTime, level.player->position);
}

bool advanceGame(StepReport& report) {
    // The player's position follows its capsule in every frame, also when the world stands still:
    // otherwise a player who walks back over the win line, or walks after losing, would keep a
    // stale position and the won state could never end.
    level.player->update(deltaTime);
    decidePhase();
    if (game.phase != GamePhase::Playing) return false;
    game.seconds += deltaTime;
    advanceWorld(report);
    decidePhase(); // this frame's move may have crossed the line
    report.advanced = true;
    return true;
}

StepReport stepGame(double frameSeconds, const FrameActions& actions, bool act) {
    StepReport report;
    deltaTime = frameSeconds;
    // The actions read since the last step act first, so that the world's step moves the player
    // as asked, and the frame drawn after it shows the turn and the shot. Paused, nothing acts;
    // over, the player still looks, walks and shoots.
    if (act && game.phase != GamePhase::Paused) {
        turnView(actions.turn);
        report.footstep = moveAndStep(actions);
        report.shot = fireWhenReady(actions.fire);
        applySprint(actions.sprint);
    }
    advanceGame(report);
    return report;
}

} // namespace brelt
