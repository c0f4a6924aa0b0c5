// Public face of the level builder: a level from a text map (one character per 8 x 8 cell), checked
// to be playable and written as a level folder (description file and four models), with the
// pieces it writes them with. Deterministic: the same map gives the same bytes on every machine.
#pragma once

#include "state/Tuning.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace brelt::maze {

// Deterministic generator (xorshift64*): the same seed gives the same bytes on every machine.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed ? seed : 0x9e3779b97f4a7c15ull) {}
    std::uint64_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 2685821657736338717ull;
    }
    // Uniform in [0, 1).
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

private:
    std::uint64_t state_;
};

struct Vec3 {
    double x = 0, y = 0, z = 0;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 normalize(Vec3 a) {
    const double l = std::sqrt(dot(a, a));
    return l > 0 ? a * (1.0 / l) : a;
}

struct Corner {
    Vec3 position;
    double u = 0, v = 0;
    Vec3 normal;
};

// A triangle soup written as one OBJ object with positions, uvs and normals per corner.
struct ObjMesh {
    std::vector<Corner> corners; // three per triangle, counter-clockwise seen from outside
    void triangle(Corner a, Corner b, Corner c) {
        corners.push_back(a);
        corners.push_back(b);
        corners.push_back(c);
    }
    // A quad a-b-c-d (counter-clockwise from outside) with one flat normal.
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, double ua, double va, double uc, double vc);
    // An axis-aligned box; faces listed in `skip` (0..5: -x +x -y +y -z +z) are left out.
    void box(Vec3 lo, Vec3 hi, double uvScale, bool worldUvs, unsigned skipMask = 0);
    size_t triangleCount() const { return corners.size() / 3; }
    std::string toObj(const std::string& name) const;
};

// Writes bytes to a file, creating nothing else; false on failure.
bool writeFile(const std::string& path, const std::string& bytes);
bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::string fixed(double value, int decimals);

// Level 1 must also keep its design (enemy count, a pit, the darkness's start) and both level 1 and
// the game's own mazes the race against the darkness (sprinting wins with room to spare, walking
// is caught); a player's own maze only has to be playable.
enum class LevelRules { LevelOne, OwnMaze, Maze };
// Builds the level of a text map into `outDir` as NAME.blt with its models named after it (see
// levelModelPrefix); with an empty `outDir` it only checks and proves the map. False after saying
// why: on standard output, or into `refusal` when one is given.
bool buildLevel(const std::string& mapText, const std::string& outDir, const std::string& name, LevelRules rules,
                bool verbose, std::string* refusal = nullptr);
// The same from a map file, as level 1 of `outDir` (level1.blt, OBJ/Level1/).
bool generateLevel(const std::string& mapPath, const std::string& outDir, bool verbose,
                   LevelRules rules = LevelRules::LevelOne);
// The shortest walkable route of a map from the player's start to the win line, as a person walks
// it: a point in each of its cells, in the level's units, past the crates and along each straight
// stretch `strayShare` of the corridor's width off its middle (one side, then the other after a
// corner). Empty when the map cannot be read or has none.
struct RoutePoint {
    double x = 0, z = 0;
};
// Who walks it: one who knows the way (the shortest), or a person on their first try, who knows
// only that the line lies east and what they have seen on the way (the cells whose middle they had
// in sight within the lamp's reach, and those cells' walls): at a junction they take the open way
// that leads most nearly east, turn back from a dead end once they see it, and never walk into one
// they have seen. Their way goes into every wrong turn they take and back out of it.
enum class Walker { Knowing, FirstTime };
std::vector<RoutePoint> mapRoute(const std::string& mapText, double strayShare = brelt::personStrayShare,
                                 Walker walker = Walker::Knowing);
// The map's rows with each cell a first-time person walks marked '+' (the start, the finish and
// the cells with something in them keep their letters), and how many cells that walk and the
// shortest way take; empty when the map cannot be read or that person cannot reach the line.
struct WalkPicture {
    std::string rows;
    int firstTimeCells = 0, shortestCells = 0;
};
WalkPicture firstTimePicture(const std::string& mapText);
// Where a level file's models lie, named after the file: beside "dir/maze.blt" in
// "dir/OBJ/Maze/" as "maze_walls.obj", "maze_floor.obj", "maze_crates.obj", "maze_finish.obj".
// The text before those names is returned.
std::string levelModelPrefix(const std::string& levelFilePath);
// The names of a level's four models after that prefix, in the order a recorded run names them.
constexpr const char* levelModelNames[] = {"walls.obj", "floor.obj", "crates.obj", "finish.obj"};

// ---- The game's own mazes ----
// A seed as written: a whole number from 0 to 18446744073709551615, digits only.
bool readSeed(const std::string& text, std::uint64_t& seed);
// The seed after `seed` in the fixed sequence a maze that fails its proof moves on by.
std::uint64_t nextMazeSeed(std::uint64_t seed);
// How far into a run a maze may lie.
constexpr int mostSteps = 1000000;
// The text map of the candidate maze of a seed, without the darkness; `step` is how far into a run
// it lies (0: the first maze, level 1's size; each step larger, up to ten times its floor by step
// 10, with one more enemy every other step).
std::string mazeMapText(std::uint64_t seed, int step);
// The maze a seed gives: the first candidate from the seed on, in the fixed sequence, that passes
// the proof (sprinting wins with room to spare, walking is caught), with the darkness at the
// farthest start that still catches a walker (`step` starts nearer). Empty text when none of many
// candidates passes.
struct ProvenMaze {
    std::uint64_t seed = 0;      // as asked for
    std::uint64_t builtFrom = 0; // the candidate that passed
    int candidates = 0;          // how many were tried
    std::string mapText;
};
// `playsOut`, when given, is the last word on a candidate that passed the builder's proof: the
// game plays it out (see the game's own proof in play) and a candidate it refuses is passed over
// like one the builder refused.
ProvenMaze provenMaze(std::uint64_t seed, int step,
                      const std::function<bool(const ProvenMaze& candidate)>& playsOut = nullptr);
// Writes the maze into `folder` as mazeSEED.blt with its models and its text map mazeSEED.map, and
// names the level file; false after saying why.
bool writeMaze(const ProvenMaze& maze, const std::string& folder, std::string& levelFile);

} // namespace brelt::maze
