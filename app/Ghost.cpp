// The ghost of the best run: this game's way noted as it is played and kept beside the best run,
// the best run's way read when a level starts, where the ghost stands at each moment of the rules'
// clock, and how far ahead or behind it the player passes each corner of its way.
#include "app/App.h"
#include "scene/Scene.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace brelt {

namespace fs = std::filesystem;

namespace {

constexpr const char* ghostHeading = "brelt-ghost 1";
// Room for ten minutes of places before this game's way has to grow; a file of more than an
// hour's is no ghost of the game's.
constexpr std::size_t placesAhead = std::size_t(10 * 60 / ghostSampleSeconds);
constexpr std::size_t mostPlaces = std::size_t(60 * 60 / ghostSampleSeconds);

std::string ghostFile(const std::string& key) {
    const std::string folder = runsFolder();
    return folder.empty() ? "" : folder + "/best-" + runFileName(key) + ".ghost";
}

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

} // namespace

std::string ghostText(const std::vector<GhostPlace>& way) {
    std::string text = std::string(ghostHeading) + "\n";
    char line[128];
    for (const GhostPlace& place : way) {
        std::snprintf(line, sizeof line, "%.4f %.4f %.4f %.4f %.5f\n", double(place.seconds), double(place.position.x),
                      double(place.position.y), double(place.position.z), double(place.heading));
        text += line;
    }
    return text;
}

std::string readGhost(const std::string& text, std::vector<GhostPlace>& way) {
    way.clear();
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != ghostHeading) return "not a ghost of this game";
    for (int number = 2; std::getline(lines, line); ++number) {
        GhostPlace place;
        char rest = 0;
        const int read = std::sscanf(line.c_str(), "%f %f %f %f %f %c", &place.seconds, &place.position.x, &place.position.y,
                                     &place.position.z, &place.heading, &rest);
        const bool finite = std::isfinite(place.seconds) && std::isfinite(place.position.x) && std::isfinite(place.position.y) &&
                            std::isfinite(place.position.z) && std::isfinite(place.heading);
        if (read != 5 || !finite || std::fabs(place.position.x) > 1e6f || std::fabs(place.position.y) > 1e6f ||
            std::fabs(place.position.z) > 1e6f || std::fabs(place.heading) > 1e6f) {
            way.clear();
            return "line " + std::to_string(number) + " is not a place";
        }
        if ((!way.empty() && !(place.seconds > way.back().seconds)) || place.seconds < 0.0f || way.size() >= mostPlaces) {
            way.clear();
            return "line " + std::to_string(number) + " is out of time's order";
        }
        way.push_back(place);
    }
    return "";
}

GhostPlace ghostPlaceAt(const std::vector<GhostPlace>& way, double seconds) {
    if (way.empty()) return GhostPlace{};
    if (seconds <= way.front().seconds) return way.front();
    if (seconds >= way.back().seconds) return way.back();
    std::size_t low = 0, high = way.size() - 1; // way[low] before, way[high] after
    while (high - low > 1) {
        const std::size_t middle = (low + high) / 2;
        (way[middle].seconds <= seconds ? low : high) = middle;
    }
    const GhostPlace& a = way[low];
    const GhostPlace& b = way[high];
    const float share = float((seconds - a.seconds) / double(b.seconds - a.seconds));
    GhostPlace between;
    between.seconds = float(seconds);
    between.position = a.position + (b.position - a.position) * share;
    between.heading = a.heading + (b.heading - a.heading) * share;
    return between;
}

void startGhost() {
    ghost.current.clear();
    ghost.current.reserve(placesAhead);
    ghost.best.clear();
    ghost.corners.clear();
    ghost.nextCorner = 0;
    ghost.passing = std::size_t(-1);
    ghost.nextSample = 0.0;
    ghost.leadShownUntil = -1.0;
    if (playingBack()) return; // a replay has no ghost
    const std::string path = ghostFile(levelKey());
    std::error_code error;
    if (path.empty() || !fs::is_regular_file(path, error) || fs::file_size(path, error) > mostPlaces * 64) return;
    std::ifstream file(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string why = readGhost(text, ghost.best);
    if (!why.empty()) std::fprintf(stderr, "The ghost %s is not used: %s\n", path.c_str(), why.c_str());
    ghost.corners = cornersOf(ghost.best);
    if (ghost.present()) {
        const GhostPlace start = ghostPlaceAt(ghost.best, 0.0);
        ghost.position = start.position;
        ghost.heading = start.heading;
    }
}

void followGhost() {
    if (!level.player || game.phase == GamePhase::Paused) return;
    // This game's way, a place every so often while it is played (no allocation: room was made).
    if (game.phase == GamePhase::Playing && game.seconds >= ghost.nextSample && ghost.current.size() < mostPlaces) {
        ghost.current.push_back(GhostPlace{float(game.seconds), level.player->position, horizontalAngle});
        ghost.nextSample = game.seconds + ghostSampleSeconds;
    }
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

void keepGhost() {
    const std::string path = ghostFile(levelKey());
    if (path.empty()) return;
    const std::string why = replaceFileWhole(path, ghostText(ghost.current));
    if (!why.empty()) std::fprintf(stderr, "Cannot keep the ghost in %s: %s\n", path.c_str(), why.c_str());
}

} // namespace brelt
