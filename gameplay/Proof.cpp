// The proof in play: a level played out by the game's own pieces as a person on their first try
// would play it (finding the way by what they see, at a person's pace, missing now and then, off
// the middle of the corridors), once sprinting (who must win with the darkness well behind) and
// once walking (who must be caught by the darkness); and the game's own mazes written once they
// are proven so.
#include "gameplay/Gameplay.h"
#include "maze/Maze.h"
#include "scene/Scene.h"
#include "state/State.h"

#include <btBulletDynamicsCommon.h>
#include <filesystem>
#include <algorithm>
#include <cmath>
#include <map>
#include <thread>

namespace brelt {

namespace {

// Sixty frames a second, in whole microseconds as a recorded run keeps them.
constexpr double frameSeconds = proofFrameMicroseconds / 1e6;
// A person finds and aims at a creature, and turns at a corner, at their own pace (state's
// person numbers). An enemy still standing after this many aims is left to the rules.
constexpr int aimsPerEnemy = 3;
// A shot that misses goes this far over the creature's middle: clear of its head, and of every
// creature beside or behind it.
constexpr float missAbove = enemyHalfHeight + 3.0f;
// A route point counts as reached this near (in x and z).
constexpr float pointReached = 0.5f;
// Longer than any level needs: a player still out by then is stuck.
constexpr double longestPlay = 300.0;

// The view's angles looking from `eye` at `point`.
glm::vec2 anglesTowards(glm::vec3 eye, glm::vec3 point) {
    const glm::vec3 d = point - eye;
    return glm::vec2(float(std::atan2(d.x, d.z)), float(std::atan2(d.y, std::hypot(d.x, d.z))));
}

// How far a person looking along `yaw` must turn to face the point: radians, positive to the left
// (the heading growing), the short way round.
double turnTowards(glm::vec3 eye, double yaw, glm::vec3 point) {
    return std::remainder(double(anglesTowards(eye, point).x) - yaw, 2.0 * M_PI);
}

// True when a person looking along `yaw` notices a creature to shoot at: within chasing range and in
// sight, and either within the view's width or near enough to be heard from wherever it is. One
// heard behind a wall is no target yet.
bool notices(const World& world, glm::vec3 eye, float yaw, const scene::Enemy& enemy, const PersonPace& pace) {
    const glm::vec3 centre = enemy.centre();
    const float distance = pointDistance(centre, eye);
    if (distance >= enemyChaseRange) return false;
    const bool seen = std::fabs(turnTowards(eye, yaw, centre)) <= pace.halfViewWidth;
    return (distance < pace.hearingRange || seen) && inSight(world, eye, centre);
}

// The angle between the way into a route point and the way out of it, in radians.
double cornerAngle(glm::vec2 before, glm::vec2 at, glm::vec2 after) {
    const glm::vec2 in = at - before, out = after - at;
    return std::fabs(std::atan2(double(in.x) * out.y - double(in.y) * out.x, double(glm::dot(in, out))));
}

} // namespace

RoutePlay playRoute(World& world, const std::vector<glm::vec2>& route, bool sprint, const PersonPace& pace,
                    const std::function<void(const FrameActions&)>& onFrame) {
    RoutePlay play;
    size_t next = 1;
    double standing = 0;   // seconds still to stand (turning or aiming)
    int aimedAt = -1;      // the enemy the player is aiming at, shot when the stand ends
    bool firing = false;   // the button held until the gun fires
    bool missing = false;  // the shot being fired goes over the enemy
    double turning = 0;    // seconds still to turn towards the enemy before aiming
    double turnLength = 0; // the whole turn's seconds
    float turnFrom = 0;    // the view's heading when the turn began
    double turnWay = 1;    // 1 turning left (the heading growing), -1 right
    std::map<int, int> aimsAt;
    while (play.seconds < longestPlay && !world.game.over()) {
        // The person's frame: what to do next, from where things stand.
        FrameActions actions;
        actions.sprint = sprint;
        const glm::vec3 eye = world.level.player->position;
        glm::vec2 look(world.horizontalAngle, 0.0f);
        const scene::Enemy* target = nullptr;
        for (const scene::Enemy* enemy : world.level.enemies)
            if (enemy->number == aimedAt) target = enemy;
        if (aimedAt >= 0 && !target) {
            aimedAt = -1; // gone (the rules took it): nothing left to aim at
            standing = turning = 0;
            firing = false;
        }
        if (target && turning > 0) {
            // Turning towards it at a person's pace, as at a corner, before the aim begins.
            turning -= frameSeconds;
            const double share = std::clamp(1.0 - turning / turnLength, 0.0, 1.0);
            // The way it began, even when the creature crosses straight behind meanwhile.
            double towards = turnTowards(eye, turnFrom, target->centre());
            if (towards * turnWay < 0.0) towards += turnWay * 2.0 * M_PI;
            look = glm::vec2(float(turnFrom + towards * share), 0.0f);
        } else if (target && (firing || standing > 0)) {
            standing -= frameSeconds;
            look = anglesTowards(eye, target->centre());
            if (standing <= 0 && !firing) {
                firing = true;
                missing = pace.shotsPerMiss > 0 && (play.shots + 1) % pace.shotsPerMiss == 0;
            }
            if (firing && missing) look = anglesTowards(eye, target->centre() + glm::vec3(0.0f, missAbove, 0.0f));
            actions.fire = firing;
        } else if (standing > 0) {
            standing -= frameSeconds; // turning at a corner
        } else {
            for (const scene::Enemy* enemy : world.level.enemies) {
                if (aimsAt[enemy->number] < aimsPerEnemy && notices(world, eye, world.horizontalAngle, *enemy, pace)) {
                    ++aimsAt[enemy->number];
                    aimedAt = enemy->number;
                    turnFrom = world.horizontalAngle;
                    const double off = turnTowards(eye, turnFrom, enemy->centre());
                    turnWay = off < 0.0 ? -1.0 : 1.0;
                    turning = turnLength = pace.quarterTurnSeconds * std::fabs(off) / (M_PI / 2);
                    standing = pace.aimSeconds;
                    look = glm::vec2(world.horizontalAngle, 0.0f);
                    break;
                }
            }
            const glm::vec2 here(eye.x, eye.z);
            while (aimedAt < 0 && next < route.size() && glm::length(route[next] - here) < pointReached) {
                if (next + 1 < route.size())
                    standing += pace.quarterTurnSeconds *
                                cornerAngle(route[next - 1], route[next], route[next + 1]) / (M_PI / 2);
                ++next;
            }
            if (aimedAt < 0 && standing <= 0 && next < route.size()) {
                const glm::vec2 way = route[next] - here;
                look = glm::vec2(float(std::atan2(way.x, way.y)), 0.0f);
                actions.moveForward = 1.0f;
            }
        }
        // The short way round, as a person turns.
        const float left = float(std::remainder(double(look.x) - double(world.horizontalAngle), 2.0 * M_PI));
        actions.turn = glm::vec2(left, look.y - world.verticalAngle);

        // The game's own step, as the window runs it.
        if (onFrame) onFrame(actions);
        const StepReport step = stepGame(world, frameSeconds, actions);
        if (step.shot) {
            ++play.shots;
            if (missing) {
                // Still aimed at the enemy, the button held: the next shot when the gun is ready.
                ++play.misses;
                missing = false;
            } else {
                firing = false;
                aimedAt = -1;
            }
        }
        play.nearestDarkness =
            std::min(play.nearestDarkness, double(pointDistance(world.level.darkness->position, world.level.player->position)));
        play.seconds += frameSeconds;
    }
    play.phase = world.game.phase;
    play.cause = world.game.lossCause;
    return play;
}

std::string describePlay(const RoutePlay& play) {
    const std::string when = " after " + formatReal(play.seconds) + " s, the darkness at its nearest " +
                             formatReal(play.nearestDarkness);
    if (play.phase == GamePhase::Won) return "won" + when;
    if (play.phase == GamePhase::Playing) return "still short of the line (stuck)" + when;
    switch (play.cause) {
    case LossCause::Darkness: return "caught by the darkness" + when;
    case LossCause::Enemies: return "killed by the enemies" + when;
    case LossCause::Fall: return "fell" + when;
    case LossCause::None: break;
    }
    return "lost" + when;
}

ProofRoutes proofRoutes(const std::string& mapText) {
    ProofRoutes routes;
    for (const maze::RoutePoint& p : maze::mapRoute(mapText, personStrayShare, maze::Walker::FirstTime))
        routes.firstTime.emplace_back(p.x, p.z);
    for (const maze::RoutePoint& p : maze::mapRoute(mapText)) routes.knowing.emplace_back(p.x, p.z);
    return routes;
}

ProofPlays playProof(const std::string& levelFile, const ProofRoutes& routes, ProofRules rules, const PersonPace& pace,
                     bool knowingToo, std::atomic<float>* eastward) {
    ProofPlays plays;
    if (routes.firstTime.size() < 2) {
        plays.refusal = "a person who has never seen the level, taking the way that leads most nearly east, never "
                        "reaches the line";
        return plays;
    }
    // Each play in a World of its own, made afresh: the same level plays the same whether the game
    // is being played meanwhile (inside a run) or not (a maze from the command line), and so the
    // walk plays on a thread of its own beside the sprint.
    const bool race = rules == ProofRules::Race;
    const auto play = [&](RoutePlay& into, const std::vector<glm::vec2>& route, bool sprint, bool followed) {
        OwnWorld world;
        world->level.unseen = true;
        loadLevel(*world, levelFile);
        const float from = world->level.player ? world->level.player->position.x : 0.0f;
        const auto east = [&](const FrameActions&) {
            const float share = (world->level.player->position.x - from) / std::max(1.0f, winLineX - from);
            if (share > eastward->load()) eastward->store(std::clamp(share, 0.0f, 1.0f));
        };
        into = playRoute(*world, route, sprint, pace, followed && eastward ? east : std::function<void(const FrameActions&)>());
    };
    const bool knowing = routes.knowing.size() >= 2;
    std::thread second;
    if (race) second = std::thread(play, std::ref(plays.firstTimeWalk), std::cref(routes.firstTime), false, false);
    else if (knowingToo && knowing) second = std::thread(play, std::ref(plays.knowingSprint), std::cref(routes.knowing), true, false);
    play(plays.firstTimeSprint, routes.firstTime, true, true);
    if (second.joinable()) second.join();
    const bool lostFirstTry = plays.firstTimeSprint.phase != GamePhase::Won ||
                              (race && plays.firstTimeSprint.nearestDarkness < raceMargin);
    if (race && knowing && (knowingToo || lostFirstTry)) play(plays.knowingSprint, routes.knowing, true, false);

    // A refusal says what the one who knows the way would have done, so that the fault shows: the
    // way, not the fight.
    const std::string knowingSaid = plays.knowingSprint.seconds > 0
                                        ? "; one who knows the way, sprinting it, " + describePlay(plays.knowingSprint)
                                        : std::string();
    if (plays.firstTimeSprint.phase != GamePhase::Won)
        plays.refusal = "sprinting it on a first try: " + describePlay(plays.firstTimeSprint) + knowingSaid;
    else if (race && plays.firstTimeSprint.nearestDarkness < raceMargin)
        plays.refusal = "sprinting it on a first try must keep the darkness " + formatInt(int(raceMargin)) +
                        " units behind: " + describePlay(plays.firstTimeSprint) + knowingSaid;
    else if (race && (plays.firstTimeWalk.phase != GamePhase::Lost || plays.firstTimeWalk.cause != LossCause::Darkness))
        plays.refusal = "walking it on a first try must be caught by the darkness: " + describePlay(plays.firstTimeWalk);
    return plays;
}

std::string proveInPlay(const std::string& levelFile, const ProofRoutes& routes, ProofRules rules,
                        const PersonPace& pace) {
    return playProof(levelFile, routes, rules, pace, false).refusal;
}

std::string writeProvenMaze(std::uint64_t seed, int step, const std::string& folder, std::string& file,
                            MakingProgress* progress, ProofPlays* report) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    bool written = true;
    const auto givenUp = [&] { return progress && progress->givenUp; };
    // The builder's proof chooses; the game has the last word by playing each choice out.
    const auto playsOut = [&](const maze::ProvenMaze& candidate) {
        if (givenUp()) return true; // no more candidates
        if (progress) progress->candidate = candidate.candidates;
        written = written && maze::writeMaze(candidate, folder, file);
        if (!written) return true; // no use trying others where nothing can be written
        if (progress) {
            progress->eastward = 0.0f;
            progress->playingOut = true;
        }
        const ProofPlays plays = playProof(file, proofRoutes(candidate.mapText), ProofRules::Race, {}, report != nullptr,
                                           progress ? &progress->eastward : nullptr);
        if (report) *report = plays;
        const bool passed = plays.refusal.empty();
        if (progress) progress->playingOut = false;
        return passed;
    };
    const maze::ProvenMaze made = maze::provenMaze(seed, step, playsOut);
    if (givenUp()) return "The maze was given up";
    if (error || !written)
        return "Cannot write the maze into " + folder + (error ? ": " + error.message() : std::string());
    if (made.mapText.empty()) return "No maze passed its proof from seed " + std::to_string(seed) + " on";
    return "";
}

} // namespace brelt
