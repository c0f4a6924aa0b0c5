// A level from a text map: checks that it is playable (and, for level 1, tense), then writes the
// four level models and the level description file.
#include "maze/Maze.h"
#include "maze/MapGrid.h"
#include "state/State.h"
#include "state/Tuning.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <cstdio>
#include <queue>
#include <sstream>

namespace brelt::maze {

namespace {

constexpr double wallHeight = 12.0;
constexpr double jumpHeight = double(brelt::jumpSpeed) * brelt::jumpSpeed / (2.0 * 29.4); // under the controller's gravity
// A map reaches at most this many columns west of level 1's first (8 km).
constexpr int mostWestColumns = 1000;
constexpr double eyeHeight = 5.0;
constexpr double enemyRadius = brelt::enemyHalfWidth;
constexpr double darknessSpeed = brelt::darknessMovingSpeed;
// Level 1 and the game's mazes keep this much room between a person sprinting them and the darkness.
constexpr double sprintMargin = brelt::raceMargin;
// Level 1's darkness starts this far from the player: near enough to be felt from the start, far
// enough for a person who stops to shoot and turns at a person's pace.
constexpr double levelOneDarknessNearest = 200.0, levelOneDarknessFarthest = 320.0;

// A route keeps this far from walls, crates and pits: the player's capsule and a little room.
constexpr double routeClearance = double(brelt::capsuleRadius) + 0.5;
// A person straying from the middle keeps less room: the capsule and a hand's breadth.
constexpr double strayClearance = double(brelt::capsuleRadius) + 0.25;

// A crate stands against a wall of its cell where there is one, as cover that leaves the middle
// of the corridor free; in an open cell it stands in the middle.
Point crateCentre(const Map& map, int col, int row) {
    Point centre = map.centre(col, row);
    const double shift = cellSize / 2 - 1.7;
    if (map.at(col, row - 1) == '#') centre.z -= shift;
    else if (map.at(col, row + 1) == '#') centre.z += shift;
    else if (map.at(col - 1, row) == '#') centre.x -= shift;
    else if (map.at(col + 1, row) == '#') centre.x += shift;
    return centre;
}

double crateSize(int col, int row) {
    return 2.0 + 0.5 * double((col * 7 + row * 3) % 3); // 2, 2.5 or 3 units
}


// Where a refusal goes: standard output, or the text of the caller that asked for it (the maze
// generator tries many candidates and keeps quiet about those it drops). Each thread's own: a maze
// may be made beside the game.
thread_local std::string* refusalText = nullptr;

bool refuse(const std::string& why) {
    if (refusalText) *refusalText = why;
    else std::printf("level refused: %s\n", why.c_str());
    return false;
}

} // namespace

bool parseMap(const std::string& text, Map& map) {
    std::istringstream file(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(file, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "west") {
            if (!(words >> map.west) || map.west < 0 || map.west > mostWestColumns)
                return refuse("line " + std::to_string(lineNumber) + ": \"west N\" needs N from 0 to " +
                              std::to_string(mostWestColumns));
            continue;
        }
        if (word == "enemy" || word == "darkness") {
            Point p;
            if (!(words >> p.x >> p.z)) return refuse("line " + std::to_string(lineNumber) + ": needs X and Z");
            if (word == "enemy") map.extraEnemies.push_back(p);
            else {
                map.darkness = p;
                map.hasDarkness = true;
            }
            continue;
        }
        if (!map.rows.empty() && line.size() != map.rows[0].size())
            return refuse("line " + std::to_string(lineNumber) + ": map rows differ in length");
        for (char c : line)
            if (c != '#' && c != '~' && !walkable(c))
                return refuse("line " + std::to_string(lineNumber) + ": unknown cell '" + std::string(1, c) + "'");
        map.rows.push_back(line);
    }
    map.height = int(map.rows.size());
    map.width = map.height ? int(map.rows[0].size()) : 0;
    if (map.height == 0) return refuse("the map has no rows");
    return true;
}

Cell Map::cellAt(Point p) const {
    return {int(std::floor((p.x + cellSize) / cellSize)) + west, int(std::floor((p.z - 4.0) / cellSize))};
}

namespace {

// With `aroundCrates` the way keeps out of cells with a crate, where it can.
std::vector<Cell> shortestPath(const Map& map, Cell start, bool aroundCrates = false) {
    std::vector<int> previous(size_t(map.width * map.height), -1);
    std::vector<bool> seen(previous.size(), false);
    std::queue<Cell> open;
    open.push(start);
    seen[size_t(start.row * map.width + start.col)] = true;
    while (!open.empty()) {
        const Cell c = open.front();
        open.pop();
        if (map.centre(c.col, c.row).x > winLine) {
            std::vector<Cell> path;
            for (int i = c.row * map.width + c.col; i >= 0; i = previous[size_t(i)])
                path.insert(path.begin(), Cell{i % map.width, i / map.width});
            return path;
        }
        const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& s : steps) {
            const Cell n{c.col + s[0], c.row + s[1]};
            if (!walkable(map.at(n.col, n.row)) || (aroundCrates && map.at(n.col, n.row) == 'C')) continue;
            const size_t index = size_t(n.row * map.width + n.col);
            if (seen[index]) continue;
            seen[index] = true;
            previous[index] = c.row * map.width + c.col;
            open.push(n);
        }
    }
    return {};
}

struct Pursuit {
    bool won = false;
    double nearest = 1e9;
    double seconds = 0;
    double stopped = 0; // of which standing still: turning at corners, shooting enemies
};

// How a person plays the route: a stop at each corner to turn the view, and a stop to shoot each
// enemy that comes within chasing range (one left alive would take the player's health), one shot
// in a few missing and fired again when the gun is ready.
struct PlayerPace {
    double speed;
    double secondsPerRightAngle = brelt::personQuarterTurnSeconds; // turning at a corner, per quarter turn
    double secondsPerEnemy = brelt::personAimSeconds;              // finding and aiming
    int shotsPerMiss = brelt::personShotsPerMiss;
};

// Player along the path at the pace's speed, stopping as the pace says; darkness straight at the
// player's position all the while.
Pursuit simulate(const std::vector<Point>& path, const std::vector<Point>& enemies, Point darkness, PlayerPace pace) {
    Pursuit result;
    const double dt = 1.0 / 60.0;
    Point player = path[0];
    size_t next = 1;
    std::vector<bool> met(enemies.size(), false);
    int shots = 0;
    double standing = 0; // seconds of the current stop still to go
    while (result.seconds < 600.0) {
        double distance = std::hypot(player.x - darkness.x, player.z - darkness.z);
        result.nearest = std::min(result.nearest, distance);
        if (distance < brelt::darknessReach) return result; // caught
        if (player.x > winLine) {
            result.won = true;
            return result;
        }
        for (size_t e = 0; e < enemies.size(); ++e)
            if (!met[e] && std::hypot(enemies[e].x - player.x, enemies[e].z - player.z) < brelt::enemyChaseRange) {
                met[e] = true;
                standing += pace.secondsPerEnemy;
                if (++shots % pace.shotsPerMiss == 0) {
                    ++shots; // the miss, and the shot after it when the gun is ready
                    standing += brelt::shotCooldown;
                }
            }
        if (standing > 0) {
            standing -= dt;
            result.stopped += dt;
        } else {
            double travel = pace.speed * dt;
            while (travel > 0 && next < path.size()) {
                const double dx = path[next].x - player.x, dz = path[next].z - player.z;
                const double leg = std::hypot(dx, dz);
                if (leg <= travel) {
                    player = path[next++];
                    travel -= leg;
                    if (next < path.size() && next >= 2) {
                        // The turn from the leg just walked to the next one, in quarter turns.
                        const double inX = player.x - path[next - 2].x, inZ = player.z - path[next - 2].z;
                        const double outX = path[next].x - player.x, outZ = path[next].z - player.z;
                        const double turn = std::fabs(std::atan2(inX * outZ - inZ * outX, inX * outX + inZ * outZ));
                        if (turn > 1e-3) {
                            standing += pace.secondsPerRightAngle * turn / (M_PI / 2);
                            travel = 0;
                        }
                    }
                } else {
                    player.x += dx / leg * travel;
                    player.z += dz / leg * travel;
                    travel = 0;
                }
            }
            if (next >= path.size() && player.x <= winLine) return result; // path ends before the line
        }
        distance = std::hypot(player.x - darkness.x, player.z - darkness.z);
        if (distance > 0) {
            darkness.x += (player.x - darkness.x) / distance * darknessSpeed * dt;
            darkness.z += (player.z - darkness.z) / distance * darknessSpeed * dt;
        }
        result.seconds += dt;
    }
    return result;
}

// True if a circle of the given radius around p touches a wall, a pit, a crate or leaves the floor.
bool footprintBlocked(const Map& map, Point p, double radius) {
    const int col = int(std::floor((p.x + cellSize) / cellSize)) + map.west;
    const int row = int(std::floor((p.z - 4.0) / cellSize));
    if (!walkable(map.at(col, row))) return true;
    for (int r = row - 1; r <= row + 1; ++r) {
        for (int c = col - 1; c <= col + 1; ++c) {
            const char cell = map.at(c, r);
            double xl = map.xLow(c), xh = xl + cellSize, zl = Map::zLow(r), zh = zl + cellSize;
            if (cell == 'C') {
                const Point centre = crateCentre(map, c, r);
                const double half = crateSize(c, r) / 2;
                xl = centre.x - half;
                xh = centre.x + half;
                zl = centre.z - half;
                zh = centre.z + half;
            } else if (walkable(cell)) {
                continue;
            }
            const double nx = std::clamp(p.x, xl, xh), nz = std::clamp(p.z, zl, zh);
            if (std::hypot(p.x - nx, p.z - nz) < radius) return true;
        }
    }
    return false;
}

} // namespace

