// The map of what the player has seen: the level's floor in cells, each marked once the player
// could see its middle from the eye, a few cells a frame.
#include "gameplay/Gameplay.h"
#include "scene/Scene.h"
#include "state/State.h"

#include <btBulletDynamicsCommon.h>
#include <algorithm>
#include <cmath>

namespace brelt {

namespace {
// The level builder's cell; a level too large for `mostCells` a side gets larger cells.
constexpr float mapCellSize = 8.0f;
constexpr int mostCells = 256;
// A cell this far off is not seen in the dark, whatever lies between.
constexpr float sightReach = 48.0f;
// Sight checks each frame, taken in turn round the cells within sight's reach: all of them in a
// few frames.
constexpr int sightChecksPerFrame = 32;
// A cell's ground is looked at from above its walls' tops down to below the floor; a top higher
// than a crate's (3 at most) is a wall's.
constexpr float groundLookFrom = 40.0f, groundLookTo = -2.0f, wallLowestTop = 4.0f;

int cellIndexAt(const SeenMapRecord& seenMap, float x, float z) {
    const int column = int(std::floor((x - seenMap.originX) / seenMap.cellSize));
    const int row = int(std::floor((z - seenMap.originZ) / seenMap.cellSize));
    if (column < 0 || row < 0 || column >= seenMap.columns || row >= seenMap.rows) return -1;
    return row * seenMap.columns + column;
}
} // namespace

void startSeenMap(World& world) {
    SeenMapRecord& seenMap = world.seenMap;
    seenMap = SeenMapRecord{};
    btVector3 low(1e30f, 1e30f, 1e30f), high(-1e30f, -1e30f, -1e30f);
    for (const scene::Mesh* floor : world.level.floorMeshes) {
        if (!floor->staticBody || !floor->staticBody->body) continue;
        btVector3 bodyLow, bodyHigh;
        floor->staticBody->body->getAabb(bodyLow, bodyHigh);
        low.setMin(bodyLow);
        high.setMax(bodyHigh);
    }
    if (!(high.x() > low.x() && high.z() > low.z())) return; // no floor: no map
    const float width = high.x() - low.x(), depth = high.z() - low.z();
    seenMap.cellSize = std::max(mapCellSize, std::max(width, depth) / float(mostCells));
    seenMap.originX = low.x();
    seenMap.originZ = low.z();
    seenMap.columns = std::max(1, int(std::ceil(width / seenMap.cellSize - 0.01f)));
    seenMap.rows = std::max(1, int(std::ceil(depth / seenMap.cellSize - 0.01f)));
    seenMap.seen.assign(size_t(seenMap.columns * seenMap.rows), 0);
    // What stands at each cell's middle, looked at from above: the floor (or a crate on it), a wall
    // (its top higher than any crate's), or nothing.
    seenMap.ground.assign(seenMap.seen.size(), mapNoGround);
    for (int row = 0; row < seenMap.rows; ++row)
        for (int column = 0; column < seenMap.columns; ++column) {
            const float x = seenMap.originX + (float(column) + 0.5f) * seenMap.cellSize;
            const float z = seenMap.originZ + (float(row) + 0.5f) * seenMap.cellSize;
            const float hit = scene::fixedRayFraction(world.level, btVector3(x, groundLookFrom, z),
                                                      btVector3(x, groundLookTo, z));
            if (hit >= 1.0f) continue;
            const float height = groundLookFrom + (groundLookTo - groundLookFrom) * hit;
            seenMap.ground[size_t(row * seenMap.columns + column)] = height > wallLowestTop ? mapWall : mapFloor;
        }
    seenMap.playerX = world.level.playerStart.x;
    seenMap.playerZ = world.level.playerStart.z;
}

void noteSeenCells(World& world) {
    SeenMapRecord& seenMap = world.seenMap;
    if (seenMap.seen.empty() || !world.level.player) return;
    const glm::vec3 eye = world.level.player->position;
    seenMap.playerX = eye.x;
    seenMap.playerZ = eye.z;
    const int here = cellIndexAt(seenMap, eye.x, eye.z);
    if (here >= 0) seenMap.seen[size_t(here)] = 1;
    // Only the cells within sight's reach are checked, in turn: a frame costs the same and the
    // cells round the player are seen as soon in a maze of any size.
    const auto cellOf = [](float at, float origin, float size, int count) {
        return std::clamp(int(std::floor((at - origin) / size)), 0, count - 1);
    };
    const int firstColumn = cellOf(eye.x - sightReach, seenMap.originX, seenMap.cellSize, seenMap.columns);
    const int lastColumn = cellOf(eye.x + sightReach, seenMap.originX, seenMap.cellSize, seenMap.columns);
    const int firstRow = cellOf(eye.z - sightReach, seenMap.originZ, seenMap.cellSize, seenMap.rows);
    const int lastRow = cellOf(eye.z + sightReach, seenMap.originZ, seenMap.cellSize, seenMap.rows);
    const int width = lastColumn - firstColumn + 1, cells = width * (lastRow - firstRow + 1);
    for (int check = 0; check < std::min(sightChecksPerFrame, cells); ++check) {
        const int near = seenMap.nextCell % cells;
        seenMap.nextCell = (near + 1) % cells;
        const int i = (firstRow + near / width) * seenMap.columns + firstColumn + near % width;
        if (seenMap.seen[size_t(i)]) continue;
        const float x = seenMap.originX + (float(i % seenMap.columns) + 0.5f) * seenMap.cellSize;
        const float z = seenMap.originZ + (float(i / seenMap.columns) + 0.5f) * seenMap.cellSize;
        if (std::hypot(x - eye.x, z - eye.z) > sightReach) continue;
        // A wall's cell has its middle inside the wall: the ray stops at its face, and it stays unseen.
        if (scene::fixedRayFraction(world.level, btVector3(eye.x, eye.y, eye.z), btVector3(x, eye.y, z)) >= 1.0f)
            seenMap.seen[size_t(i)] = 1;
    }
}

} // namespace brelt
