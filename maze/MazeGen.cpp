// The game's own mazes: a text map made from a seed by a random maze walk with loops and rooms,
// crates, pits and enemies, the finish beyond the win line and the darkness behind, and the
// proof that picks the darkness's start (or drops the maze for the next seed of a fixed sequence).
#include "maze/Maze.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <queue>
#include <sstream>
#include <utility>

namespace brelt::maze {

namespace {

// The grid of a run's first maze, as level 1's: 35 columns of 8 units (the win line x = 243 lies
// in column 31, the finish area beyond it) and 11 rows.
constexpr int levelOneColumns = 35, levelOneRows = 11;
// Passages join cells at odd places: columns 1 to 29 of level 1's, rows 1 to the last but one.
constexpr int lastPassageColumn = 29;
// The finish area: level 1's columns 31 to 33 and seven rows in the middle, the finish object in
// its middle.
constexpr int finishFirstColumn = 31, finishLastColumn = 33, finishRows = 7;
constexpr int finishColumn = 32;
// A run's mazes grow with its steps, in level 1's proportions, to ten times its floor by step 10
// and no further: more rows, and columns west of level 1's first (the win line stays where it is).
constexpr double mostGrowth = 10.0;
constexpr int growthSteps = 10;
// Walls knocked through after the walk: loops, so a maze has more than one way.
constexpr double loopChance = 0.25;
// Rooms, crates and pits in a maze of level 1's size; a larger maze has as many more as it has floor.
constexpr int rooms = 2;
constexpr int crates = 8;
constexpr int pits = 2;
// Enemies: a few for the first maze of a run, one more every other step, at most level 1's limit.
constexpr int firstEnemies = 6, stepsPerEnemy = 2, mostEnemies = 15;
// Enemies stand on the route, apart and not at the start.
constexpr size_t enemyRouteStart = 6, enemySpacing = 3;
// The darkness's start behind the player, tried from far to near (in a maze of level 1's width;
// a wider one tries from as much farther); each step of a run starts it one try nearer than the
// fairest start.
constexpr double farthestDarkness = 220.0, nearestDarkness = 40.0, darknessTry = 4.0;
// How many seeds of the sequence a maze may try before it gives up.
constexpr int mostCandidates = 64;

// A maze's size: `west` columns west of level 1's first (even, so that passages stay on odd
// columns), `columns` in all, `rows` (odd).
struct MazeSize {
    int west = 0, columns = levelOneColumns, rows = levelOneRows;
    // How many times level 1's floor it has.
    double growth() const { return double(columns * rows) / (levelOneColumns * levelOneRows); }
};

MazeSize sizeAtStep(int step) {
    const double growth = 1.0 + (mostGrowth - 1.0) * std::clamp(step, 0, growthSteps) / growthSteps;
    const double cells = growth * levelOneColumns * levelOneRows;
    MazeSize size;
    // Both ways alike, rounded down: rows to an odd number, the columns added to an even one.
    const int rows = int(levelOneRows * std::sqrt(growth));
    size.rows = std::max(levelOneRows, rows % 2 ? rows : rows - 1);
    const int west = int(cells / size.rows) - levelOneColumns;
    size.west = std::max(0, west - west % 2);
    size.columns = levelOneColumns + size.west;
    return size;
}

struct Grid {
    MazeSize size;
    std::vector<std::string> cells;
    explicit Grid(const MazeSize& of) : size(of), cells(size_t(of.rows), std::string(size_t(of.columns), '#')) {}
    char& at(int col, int row) { return cells[size_t(row)][size_t(col)]; }
    char at(int col, int row) const {
        if (row < 0 || row >= size.rows || col < 0 || col >= size.columns) return '#';
        return cells[size_t(row)][size_t(col)];
    }
    bool open(int col, int row) const {
        const char c = at(col, row);
        return c != '#' && c != '~';
    }
    // The grid's column of level 1's column `col`.
    int column(int levelOneColumn) const { return levelOneColumn + size.west; }
    int lastPassage() const { return column(lastPassageColumn); }
    int finishFirstRow() const { return (size.rows - finishRows) / 2; }
};

// A number below `bound` from the generator (bound > 0).
int below(Random& random, int bound) {
    return int(random.next() % std::uint64_t(bound));
}

// The walk: from the start cell, always on to a random unvisited neighbour, back when there is none.
void carvePassages(Grid& grid, Random& random, int startRow) {
    std::vector<std::pair<int, int>> stack = {{1, startRow}};
    grid.at(1, startRow) = '.';
    const int steps[4][2] = {{2, 0}, {-2, 0}, {0, 2}, {0, -2}};
    while (!stack.empty()) {
        const auto [col, row] = stack.back();
        std::vector<int> ways;
        for (int s = 0; s < 4; ++s) {
            const int c = col + steps[s][0], r = row + steps[s][1];
            if (c >= 1 && c <= grid.lastPassage() && r >= 1 && r <= grid.size.rows - 2 && grid.at(c, r) == '#')
                ways.push_back(s);
        }
        if (ways.empty()) {
            stack.pop_back();
            continue;
        }
        const int s = ways[size_t(below(random, int(ways.size())))];
        grid.at(col + steps[s][0] / 2, row + steps[s][1] / 2) = '.';
        grid.at(col + steps[s][0], row + steps[s][1]) = '.';
        stack.push_back({col + steps[s][0], row + steps[s][1]});
    }
}

// The cells of the shortest way from the start to the finish area, in order.
std::vector<std::pair<int, int>> route(const Grid& grid, int startRow) {
    const int columns = grid.size.columns;
    std::vector<int> previous(size_t(columns * grid.size.rows), -1);
    std::vector<bool> seen(previous.size(), false);
    std::queue<std::pair<int, int>> open;
    open.push({1, startRow});
    seen[size_t(startRow * columns + 1)] = true;
    while (!open.empty()) {
        const auto [col, row] = open.front();
        open.pop();
        if (col >= grid.column(finishFirstColumn)) {
            std::vector<std::pair<int, int>> path;
            for (int i = row * columns + col; i >= 0; i = previous[size_t(i)]) path.insert(path.begin(), {i % columns, i / columns});
            return path;
        }
        const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& s : steps) {
            const int c = col + s[0], r = row + s[1];
            if (!grid.open(c, r) || seen[size_t(r * columns + c)]) continue;
            seen[size_t(r * columns + c)] = true;
            previous[size_t(r * columns + c)] = row * columns + col;
            open.push({c, r});
        }
    }
    return {};
}

int openNeighbours(const Grid& grid, int col, int row) {
    return grid.open(col + 1, row) + grid.open(col - 1, row) + grid.open(col, row + 1) + grid.open(col, row - 1);
}

} // namespace