std::string levelModelPrefix(const std::string& levelFilePath) {
    const std::string::size_type slash = levelFilePath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : levelFilePath.substr(0, slash + 1);
    std::string stem = levelFilePath.substr(folder.size());
    const std::string::size_type dot = stem.rfind('.');
    if (dot != std::string::npos && dot > 0) stem.resize(dot);
    std::string named = stem;
    if (!named.empty()) named[0] = char(std::toupper(static_cast<unsigned char>(named[0])));
    return folder + "OBJ/" + named + "/" + stem + "_";
}

std::vector<RoutePoint> mapRoute(const std::string& mapText, double strayShare, Walker walker) {
    Map map;
    std::string quiet;
    refusalText = &quiet;
    const bool read = parseMap(mapText, map);
    refusalText = nullptr;
    if (!read) return {};
    std::vector<Cell> starts;
    for (int r = 0; r < map.height; ++r)
        for (int c = 0; c < map.width; ++c)
            if (map.at(c, r) == 'P') starts.push_back({c, r});
    if (starts.size() != 1) return {};
    std::vector<Cell> cells;
    if (walker == Walker::FirstTime) cells = firstTimeWalk(map, starts[0]);
    else cells = shortestPath(map, starts[0], true);
    if (cells.empty() && walker == Walker::Knowing) cells = shortestPath(map, starts[0]);
    // A person walks from point to point: the whole way between two must be clear.
    const auto clearWay = [&](Point a, Point b, double clearance) {
        const int steps = int(std::ceil(std::hypot(b.x - a.x, b.z - a.z) / 0.5));
        for (int i = 0; i <= steps; ++i) {
            const double t = steps ? double(i) / steps : 0.0;
            if (footprintBlocked(map, {a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t}, clearance)) return false;
        }
        return true;
    };
    std::vector<Point> middle;
    for (size_t i = 0; i < cells.size(); ++i) {
        // The cell's middle, or the point nearest to it from which the way on is clear (past a crate).
        const Point centre = map.centre(cells[i].col, cells[i].row);
        const Point from = middle.empty() ? centre : middle.back();
        const Point onwards = i + 1 < cells.size() ? map.centre(cells[i + 1].col, cells[i + 1].row) : centre;
        Point chosen = centre;
        bool found = clearWay(from, centre, routeClearance) && clearWay(centre, onwards, routeClearance);
        for (double away = 0.5; !found && away <= cellSize / 2; away += 0.5) {
            const double sides[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
            for (const auto& side : sides) {
                const Point p{centre.x + side[0] * away, centre.z + side[1] * away};
                if (clearWay(from, p, routeClearance) && clearWay(p, onwards, routeClearance)) {
                    chosen = p;
                    found = true;
                    break;
                }
            }
        }
        middle.push_back(chosen);
    }

    // Nobody walks the middle of every corridor: along each straight stretch the person keeps to
    // one side, a share of the corridor's width off its middle, and to the other side on the next
    // stretch, so that a corner is taken wide or cut. Where a crate or a pit leaves less room,
    // they stray less. The start and the last point stay where they are.
    std::vector<RoutePoint> route;
    int side = 1;
    for (size_t i = 0; i < middle.size(); ++i) {
        Point chosen = middle[i];
        if (i > 0 && i + 1 < middle.size()) {
            const int inCol = cells[i].col - cells[i - 1].col, inRow = cells[i].row - cells[i - 1].row;
            const int outCol = cells[i + 1].col - cells[i].col, outRow = cells[i + 1].row - cells[i].row;
            const bool corner = inCol != outCol || inRow != outRow;
            // Off the middle across the way in, and at a corner across the way out as well.
            double offX = -double(inRow) * side, offZ = double(inCol) * side;
            if (corner) {
                side = -side;
                offX += -double(outRow) * side;
                offZ += double(outCol) * side;
            }
            const Point from{route.back().x, route.back().z};
            for (double share = strayShare; share > 1e-9; share -= strayShare / 4) {
                const Point p{middle[i].x + offX * share * cellSize, middle[i].z + offZ * share * cellSize};
                if (clearWay(from, p, strayClearance) && clearWay(p, middle[i + 1], strayClearance)) {
                    chosen = p;
                    break;
                }
            }
        }
        route.push_back({chosen.x, chosen.z});
    }
    return route;
}

WalkPicture firstTimePicture(const std::string& mapText) {
    Map map;
    std::string quiet;
    refusalText = &quiet;
    const bool read = parseMap(mapText, map);
    refusalText = nullptr;
    std::vector<Cell> starts;
    for (int r = 0; read && r < map.height; ++r)
        for (int c = 0; c < map.width; ++c)
            if (map.at(c, r) == 'P') starts.push_back({c, r});
    if (starts.size() != 1) return {};
    const std::vector<Cell> walked = firstTimeWalk(map, starts[0]);
    if (walked.empty()) return {};
    WalkPicture picture;
    picture.firstTimeCells = int(walked.size());
    picture.shortestCells = int(shortestPath(map, starts[0]).size());
    std::vector<std::string> rows = map.rows;
    for (const Cell& c : walked)
        if (rows[size_t(c.row)][size_t(c.col)] == '.' || rows[size_t(c.row)][size_t(c.col)] == 'F')
            rows[size_t(c.row)][size_t(c.col)] = '+';
    for (const std::string& row : rows) picture.rows += row + "\n";
    return picture;
}

bool generateLevel(const std::string& mapPath, const std::string& outDir, bool verbose, LevelRules rules) {
    std::string text;
    if (!readWholeFile(mapPath, text)) return refuse("cannot open map " + mapPath);
    return buildLevel(text, outDir, "level1", rules, verbose);
}

namespace {

// What a map makes, read and checked: its cells tallied, where the player starts and the finish
// stands, the enemies, and the way a person takes from the start to the win line.
struct LevelPlan {
    Map map;
    std::vector<Cell> starts, finishes;
    std::vector<Point> enemies;
    int crates = 0;
    bool pitBesideFloor = false;
    Point start{}, finish{};
    double darknessDistance = 0.0;
    std::vector<Cell> cells; // the shortest way, cell by cell
    std::vector<Point> path; // their centres
    double pathLength = 0.0;
    std::vector<Point> firstTimePath; // the centres of the cells a first-time person walks
};

// Where a cell stands in the map file: its row among the map rows and its column, from 1.
std::string placeOf(const Cell& c) {
    return "row " + std::to_string(c.row + 1) + ", column " + std::to_string(c.col + 1);
}

// The cells tallied: the starts, the finishes, the enemies, the crates and a pit beside the floor.
void tallyCells(LevelPlan& plan) {
    const Map& map = plan.map;
    for (int r = 0; r < map.height; ++r) {
        for (int c = 0; c < map.width; ++c) {
            const char cell = map.at(c, r);
            if (cell == 'P') plan.starts.push_back({c, r});
            if (cell == 'X') plan.finishes.push_back({c, r});
            if (cell == 'E') plan.enemies.push_back(map.centre(c, r));
            if (cell == 'C') ++plan.crates;
            if (cell == '~')
                plan.pitBesideFloor = plan.pitBesideFloor || walkable(map.at(c + 1, r)) || walkable(map.at(c - 1, r)) ||
                                      walkable(map.at(c, r + 1)) || walkable(map.at(c, r - 1));
        }
    }
    for (const Point& p : map.extraEnemies) plan.enemies.push_back(p);
}

// The start, the finish and the darkness where the rules want them (a maze without a darkness
// line gets it 40 units behind the player).
bool placesAllowed(LevelPlan& plan, bool levelOne) {
    Map& map = plan.map;
    const std::vector<Cell>& starts = plan.starts;
    const std::vector<Cell>& finishes = plan.finishes;
    if (starts.empty()) return refuse("the map needs a player start 'P'");
    if (starts.size() > 1) return refuse("the map needs exactly one player start 'P'; another at " + placeOf(starts[1]));
    if (finishes.empty()) return refuse("the map needs a finish object 'X'");
    if (finishes.size() > 1)
        return refuse("the map needs exactly one finish object 'X'; another at " + placeOf(finishes[1]));
    const Point start = plan.start = map.centre(starts[0].col, starts[0].row);
    const Point finish = plan.finish = map.centre(finishes[0].col, finishes[0].row);
    if (levelOne && std::fabs(start.x) > 12.0) return refuse("the player must start near x = 0");
    if (start.x >= winLine)
        return refuse("the player must start before the win line x = 243 (column " + std::to_string(map.columnOf(30)) +
                      "); 'P' at " + placeOf(starts[0]));
    if (finish.x - 3.0 <= winLine)
        return refuse("the finish object must stand beyond the win line x = 243 (column " +
                      std::to_string(map.columnOf(32)) + " or later); 'X' at " + placeOf(finishes[0]));
    for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc)
            if (map.at(finishes[0].col + dc, finishes[0].row + dr) != 'F' && (dr || dc))
                return refuse("the finish object must stand in an open finish area of 'F' cells: the cell at " +
                              placeOf({finishes[0].col + dc, finishes[0].row + dr}) + " is not 'F'");
    if (!map.hasDarkness) {
        if (levelOne) return refuse("no \"darkness X Z\" line");
        // An own maze may leave it out: the darkness then starts 40 units behind the player.
        map.darkness = {start.x - 40.0, start.z};
    }
    const double darknessDistance = plan.darknessDistance = std::hypot(map.darkness.x - start.x, map.darkness.z - start.z);
    if (levelOne && (darknessDistance < levelOneDarknessNearest || darknessDistance > levelOneDarknessFarthest))
        return refuse("the darkness must start " + fixed(levelOneDarknessNearest, 0) + " to " +
                      fixed(levelOneDarknessFarthest, 0) + " units from the player (it is " +
                      fixed(darknessDistance, 1) + ")");
    if (darknessDistance <= 12.0)
        return refuse("the darkness must start more than 12 units from the player (it is " +
                      fixed(darknessDistance, 1) + ")");
    return true;
}

// The enemies, the pit and the geometry as the rules want them.
bool contentsAllowed(const LevelPlan& plan, bool levelOne) {
    const std::vector<Point>& enemies = plan.enemies;
    if (levelOne && (enemies.size() < 8 || enemies.size() > 15))
        return refuse("the level needs 8 to 15 enemies (it has " + std::to_string(enemies.size()) + ")");
    if (enemies.size() > 1000) return refuse("a level holds at most 1000 enemies (it has " + std::to_string(enemies.size()) + ")");
    for (const Point& e : enemies)
        if (footprintBlocked(plan.map, e, enemyRadius))
            return refuse("an enemy at (" + fixed(e.x, 1) + ", " + fixed(e.z, 1) +
                          ") stands inside a wall, crate or pit");
    if (levelOne && !plan.pitBesideFloor) return refuse("the level needs a pit beside the floor to fall into");
    if (wallHeight <= jumpHeight + 1.0) return refuse("walls must be higher than a jump clears");
    if (Map::zLow(0) < 2.0) return refuse("level geometry must keep clear of the origin");
    return true;
}

// The shortest way from the start to the win line, cell by cell and as points.
bool findWay(LevelPlan& plan) {
    plan.cells = shortestPath(plan.map, plan.starts[0]);
    if (plan.cells.empty()) return refuse("no walkable path from the player start to the win line x = 243");
    for (const Cell& c : plan.cells) plan.path.push_back(plan.map.centre(c.col, c.row));
    for (size_t i = 1; i < plan.path.size(); ++i)
        plan.pathLength += std::hypot(plan.path[i].x - plan.path[i - 1].x, plan.path[i].z - plan.path[i - 1].z);
    const std::vector<Cell> walked = firstTimeWalk(plan.map, plan.starts[0]);
    if (walked.empty())
        return refuse("a person who has never seen the maze, taking at each junction the way that leads most nearly "
                      "east and turning back from the dead ends they see, never reaches the win line");
    for (const Cell& c : walked) plan.firstTimePath.push_back(plan.map.centre(c.col, c.row));
    return true;
}

// Both play as a person does: they stop to turn at corners and to shoot the enemies in the way.
// The sprinter is on their first try and must win (in a race with room to spare); the walker knows
// the way and must still be caught.
bool raceProven(const LevelPlan& plan, bool race, Pursuit& sprint, Pursuit& walk) {
    sprint = simulate(plan.firstTimePath, plan.enemies, plan.map.darkness, {brelt::sprintSpeed});
    walk = simulate(plan.firstTimePath, plan.enemies, plan.map.darkness, {brelt::walkSpeed});
    if (!race) {
        if (!sprint.won)
            return refuse("sprinting on a first try, turning at corners and shooting the enemies on the way, the "
                          "darkness catches the player (nearest " + fixed(sprint.nearest, 1) + "); start it further away");
    } else if (!sprint.won || sprint.nearest < sprintMargin) {
        return refuse("sprinting on a first try, turning at corners and shooting the enemies on the way must win "
                      "with the darkness never nearer than " + fixed(sprintMargin, 0) + " (nearest " +
                      fixed(sprint.nearest, 1) + ")");
    } else if (walk.nearest >= brelt::darknessReach) {
        return refuse("walking all the way must be caught by the darkness (nearest " + fixed(walk.nearest, 1) + ")");
    }
    return true;
}

// The level's four models.
struct LevelModels {
    ObjMesh walls, floor, crates, finish;
};

// Coplanar faces of neighbouring cells are merged into long quads: fewer triangles to draw,
// collide with and hand to the physics debug drawing. Texture coordinates are in world units,
// so merged faces tile exactly like single ones.
void addWallsAndFloor(const Map& map, ObjMesh& walls, ObjMesh& floor) {
    const double h = wallHeight;
    auto isWall = [&](int c, int r) { return map.at(c, r) == '#'; };
    for (int r = 0; r < map.height; ++r) {
        // Wall tops, floor strips and the +z / -z wall sides run along x.
        for (int c = 0; c < map.width;) {
            const bool wall = isWall(c, r), open = walkable(map.at(c, r));
            int end = c + 1;
            while (end < map.width && isWall(end, r) == wall && walkable(map.at(end, r)) == open) ++end;
            const double x0 = map.xLow(c), x1 = map.xLow(end), z0 = Map::zLow(r), z1 = z0 + cellSize;
            if (wall) walls.quad({x0, h, z1}, {x1, h, z1}, {x1, h, z0}, {x0, h, z0}, x0 / 4, z1 / 4, x1 / 4, z0 / 4);
            if (open) floor.quad({x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0}, {x0, 0, z0}, x0 / 4, z1 / 4, x1 / 4, z0 / 4);
            c = end;
        }
        for (int side : {-1, 1}) {
            for (int c = 0; c < map.width;) {
                auto faces = [&](int col) { return isWall(col, r) && !isWall(col, r + side) && r + side >= 0 &&
                                                   r + side < map.height; };
                if (!faces(c)) { ++c; continue; }
                int end = c + 1;
                while (end < map.width && faces(end)) ++end;
                const double x0 = map.xLow(c), x1 = map.xLow(end);
                if (side > 0) {
                    const double z = Map::zLow(r) + cellSize;
                    walls.quad({x0, 0, z}, {x1, 0, z}, {x1, h, z}, {x0, h, z}, x0 / 4, 0, x1 / 4, h / 4);
                } else {
                    const double z = Map::zLow(r);
                    walls.quad({x1, 0, z}, {x0, 0, z}, {x0, h, z}, {x1, h, z}, x1 / 4, 0, x0 / 4, h / 4);
                }
                c = end;
            }
        }
    }
    // The +x / -x wall sides run along z.
    for (int c = 0; c < map.width; ++c) {
        for (int side : {-1, 1}) {
            for (int r = 0; r < map.height;) {
                auto faces = [&](int row) { return isWall(c, row) && !isWall(c + side, row) && c + side >= 0 &&
                                                   c + side < map.width; };
                if (!faces(r)) { ++r; continue; }
                int end = r + 1;
                while (end < map.height && faces(end)) ++end;
                const double z0 = Map::zLow(r), z1 = Map::zLow(end);
                if (side > 0) {
                    const double x = map.xLow(c) + cellSize;
                    walls.quad({x, 0, z1}, {x, 0, z0}, {x, h, z0}, {x, h, z1}, z1 / 4, 0, z0 / 4, h / 4);
                } else {
                    const double x = map.xLow(c);
                    walls.quad({x, 0, z0}, {x, 0, z1}, {x, h, z1}, {x, h, z0}, z0 / 4, 0, z1 / 4, h / 4);
                }
                r = end;
            }
        }
    }
}

void addCrates(const Map& map, ObjMesh& crates) {
    for (int r = 0; r < map.height; ++r) {
        for (int c = 0; c < map.width; ++c) {
            if (map.at(c, r) != 'C') continue;
            const Point centre = crateCentre(map, c, r);
            const double half = crateSize(c, r) / 2;
            crates.box({centre.x - half, 0.0, centre.z - half}, {centre.x + half, 2 * half, centre.z + half}, 1.0,
                       false, 4);
        }
    }
}

// The finish: a six-sided beacon column.
void addFinishBeacon(Point finish, ObjMesh& beacon) {
    const int sides = 6;
    const double radius = 2.0, height = 10.0;
    for (int i = 0; i < sides; ++i) {
        const double a0 = 2 * M_PI * i / sides, a1 = 2 * M_PI * (i + 1) / sides;
        const Vec3 p0{finish.x + radius * std::cos(a0), 0, finish.z - radius * std::sin(a0)};
        const Vec3 p1{finish.x + radius * std::cos(a1), 0, finish.z - radius * std::sin(a1)};
        beacon.quad(p0, p1, {p1.x, height, p1.z}, {p0.x, height, p0.z}, double(i) / sides, 0.0,
                    double(i + 1) / sides, 1.0);
        const Vec3 top{finish.x, height, finish.z};
        const Vec3 n{0, 1, 0};
        beacon.triangle({{p0.x, height, p0.z}, 0.5 + 0.5 * std::cos(a0), 0.5 + 0.5 * std::sin(a0), n},
                        {{p1.x, height, p1.z}, 0.5 + 0.5 * std::cos(a1), 0.5 + 0.5 * std::sin(a1), n},
                        {top, 0.5, 0.5, n});
    }
}

LevelModels makeModels(const LevelPlan& plan) {
    LevelModels models;
    addWallsAndFloor(plan.map, models.walls, models.floor);
    addCrates(plan.map, models.crates);
    // The free sphere of the physics world drops at the origin, outside the maze: a pedestal
    // catches it well above the floor.
    models.walls.box({-1.5, 2.0, -1.5}, {1.5, 10.0, 1.5}, 4.0, true, 4);
    addFinishBeacon(plan.finish, models.finish);
    return models;
}

// The models beside the level file, then the level file: the player, the view down the first
// stretch of the way, the darkness and the enemies.
bool writeLevelFiles(const LevelPlan& plan, const LevelModels& made, const std::string& outDir, const std::string& name) {
    const std::string levelFile = outDir + "/" + name + ".blt", models = levelModelPrefix(levelFile);
    std::error_code error;
    std::filesystem::create_directories(models.substr(0, models.rfind('/')), error);
    if (error) return refuse("cannot create " + models.substr(0, models.rfind('/')) + ": " + error.message());
    if (!writeFile(models + "walls.obj", made.walls.toObj("walls")) ||
        !writeFile(models + "floor.obj", made.floor.toObj("floor")) ||
        !writeFile(models + "crates.obj", made.crates.toObj("crates")) ||
        !writeFile(models + "finish.obj", made.finish.toObj("finish")))
        return false;

    const Point start = plan.start;
    // The player starts looking along the open way a person on their first try takes first (the
    // one that leads most nearly east), not down the way only the map knows.
    const std::vector<Point>& path = plan.firstTimePath;
    std::ostringstream blt;
    blt << "playerpos\n" << fixed(start.x, 2) << "\n" << fixed(eyeHeight, 2) << "\n" << fixed(start.z, 2) << "\n";
    const double heading = std::atan2(path[1].x - path[0].x, path[1].z - path[0].z);
    blt << "hAngle\n" << fixed(heading, 4) << "\nvAngle\n0\n";
    blt << "darknesspos\n"
        << fixed(plan.map.darkness.x, 2) << "\n" << fixed(eyeHeight, 2) << "\n" << fixed(plan.map.darkness.z, 2) << "\n";
    blt << "enemycount\n" << plan.enemies.size() << "\nenemypos\n";
    // Enemy bodies are lowered by 4 when loaded: 6 puts the cylinder's foot on the floor.
    for (const Point& e : plan.enemies) blt << fixed(e.x, 2) << "\n6.00\n" << fixed(e.z, 2) << "\n";
    return writeFile(levelFile, blt.str());
}

void reportLevel(const LevelPlan& plan, const LevelModels& made, const Pursuit& sprint, const Pursuit& walk) {
    const std::vector<Point>& path = plan.path;
    std::printf("level1: path %.1f units over %zu cells, straight distance %.1f\n", plan.pathLength, plan.cells.size(),
                std::hypot(path.back().x - plan.start.x, path.back().z - plan.start.z));
    std::printf("level1: darkness starts %.1f away; nearest approach sprinting %.1f (win after %.1f s, "
                "%.1f s of them turning and shooting), walking %.1f\n",
                plan.darknessDistance, sprint.nearest, sprint.seconds, sprint.stopped, walk.nearest);
    std::printf("level1: %zu enemies, %d crates; triangles walls %zu, floor %zu, crates %zu, finish %zu\n",
                plan.enemies.size(), plan.crates, made.walls.triangleCount(), made.floor.triangleCount(),
                made.crates.triangleCount(), made.finish.triangleCount());
    std::printf("level1: waypoints");
    for (const Point& p : path) std::printf(" %.1f,%.1f", p.x, p.z);
    std::printf("\n");
}

bool build(const std::string& mapText, const std::string& outDir, const std::string& name, LevelRules rules,
           bool verbose) {
    const bool levelOne = rules == LevelRules::LevelOne;
    // Level 1 and the game's own mazes race the darkness: sprinting wins with room to spare,
    // walking is caught.
    const bool race = rules != LevelRules::OwnMaze;
    LevelPlan plan;
    if (!parseMap(mapText, plan.map)) return false;
    tallyCells(plan);
    Pursuit sprint, walk;
    if (!placesAllowed(plan, levelOne) || !contentsAllowed(plan, levelOne) || !findWay(plan) ||
        !raceProven(plan, race, sprint, walk))
        return false;
    if (outDir.empty()) return true; // proven; nothing to write
    const LevelModels models = makeModels(plan);
    if (!writeLevelFiles(plan, models, outDir, name)) return false;
    if (verbose) reportLevel(plan, models, sprint, walk);
    return true;
}

} // namespace

bool buildLevel(const std::string& mapText, const std::string& outDir, const std::string& name, LevelRules rules,
                bool verbose, std::string* refusal) {
    std::string* const before = refusalText;
    refusalText = refusal;
    const bool built = build(mapText, outDir, name, rules, verbose);
    refusalText = before;
    return built;
}

} // namespace brelt::maze
