// A person on their first try of a maze: they know only that the line lies east and what they have
// seen on the way, and walk cell by cell as such a person does. The game's mazes are proven by this
// walk, not by the shortest way, which nobody who has not seen the maze knows.
#include "maze/MapGrid.h"

#include <algorithm>
#include <cmath>
#include <queue>

namespace brelt::maze {

namespace {

// A cell's middle farther off than this is not seen in the dark, whatever lies between (as the
// game's map of what was seen keeps it); sight is tested every `sightStep` units along the way.
constexpr double sightReach = 48.0;
constexpr double sightStep = 0.5;
// A walk longer than this many moves for each cell of the map is a person going round in circles.
constexpr int mostMovesPerCell = 8;

// What the person knows of a cell: nothing, that it is there (beside a cell they saw: its walls
// and openings), or that they saw it (its middle in sight).
enum Knowledge : unsigned char { unknown, beside, seen };

constexpr int sides[4][2] = {{1, 0}, {0, -1}, {0, 1}, {-1, 0}};

class FirstTimePerson {
public:
    FirstTimePerson(const Map& map, Cell start)
        : map_(map), known_(size_t(map.width * map.height), unknown), visited_(known_.size(), 0) {
        for (int r = 0; r < map.height; ++r)
            for (int c = 0; c < map.width; ++c)
                if (map.at(c, r) == 'X') finishRow_ = r;
        if (finishRow_ < 0) finishRow_ = start.row;
        visit(start);
    }

    std::vector<Cell> walk() {
        const int mostMoves = mostMovesPerCell * map_.width * map_.height;
        std::vector<Cell> back; // the way back to a cell with a way not yet tried, while on it
        size_t backAt = 0;
        for (int moves = 0; moves < mostMoves; ++moves) {
            const Cell here = walked_.back();
            if (map_.beyondLine(here.col, here.row)) return walked_;
            // The line seen, and a known way to it: straight there.
            const std::vector<Cell> way = knownWay(here, [&](Cell c) { return map_.beyondLine(c.col, c.row); });
            Cell next{-1, -1};
            if (way.size() > 1) next = way[1];
            else if (untriedWay(here, next)) back.clear();
            else {
                // Nothing new this way: back to the nearest cell walked that has a way not yet tried.
                if (backAt >= back.size()) {
                    back = knownWay(here, [&](Cell c) {
                        Cell ignored{};
                        return visited_[index(c)] && untriedWay(c, ignored);
                    });
                    backAt = 1;
                    if (back.size() < 2) return {}; // every way tried: the line cannot be reached
                }
                next = back[backAt++];
            }
            visit(next);
        }
        return {};
    }

private:
    size_t index(Cell c) const { return size_t(c.row * map_.width + c.col); }
    bool inside(Cell c) const { return c.col >= 0 && c.row >= 0 && c.col < map_.width && c.row < map_.height; }
    bool knownOpen(Cell c) const { return inside(c) && known_[index(c)] != unknown && walkable(map_.at(c.col, c.row)); }

    void visit(Cell c) {
        walked_.push_back(c);
        visited_[index(c)] = 1;
        look(c);
    }

    // What the person sees from the middle of a cell: each cell whose middle is in sight, and the
    // walls and openings of each such cell.
    void look(Cell from) {
        const Point eye = map_.centre(from.col, from.row);
        const int reach = int(std::ceil(sightReach / cellSize));
        for (int r = from.row - reach; r <= from.row + reach; ++r)
            for (int c = from.col - reach; c <= from.col + reach; ++c) {
                const Cell cell{c, r};
                if (!inside(cell) || known_[index(cell)] == seen || map_.at(c, r) == '#') continue;
                const Point middle = map_.centre(c, r);
                if (std::hypot(middle.x - eye.x, middle.z - eye.z) > sightReach || !inSight(eye, middle)) continue;
                known_[index(cell)] = seen;
                for (const auto& s : sides) {
                    const Cell next{c + s[0], r + s[1]};
                    if (inside(next) && known_[index(next)] == unknown) known_[index(next)] = beside;
                }
            }
    }

