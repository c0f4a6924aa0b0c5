// The maze holds the player and the enemies: the real level 1, the real character controller and
// the real enemies, with the player pressed into every wall side and corner the enemies can reach
// by an enemy chasing from behind while walking and sliding along the wall, at 3, 10, 30 and 60
// frames per second.
#include "support/TestSupport.h"

#include "app/App.h"
#include "gameplay/Gameplay.h"
#include "scene/Scene.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

using namespace brelt;
using testing_support::testSession;
using testing_support::testWorld;
using testing_support::GameFolder;
using testing_support::GameWorld;

namespace {

// Level 1's cells as the content generator builds them from its map: 8 x 8 cells, column 1
// starting at x = 0, row 0 at z = 4.
struct MazeMap {
    std::vector<std::string> rows;

    MazeMap() {
        std::ifstream file(std::string(BRELT_SOURCE_DIR) + "/tools/content/level1.map");
        std::string line;
        while (std::getline(file, line))
            if (!line.empty() && line[0] != ';' && line.rfind("enemy", 0) != 0 && line.rfind("darkness", 0) != 0)
                rows.push_back(line);
    }
    char at(int col, int row) const {
        if (row < 0 || row >= int(rows.size()) || col < 0 || col >= int(rows[0].size())) return '#';
        return rows[size_t(row)][size_t(col)];
    }
    static int colOf(float x) { return int(std::floor(x / 8.0f)) + 1; }
    static int rowOf(float z) { return int(std::floor((z - 4.0f) / 8.0f)); }
    char cellAt(float x, float z) const { return at(colOf(x), rowOf(z)); }
    static glm::vec2 centre(int col, int row) { return {8.0f * float(col) - 4.0f, 8.0f * float(row) + 8.0f}; }
};

struct Push {
    glm::vec2 spot;   // where the player starts, against the wall
    glm::vec2 inward; // unit direction into the wall (or into the corner)
};

// Every wall side of a floor cell, and every inner corner of two walls, with the player's capsule
// (radius 1) just touching the wall.
std::vector<Push> pushesOf(const MazeMap& map) {
    std::vector<Push> pushes;
    const int sides[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (int row = 0; row < int(map.rows.size()); ++row)
        for (int col = 0; col < int(map.rows[0].size()); ++col) {
            const char c = map.at(col, row);
            if (c == '#' || c == '~' || c == 'C' || c == 'X') continue;
            const glm::vec2 centre = MazeMap::centre(col, row);
            std::vector<glm::vec2> walls;
            for (const auto& s : sides)
                if (map.at(col + s[0], row + s[1]) == '#') {
                    const glm::vec2 in{float(s[0]), float(s[1])};
                    walls.push_back(in);
                    pushes.push_back({centre + 2.9f * in, in});
                }
            for (size_t i = 0; i < walls.size(); ++i)
                for (size_t j = i + 1; j < walls.size(); ++j)
                    if (glm::dot(walls[i], walls[j]) == 0.0f) {
                        const glm::vec2 in = walls[i] + walls[j];
                        pushes.push_back({centre + 2.9f * in, glm::normalize(in)});
                    }
        }
    return pushes;
}

void placeEnemy(scene::Enemy* enemy, glm::vec2 at) {
    btTransform t;
    t.setIdentity();
    t.setOrigin(btVector3(at.x, 2.0f, at.y));
    enemy->body()->setWorldTransform(t);
    enemy->body()->getMotionState()->setWorldTransform(t);
    enemy->body()->setLinearVelocity(btVector3(0, 0, 0));
    enemy->body()->setAngularVelocity(btVector3(0, 0, 0));
    enemy->body()->activate(true);
    enemy->safeOrigin = t.getOrigin(); // a deliberate jump, not a crossing
}

struct Figures {
    int pushes = 0, frames = 0, faultFrames = 0;
    double seconds = 0.0, deepest = 0.0;
    std::vector<std::string> faults;
};

// Distance by which a point's circle of radius r reaches into wall cells (0 when clear).
double wallOverlap(const MazeMap& map, glm::vec2 p, float r) {
    double deepest = 0.0;
    for (int dc = -1; dc <= 1; ++dc)
        for (int dr = -1; dr <= 1; ++dr) {
            const int col = MazeMap::colOf(p.x) + dc, row = MazeMap::rowOf(p.y) + dr;
            if (map.at(col, row) != '#') continue;
            const glm::vec2 lo(8.0f * float(col) - 8.0f, 8.0f * float(row) + 4.0f), hi = lo + glm::vec2(8.0f);
            const glm::vec2 nearest = glm::clamp(p, lo, hi);
            const double d = double(glm::length(p - nearest));
            if (d < r) deepest = std::max(deepest, double(r) - d);
        }
    return deepest;
}

// A body inside a wall cell above the floor, or one that went below the floor anywhere but into
// a pit, is a fault; a body falling in a pit is not followed further. `height` is where the body
// was last frame.
void check(Figures& f, const MazeMap& map, const std::string& what, glm::vec3 at, float& height) {
    const char cell = map.cellAt(at.x, at.z);
    const bool fell = height >= 0.0f && at.y < 0.0f;
    if (height >= 0.0f && ((at.y >= 0.0f && cell == '#') || (fell && cell != '~'))) {
        ++f.faultFrames;
        if (f.faults.size() < 8)
            f.faults.push_back(what + " at (" + std::to_string(at.x) + ", " + std::to_string(at.y) + ", " +
                               std::to_string(at.z) + ") during push " + std::to_string(f.pushes));
    }
    height = at.y;
}

Figures pushAround(const MazeMap& map, double frameTime) {
    GameFolder folder;
    GameWorld world(true); // the whole start-up, level 1 included
    testWorld().rules.darknessMoving = false;
    testWorld().level.darkness->position = glm::vec3(-900, 5, 48);
    Figures f;
    float playerHeight = testWorld().level.player->position.y;
    std::vector<float> enemyHeights(testWorld().level.enemies.size(), 0.0f);
    const double secondsPerPush = 2.0;
    const int framesPerPush = int(std::lround(secondsPerPush / frameTime));
    for (const Push& push : pushesOf(map)) {
        ++f.pushes;

        testWorld().level.player->controller()->warp(btVector3(push.spot.x, 5.0f, push.spot.y));
        testWorld().level.player->controller()->reset(testWorld().physics.dynamicsWorld);
        testWorld().level.player->update(0.0);
        testWorld().level.player->safePosition = testWorld().level.player->position; // a deliberate jump, not a crossing
        playerHeight = testWorld().level.player->position.y;
        testWorld().horizontalAngle = std::atan2(push.inward.x, push.inward.y);
        testWorld().verticalAngle = 0.0f;
        turnView(testWorld(), {0.0f, 0.0f});
        testWorld().pace.moveSpeed = 20.0f; // sprinting
        // The nearest enemy comes from behind; the others wait where they are.
        // The next enemy in turn comes from behind, unless another already stands there; the
        // others stay where the earlier pushes left them.
        const size_t chaser = size_t(f.pushes) % testWorld().level.enemies.size();
        const glm::vec2 behind = push.spot - 4.0f * push.inward;
        bool free = true;
        for (scene::Enemy* e : testWorld().level.enemies) {
            const btVector3 o = e->body()->getWorldTransform().getOrigin();
            free = free && glm::length(glm::vec2(o.x(), o.z()) - behind) > 3.0f;
        }
        if (free) {
            placeEnemy(testWorld().level.enemies[chaser], behind);
            enemyHeights[chaser] = 2.0f;
        }
        // The reset emptied the capsule's list of what it overlaps; the world finds it anew, as
        // its next step would.
        testWorld().physics.dynamicsWorld->performDiscreteCollisionDetection();
        for (int i = 0; i < framesPerPush; ++i) {
            testWorld().deltaTime = frameTime;
            FrameActions keys;
            keys.moveForward = 1.0f;
            // The second half slides along the wall: forward and sideways.
            if (i > framesPerPush / 2) keys.moveRight = i / 10 % 2 ? -1.0f : 1.0f;
            movementAndFootsteps(testWorld(), testSession(), keys);
            updateScene(testWorld(), testSession());
            testWorld().level.player->health = 10; // nothing ends this run
            ++f.frames;
            const glm::vec2 at(testWorld().level.player->position.x, testWorld().level.player->position.z);
            if (testWorld().level.player->position.y >= 0.0f) f.deepest = std::max(f.deepest, wallOverlap(map, at, 1.0f));
            check(f, map, "player", testWorld().level.player->position, playerHeight);
            for (size_t e = 0; e < testWorld().level.enemies.size(); ++e) {
                const btVector3 o = testWorld().level.enemies[e]->body()->getWorldTransform().getOrigin();
                check(f, map, "enemy " + std::to_string(testWorld().level.enemies[e]->number), glm::vec3(o.x(), o.y(), o.z()),
                      enemyHeights[e]);
            }
        }
        f.seconds += secondsPerPush;
    }
    return f;
}

} // namespace

TEST(Maze, HoldsThePlayerAndTheEnemiesAgainstEveryWallAtAnyFrameRate) {
    const MazeMap map;
    ASSERT_EQ(map.rows.size(), 11u);
    // 3 frames a second: a slow machine with the debug view on.
    for (const double fps : {3.0, 10.0, 30.0, 60.0}) {
        const Figures f = pushAround(map, 1.0 / fps);
        std::printf("%.0f fps: %d pushes, %d frames, %.0f s simulated; deepest reach into a wall %.3f; %d faults\n",
                    fps, f.pushes, f.frames, f.seconds, f.deepest, f.faultFrames);
        EXPECT_GT(f.pushes, 150);
        EXPECT_LE(f.deepest, 0.1) << fps << " fps: the capsule went that far into a wall";
        for (const std::string& fault : f.faults) ADD_FAILURE() << fps << " fps: " << fault;
    }
}
