// The level builder's own record of a text map read into cells, shared by its files: the builder,
// the ways through a map and the first-time person who walks one without knowing it.
#pragma once

#include "state/Tuning.h"

#include <string>
#include <vector>

namespace brelt::maze {

constexpr double cellSize = 8.0;
constexpr double winLine = brelt::winLineX;

struct Point {
    double x = 0, z = 0;
};

struct Cell {
    int col, row;
};

struct Map {
    std::vector<std::string> rows;
    std::vector<Point> extraEnemies;
    bool hasDarkness = false;
    Point darkness;
    int width = 0, height = 0;
    // How many columns the map's first lies west of level 1's first (a "west N" line): a larger
    // maze grows west, away from the win line.
    int west = 0;

    char at(int col, int row) const {
        if (row < 0 || row >= height || col < 0 || col >= width) return '#';
        return rows[size_t(row)][size_t(col)];
    }
    double xLow(int col) const { return cellSize * (col - west) - cellSize; }
    static double zLow(int row) { return cellSize * row + 4.0; }
    Point centre(int col, int row) const { return {xLow(col) + cellSize / 2, zLow(row) + cellSize / 2}; }
    // The cell a point of the level lies in.
    Cell cellAt(Point p) const;
    // The map's column of level 1's column `levelOneColumn` (from 0), as a refusal names it (from 1).
    int columnOf(int levelOneColumn) const { return levelOneColumn + west + 1; }
    // True for a cell whose middle lies beyond the win line.
    bool beyondLine(int col, int row) const { return centre(col, row).x > winLine; }
};

inline bool walkable(char c) {
    return c == '.' || c == 'P' || c == 'E' || c == 'C' || c == 'F' || c == 'X';
}

// Reads a map's text; false after saying why (see buildLevel).
bool parseMap(const std::string& text, Map& map);

// The cells a person walks from `start` who has never seen the map (see FirstTime.cpp), the start
// first and a cell beyond the win line last; empty when that person never gets there.
std::vector<Cell> firstTimeWalk(const Map& map, Cell start);

} // namespace brelt::maze
