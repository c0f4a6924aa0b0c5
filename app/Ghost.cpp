// The ghost of the best run: this game's way noted as it is played and kept beside the best run,
// the best run's way read when a level starts, where the ghost stands at each moment of the rules'
// clock, and how far ahead or behind it the player passes each corner of its way.
#include "app/App.h"
#include "app/Runs.h"
#include "scene/Scene.h"
#include "ui/Ui.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace brelt {

namespace fs = std::filesystem;

namespace {

// The best run's way and this game's: the ghost's own record, read by others through ghostState.
GhostRecord ghost;
// A board's run raced: its way, for the games of its level key.
struct RaceRecord {
    std::string levelKey;
    std::vector<GhostPlace> way;
};
RaceRecord race;

// A place of a game's way noted every ghostSampleSeconds while it is played; false once the way is
// as long as a ghost's may be.
void notePlace(std::vector<GhostPlace>& way, double& nextSample, const World& world) {
    const PhaseRecord& game = world.game;
    if (game.phase != GamePhase::Playing || game.seconds < nextSample || way.size() >= ghostMostPlaces) return;
    way.push_back(GhostPlace{float(game.seconds), world.level.player->position, world.horizontalAngle});
    nextSample = game.seconds + ghostSampleSeconds;
}

// Room for ten minutes of places before this game's way has to grow.
constexpr std::size_t placesAhead = std::size_t(10 * 60 / ghostSampleSeconds);

// The corners of a way: where it turns by more than 45 degrees over steps of a few units.
std::vector<GhostPlace> cornersOf(const std::vector<GhostPlace>& way) {
    std::vector<GhostPlace> steps; // places a step apart along the way
    for (const GhostPlace& place : way) {
        const glm::vec2 at(place.position.x, place.position.z);
        if (steps.empty() || glm::length(at - glm::vec2(steps.back().position.x, steps.back().position.z)) >= ghostCornerStep)
            steps.push_back(place);
    }
    std::vector<GhostPlace> corners;
    for (std::size_t i = 1; i + 1 < steps.size(); ++i) {
        const auto flat = [&](std::size_t k) { return glm::vec2(steps[k].position.x, steps[k].position.z); };
        const glm::vec2 in = glm::normalize(flat(i) - flat(i - 1)), out = glm::normalize(flat(i + 1) - flat(i));
        if (glm::dot(in, out) >= ghostCornerCosine) continue;
        const bool near = !corners.empty() &&
                          glm::length(flat(i) - glm::vec2(corners.back().position.x, corners.back().position.z)) < 2.0f * ghostCornerStep;
        if (!near) corners.push_back(steps[i]);
    }
    return corners;
}

// The way the ghost follows set out: where it starts, and the corners it turns.
void followTheWay() {
    ghost.corners = cornersOf(ghost.best);
    if (ghost.present()) {
        const GhostPlace start = ghostPlaceAt(ghost.best, 0.0);
        ghost.position = start.position;
        ghost.heading = start.heading;
    }
}

// The best run's way of this level, read from its file.
void readBestWay() {
    const std::string path = bestGhostFile(ghost.levelKey);
    std::error_code error;
    if (path.empty() || !fs::is_regular_file(path, error) || fs::file_size(path, error) > ghostMostPlaces * 64) return;
    std::string text;
    readWholeFile(path, text); // a file that cannot be read is no ghost: readGhost says so
    const std::string why = readGhost(text, ghost.best);
    if (!why.empty()) std::fprintf(stderr, "The ghost %s is not used: %s\n", path.c_str(), why.c_str());
    followTheWay();
}

// This game's way noted, the ghost placed at the rules' time and a corner of its way passed.
void followWay(const World& world) {
    const LevelRecord& level = world.level;
    const PhaseRecord& game = world.game;
    if (!level.player || game.phase == GamePhase::Paused) return;
    // This game's way, a place every so often while it is played (no allocation: room was made).
    notePlace(ghost.current, ghost.nextSample, world);
    if (!ghost.present()) return;
    const GhostPlace now = ghostPlaceAt(ghost.best, game.seconds);
    ghost.position = now.position;
    ghost.heading = now.heading;
    // A corner of the ghost's way is passed when the player, having come within reach of it, goes
    // out of reach again: how much later than the ghost the player was nearest it.
    const glm::vec2 player(level.player->position.x, level.player->position.z);
    const auto distanceTo = [&](std::size_t i) {
        return glm::length(player - glm::vec2(ghost.corners[i].position.x, ghost.corners[i].position.z));
    };
    if (ghost.passing != std::size_t(-1)) {
        const float distance = distanceTo(ghost.passing);
        if (distance < ghost.nearest) {
            ghost.nearest = distance;
            ghost.nearestAt = game.seconds;
        } else if (distance > ghostCornerReach) {
            ghost.lead = ghost.nearestAt - double(ghost.corners[ghost.passing].seconds);
            ghost.leadShownUntil = game.seconds + ghostLeadShownSeconds;
            ghost.nextCorner = ghost.passing + 1;
            ghost.passing = std::size_t(-1);
        }
        return;
    }
    for (std::size_t i = ghost.nextCorner; i < ghost.corners.size(); ++i)
        if (distanceTo(i) <= ghostCornerReach) {
            ghost.passing = i;
            ghost.nearest = distanceTo(i);
            ghost.nearestAt = game.seconds;
            break;
        }
}

} // namespace

std::vector<GhostPlace> wayOfRun(const RunRecording& run, const std::string& levelFile) {
    std::vector<GhostPlace> way;
    double nextSample = 0.0;
    replayRun(run, levelFile, [&](const World& world) { notePlace(way, nextSample, world); });
    return way;
}

void raceGhost(const std::string& levelKey, std::vector<GhostPlace> way) {
    race = RaceRecord{levelKey, std::move(way)};
}

void forgetRace() {
    race = RaceRecord{};
}

void startGhost(const std::string& levelKey) {
    ghost.levelKey = levelKey;
    ghost.current.clear();
    ghost.current.reserve(placesAhead);
    ghost.best.clear();
    ghost.corners.clear();
    ghost.nextCorner = 0;
    ghost.passing = std::size_t(-1);
    ghost.nextSample = 0.0;
    ghost.leadShownUntil = -1.0;
    if (playingBack()) {
        // a replay has no ghost
    } else if (!race.way.empty() && race.levelKey == levelKey) {
        ghost.best = race.way;
        followTheWay();
    } else {
        readBestWay();
    }
    ui::tellGhostLead(ghost.lead, ghost.leadShownUntil);
}

void followGhost(const World& world) {
    followWay(world);
    // How far ahead the player is, for the player's display.
    ui::tellGhostLead(ghost.lead, ghost.leadShownUntil);
}

const GhostRecord& ghostState() {
    return ghost;
}

GhostStand ghostStand() {
    return GhostStand{ghost.present(), ghost.position, ghost.heading};
}

std::string bestGhostFile(const std::string& key) {
    const std::string folder = runsFolder();
    return folder.empty() ? "" : folder + "/best-" + runFileName(key) + ".ghost";
}

std::string stageGhost(StagedFiles& staged) {
    const std::string path = bestGhostFile(ghost.levelKey);
    if (path.empty()) return "the game has no folder for its runs";
    const std::string why = staged.stage(path, ghostText(ghost.current));
    if (!why.empty()) std::fprintf(stderr, "Cannot keep the ghost in %s: %s\n", path.c_str(), why.c_str());
    return why;
}

} // namespace brelt