bool readSeed(const std::string& text, std::uint64_t& seed) {
    if (text.empty() || text.size() > 20) return false;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const std::uint64_t digit = std::uint64_t(c - '0');
        if (value > (UINT64_MAX - digit) / 10) return false;
        value = value * 10 + digit;
    }
    seed = value;
    return true;
}

std::uint64_t nextMazeSeed(std::uint64_t seed) {
    // One step of splitmix64: a fixed sequence that visits every number.
    std::uint64_t z = seed + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

std::string mazeMapText(std::uint64_t seed, int step) {
    Random random(nextMazeSeed(seed));
    Grid grid(sizeAtStep(step));
    const int columns = grid.size.columns, rows = grid.size.rows, lastPassage = grid.lastPassage();
    // As many more rooms, crates and pits as the maze has floor.
    const auto more = [&](int count) { return int(std::lround(count * grid.size.growth())); };
    const int startRow = 1 + 2 * below(random, (rows - 1) / 2);
    carvePassages(grid, random, startRow);
    // Loops: a wall between two passage cells, knocked through now and then.
    for (int row = 1; row <= rows - 2; ++row)
        for (int col = 1; col <= lastPassage; ++col)
            if ((col + row) % 2 == 1 && grid.at(col, row) == '#' &&
                ((grid.open(col - 1, row) && grid.open(col + 1, row)) || (grid.open(col, row - 1) && grid.open(col, row + 1))) &&
                random.uniform() < loopChance)
                grid.at(col, row) = '.';
    // Rooms: three by three cells open.
    for (int i = 0; i < more(rooms); ++i) {
        const int col = 3 + 2 * below(random, (lastPassage - 5) / 2), row = 1 + 2 * below(random, (rows - 4) / 2);
        for (int r = row; r < row + 3; ++r)
            for (int c = col; c < col + 3; ++c) grid.at(c, r) = '.';
    }
    // The finish area, reached from the last passage column through a door on one of its odd rows.
    const int finishFirstRow = grid.finishFirstRow(), finishLastRow = finishFirstRow + finishRows - 1;
    for (int row = finishFirstRow; row <= finishLastRow; ++row)
        for (int col = grid.column(finishFirstColumn); col <= grid.column(finishLastColumn); ++col) grid.at(col, row) = 'F';
    const int firstDoor = (finishFirstRow + 1) | 1, doors = (finishLastRow - 1 - firstDoor) / 2 + 1;
    const int doorRow = firstDoor + 2 * below(random, doors);
    grid.at(lastPassage + 1, doorRow) = '.';
    grid.at(grid.column(finishColumn), finishFirstRow + finishRows / 2) = 'X';
    grid.at(1, startRow) = 'P';

    const std::vector<std::pair<int, int>> way = route(grid, startRow);
    std::vector<bool> onRoute(size_t(columns * rows), false);
    for (const auto& [col, row] : way) onRoute[size_t(row * columns + col)] = true;
    const auto free = [&](int col, int row) {
        return grid.at(col, row) == '.' && !onRoute[size_t(row * columns + col)] && col > 2;
    };
    // Pits in dead ends off the route: one step too far and the player falls.
    std::vector<std::pair<int, int>> deadEnds;
    for (int row = 1; row <= rows - 2; ++row)
        for (int col = 1; col <= lastPassage; ++col)
            if (free(col, row) && openNeighbours(grid, col, row) == 1) deadEnds.push_back({col, row});
    for (int i = 0; i < more(pits) && !deadEnds.empty(); ++i) {
        const size_t pick = size_t(below(random, int(deadEnds.size())));
        grid.at(deadEnds[pick].first, deadEnds[pick].second) = '~';
        deadEnds.erase(deadEnds.begin() + long(pick));
    }
    // Enemies on the route, apart; crates anywhere in the passages but next to the start.
    const int enemyCount = std::min(mostEnemies, firstEnemies + step / stepsPerEnemy);
    std::vector<size_t> places;
    for (size_t i = enemyRouteStart; i + 2 < way.size(); i += enemySpacing) places.push_back(i);
    for (int i = 0; i < enemyCount && !places.empty(); ++i) {
        const size_t pick = size_t(below(random, int(places.size())));
        const auto [col, row] = way[places[pick]];
        if (col <= lastPassage) grid.at(col, row) = 'E';
        places.erase(places.begin() + long(pick));
    }
    for (int i = 0, tries = 0; i < more(crates) && tries < 25 * more(crates); ++tries) {
        const int col = 3 + below(random, lastPassage - 2), row = 1 + below(random, rows - 2);
        if (grid.at(col, row) != '.' || grid.at(col + 1, row) == 'F') continue;
        grid.at(col, row) = 'C';
        ++i;
    }

    std::ostringstream text;
    text << "; maze " << seed << ", step " << step << "\n";
    for (const std::string& line : grid.cells) text << line << "\n";
    if (grid.size.west > 0) text << "west " << grid.size.west << "\n";
    return text.str();
}

ProvenMaze provenMaze(std::uint64_t seed, int step, const std::function<bool(const ProvenMaze&)>& playsOut) {
    ProvenMaze maze;
    maze.seed = seed;
    std::uint64_t candidate = seed;
    for (int tries = 1; tries <= mostCandidates; ++tries, candidate = nextMazeSeed(candidate)) {
        const std::string grid = mazeMapText(candidate, step);
        // The fairest start is the farthest from which walking is still caught; each step of a
        // run brings it nearer, as long as sprinting still wins.
        std::vector<std::string> passing;
        const MazeSize size = sizeAtStep(step);
        const double wider = double(size.columns) / levelOneColumns;
        for (double distance = farthestDarkness * wider; distance >= nearestDarkness; distance -= darknessTry * wider) {
            std::string text = grid;
            const std::string::size_type start = text.find('P');
            const int row = int(std::count(text.begin(), text.begin() + long(start), '\n')) - 1;
            // The start is in the first column, the middle of its cell.
            const double startX = 4.0 - 8.0 * size.west, startZ = 8.0 * row + 8.0;
            text += "darkness " + fixed(startX - distance, 1) + " " + fixed(startZ, 1) + "\n";
            std::string refusal;
            if (buildLevel(text, "", "", LevelRules::Maze, false, &refusal)) passing.push_back(text);
            else if (!passing.empty()) break;
        }
        if (passing.empty()) continue;
        maze.builtFrom = candidate;
        maze.candidates = tries;
        const std::string& chosen = passing[std::min(passing.size() - 1, size_t(step))];
        // The map names the seed the player asked for, and the candidate when it is another.
        std::string header = "; maze " + std::to_string(seed) + ", step " + std::to_string(step);
        if (tries > 1) header += " (candidate " + std::to_string(tries) + " of its sequence)";
        maze.mapText = header + chosen.substr(chosen.find('\n'));
        if (!playsOut || playsOut(maze)) return maze;
    }
    return ProvenMaze{seed, 0, mostCandidates, ""};
}

bool writeMaze(const ProvenMaze& maze, const std::string& folder, std::string& levelFile) {
    const std::string name = "maze" + std::to_string(maze.seed);
    if (maze.mapText.empty() || !buildLevel(maze.mapText, folder, name, LevelRules::Maze, false)) return false;
    levelFile = folder + "/" + name + ".blt";
    return writeFile(folder + "/" + name + ".map", maze.mapText);
}

} // namespace brelt::maze