    bool inSight(Point eye, Point middle) const {
        const double length = std::hypot(middle.x - eye.x, middle.z - eye.z);
        const int steps = int(std::ceil(length / sightStep));
        for (int i = 1; i < steps; ++i) {
            const double t = double(i) / steps;
            const Cell c = map_.cellAt({eye.x + (middle.x - eye.x) * t, eye.z + (middle.z - eye.z) * t});
            if (map_.at(c.col, c.row) == '#') return false;
        }
        return true;
    }

    // The shortest way through cells known to be open from `from` to the nearest that `wanted`
    // accepts, both ends included; empty when there is none.
    template <typename Wanted> std::vector<Cell> knownWay(Cell from, Wanted wanted) const {
        std::vector<int> previous(known_.size(), -1);
        std::vector<unsigned char> reached(known_.size(), 0);
        std::queue<Cell> open;
        open.push(from);
        reached[index(from)] = 1;
        while (!open.empty()) {
            const Cell c = open.front();
            open.pop();
            if (wanted(c)) {
                std::vector<Cell> way;
                for (int i = int(index(c)); i >= 0; i = previous[size_t(i)]) way.push_back({i % map_.width, i / map_.width});
                std::reverse(way.begin(), way.end());
                return way;
            }
            for (const auto& s : sides) {
                const Cell next{c.col + s[0], c.row + s[1]};
                if (!knownOpen(next) || reached[index(next)]) continue;
                reached[index(next)] = 1;
                previous[index(next)] = int(index(c));
                open.push(next);
            }
        }
        return {};
    }

    // How far east the cells beyond `through` (entered from `from`, not walked yet) may lead: the
    // easternmost column among them that lies beyond the line or has a side not yet seen, as far as
    // the person has seen down that way; -1 when there is none. A way seen to its end is a dead
    // end: the person turns back from it, and never walks into it again.
    int leadsEastTo(Cell from, Cell through) const {
        std::vector<unsigned char> reached(known_.size(), 0);
        std::vector<Cell> open = {through};
        reached[index(through)] = reached[index(from)] = 1;
        int farthest = -1;
        while (!open.empty()) {
            const Cell c = open.back();
            open.pop_back();
            bool promising = map_.beyondLine(c.col, c.row);
            for (const auto& s : sides) {
                const Cell next{c.col + s[0], c.row + s[1]};
                if (!inside(next)) continue;
                if (known_[index(next)] == unknown) promising = true;
                if (!knownOpen(next) || reached[index(next)] || visited_[index(next)]) continue;
                reached[index(next)] = 1;
                open.push_back(next);
            }
            if (promising) farthest = std::max(farthest, c.col);
        }
        return farthest;
    }

    // The way from `at` the person takes next, of those not walked that may lead on: the one that
    // leads most nearly east as far as they have seen down it, and of ways alike the one that
    // starts east, then north or south towards the finish's rows, then the other, then west. False
    // when there is none.
    bool untriedWay(Cell at, Cell& chosen) const {
        int bestEast = -1, bestRank = 0;
        for (int s = 0; s < 4; ++s) {
            const Cell next{at.col + sides[s][0], at.row + sides[s][1]};
            if (!knownOpen(next) || visited_[index(next)]) continue;
            const int east = leadsEastTo(at, next);
            if (east < 0) continue;
            int rank = s == 0 ? 0 : s == 3 ? 3 : 2;
            if (sides[s][1] != 0 && (finishRow_ - at.row) * sides[s][1] > 0) rank = 1;
            if (east > bestEast || (east == bestEast && rank < bestRank)) {
                bestEast = east;
                bestRank = rank;
                chosen = next;
            }
        }
        return bestEast >= 0;
    }

    const Map& map_;
    std::vector<unsigned char> known_, visited_;
    std::vector<Cell> walked_;
    int finishRow_ = -1;
};

} // namespace

std::vector<Cell> firstTimeWalk(const Map& map, Cell start) {
    // One map is walked many times over: the builder tries it with many starts of the darkness,
    // then its ways are made for the proof in play; the walk depends on the cells alone.
    thread_local std::vector<std::string> lastRows;
    thread_local Cell lastStart{-1, -1};
    thread_local std::vector<Cell> lastWalk;
    if (map.rows != lastRows || start.col != lastStart.col || start.row != lastStart.row) {
        lastWalk = FirstTimePerson(map, start).walk();
        lastRows = map.rows;
        lastStart = start;
    }
    return lastWalk;
}

} // namespace brelt::maze
