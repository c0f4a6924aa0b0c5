// The maps of what the player has seen: the small one in the top right corner while a game is
// played, and the large one Tab opens over the middle of the screen. Both draw the cells seen,
// their walls, the player as an arrow along the view and the way to the win line.
#include "ui/Layer.h"
#include "ui/Ui.h"
#include "state/State.h"

#include <imgui.h>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace brelt::ui {

namespace {

const ImU32 mapUnseen = IM_COL32(10, 12, 20, 255), mapSeen = IM_COL32(120, 130, 150, 255),
            mapWallLine = IM_COL32(235, 235, 240, 255), mapPlayer = IM_COL32(255, 220, 60, 255),
            mapWinLine = IM_COL32(90, 230, 110, 255), mapWayOn = IM_COL32(80, 190, 255, 255),
            cornerBack = IM_COL32(10, 12, 20, 190),
            cornerFrame = IM_COL32(200, 200, 210, 160);
// The large map: at most this part of the screen, cells at most this many pixels, and at least
// this many (a larger maze shows the part of it round the player).
constexpr float mapScreenShare = 0.8f, mapLargestCell = 28.0f, mapSmallestCell = 14.0f;
// The corner map: a square this share of the screen's shorter side (never more than a ninth of the
// screen), this far from its edges, showing this many cells across round the player.
constexpr float cornerShare = 0.28f, cornerMargin = 16.0f, cornerCellsAcross = 11.0f;
constexpr float wallThickness = 2.0f;

// Where a point of the level lands on a map: `centre` is the map's place of the level's point
// `at`, `pixelsPerUnit` its scale, and `heading`, when the map turns with the view, the view's
// (the way it looks is then up).
struct MapView {
    ImVec2 centre;
    float atX = 0.0f, atZ = 0.0f, pixelsPerUnit = 1.0f;
    bool turns = false;
    float heading = 0.0f;
    ImVec2 place(float x, float z) const {
        float dx = x - atX, dz = z - atZ;
        if (turns) {
            // Along the view up the screen, the view's right to the right.
            const float forwardX = std::sin(heading), forwardZ = std::cos(heading);
            const float right = -dx * forwardZ + dz * forwardX, ahead = dx * forwardX + dz * forwardZ;
            dx = right;
            dz = -ahead;
        }
        return ImVec2(centre.x + dx * pixelsPerUnit, centre.y + dz * pixelsPerUnit);
    }
    // The screen's direction of a way in the level (x, z).
    ImVec2 way(float x, float z) const {
        const ImVec2 a = place(atX + x, atZ + z);
        const float length = std::hypot(a.x - centre.x, a.y - centre.y);
        return length > 0.0f ? ImVec2((a.x - centre.x) / length, (a.y - centre.y) / length) : ImVec2(0.0f, -1.0f);
    }
};

// Beyond the map's cells lies the level's outer wall.
unsigned char groundAt(const SeenMapRecord& map, int column, int row) {
    if (map.ground.empty()) return mapNoGround;
    if (column < 0 || row < 0 || column >= map.columns || row >= map.rows) return mapWall;
    return map.ground[size_t(row * map.columns + column)];
}

// The seen cells within the columns and rows given, and the walls beside them.
void drawCells(const SeenMapRecord& map, const MapView& view, ImDrawList* draw, int firstColumn, int lastColumn,
               int firstRow, int lastRow) {
    const auto corner = [&](int column, int row) {
        return view.place(map.originX + float(column) * map.cellSize, map.originZ + float(row) * map.cellSize);
    };
    for (int row = std::max(0, firstRow); row <= std::min(map.rows - 1, lastRow); ++row)
        for (int column = std::max(0, firstColumn); column <= std::min(map.columns - 1, lastColumn); ++column) {
            if (!map.seen[size_t(row * map.columns + column)] || groundAt(map, column, row) == mapWall) continue;
            draw->AddQuadFilled(corner(column, row), corner(column + 1, row), corner(column + 1, row + 1),
                                corner(column, row + 1), mapSeen);
        }
    // Beside a cell seen: a wall's face along the side between them, and a way on into floor not
    // seen yet marked in its own colour, so that a corridor's side opening reads as one.
    static const struct {
        int column, row;            // the neighbour's
        int fromX, fromY, toX, toY; // the side's corners, from the cell's
    } sides[] = {{-1, 0, 0, 0, 0, 1}, {1, 0, 1, 0, 1, 1}, {0, -1, 0, 0, 1, 0}, {0, 1, 0, 1, 1, 1}};
    for (int row = std::max(0, firstRow); row <= std::min(map.rows - 1, lastRow); ++row)
        for (int column = std::max(0, firstColumn); column <= std::min(map.columns - 1, lastColumn); ++column) {
            if (!map.seen[size_t(row * map.columns + column)] || groundAt(map, column, row) != mapFloor) continue;
            for (const auto& side : sides) {
                const int c = column + side.column, r = row + side.row;
                const unsigned char ground = groundAt(map, c, r);
                const bool unseenFloor = ground == mapFloor && !map.seen[size_t(r * map.columns + c)];
                if (ground != mapWall && !unseenFloor) continue;
                draw->AddLine(corner(column + side.fromX, row + side.fromY), corner(column + side.toX, row + side.toY),
                              ground == mapWall ? mapWallLine : mapWayOn, wallThickness);
            }
        }
}

// The player: an arrow along the view, `length` long, at its place on the map.
void drawPlayerArrow(const MapView& view, float x, float z, float heading, ImDrawList* draw, float length) {
    const ImVec2 at = view.place(x, z);
    const ImVec2 ahead = view.way(std::sin(heading), std::cos(heading)), side(-ahead.y, ahead.x);
    draw->AddTriangleFilled(ImVec2(at.x + ahead.x * length, at.y + ahead.y * length),
                            ImVec2(at.x - ahead.x * 0.5f * length + side.x * 0.5f * length,
                                   at.y - ahead.y * 0.5f * length + side.y * 0.5f * length),
                            ImVec2(at.x - ahead.x * 0.5f * length - side.x * 0.5f * length,
                                   at.y - ahead.y * 0.5f * length - side.y * 0.5f * length),
                            mapPlayer);
}

// An arrow pointing along `way` with its tip at `tip`.
void drawArrow(ImDrawList* draw, ImVec2 tip, ImVec2 way, float size, ImU32 colour) {
    const ImVec2 side(-way.y, way.x);
    draw->AddTriangleFilled(tip, ImVec2(tip.x - way.x * size + side.x * 0.6f * size, tip.y - way.y * size + side.y * 0.6f * size),
                            ImVec2(tip.x - way.x * size - side.x * 0.6f * size, tip.y - way.y * size - side.y * 0.6f * size),
                            colour);
}

} // namespace

CornerMapBox cornerMapBox(float width, float height) {
    const float side = std::min(cornerShare * std::min(width, height), std::sqrt(width * height / 9.0f));
    return {width - cornerMargin - side, cornerMargin, side};
}

void drawCornerMap(const SeenMapRecord& map, float heading, bool turns, float width, float height) {
    if (map.columns <= 0 || map.seen.empty()) return;
    const CornerMapBox box = cornerMapBox(width, height);
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    const ImVec2 low(box.left, box.top), high(box.left + box.side, box.top + box.side);
    draw->AddRectFilled(low, high, cornerBack);
    draw->PushClipRect(low, high, true);
    MapView view;
    view.centre = ImVec2(box.left + 0.5f * box.side, box.top + 0.5f * box.side);
    view.atX = map.playerX;
    view.atZ = map.playerZ;
    view.pixelsPerUnit = box.side / (cornerCellsAcross * map.cellSize);
    view.turns = turns;
    view.heading = heading;
    // The cells within reach of the square's corners, whichever way it is turned.
    const int reach = int(std::ceil(0.75f * cornerCellsAcross)) + 1;
    const int column = int(std::floor((map.playerX - map.originX) / map.cellSize));
    const int row = int(std::floor((map.playerZ - map.originZ) / map.cellSize));
    drawCells(map, view, draw, column - reach, column + reach, row - reach, row + reach);
    // The win line where it crosses the square, else an arrow on its edge the way it lies.
    const ImVec2 lineA = view.place(winLineX, map.originZ), lineB = view.place(winLineX, map.originZ + float(map.rows) * map.cellSize);
    draw->AddLine(lineA, lineB, mapWinLine, 3.0f);
    const float half = 0.5f * box.side;
    if (std::fabs(winLineX - map.playerX) * view.pixelsPerUnit > 0.9f * half) {
        const ImVec2 east = view.way(1.0f, 0.0f);
        // On the square's edge: the way scaled until it reaches the nearer side.
        const float reachEdge = (half - 4.0f) / std::max(std::fabs(east.x), std::fabs(east.y));
        drawArrow(draw, ImVec2(view.centre.x + east.x * reachEdge, view.centre.y + east.y * reachEdge), east, 12.0f, mapWinLine);
    }
    drawPlayerArrow(view, map.playerX, map.playerZ, heading, draw, std::max(8.0f, 0.9f * view.pixelsPerUnit * map.cellSize));
    if (turns) {
        // Where north lies, on the edge.
        const ImVec2 north = view.way(0.0f, -1.0f);
        const float reachEdge = (half - 9.0f) / std::max(std::fabs(north.x), std::fabs(north.y));
        const ImVec2 size = ImGui::CalcTextSize("N");
        draw->AddText(ImVec2(view.centre.x + north.x * reachEdge - 0.5f * size.x, view.centre.y + north.y * reachEdge - 0.5f * size.y),
                      cornerFrame, "N");
    }
    draw->PopClipRect();
    draw->AddRect(low, high, cornerFrame);
}

void drawSeenMap(const SeenMapRecord& seenMap, float heading, float screenWidth, float screenHeight, int flags) {
    const float roomX = mapScreenShare * screenWidth, roomY = mapScreenShare * screenHeight;
    const float fitted = std::max(mapSmallestCell, std::min({mapLargestCell, roomX / float(seenMap.columns),
                                                             roomY / float(seenMap.rows)}));
    const float cell = fitted * std::pow(mapZoomFactor, float(tuningBar.mapZoom));
    // The cells shown: all, or as many as there is room for round the player (moved as the
    // player moved the map).
    const int columns = std::max(1, std::min(seenMap.columns, int(roomX / cell)));
    const int rows = std::max(1, std::min(seenMap.rows, int(roomY / cell)));
    const auto firstShown = [](float at, float origin, float size, int moved, int shown, int count) {
        return std::clamp(int(std::floor((at - origin) / size)) + moved - shown / 2, 0, count - shown);
    };
    const int firstColumn =
        firstShown(seenMap.playerX, seenMap.originX, seenMap.cellSize, tuningBar.mapMoved.x, columns, seenMap.columns);
    const int firstRow =
        firstShown(seenMap.playerZ, seenMap.originZ, seenMap.cellSize, tuningBar.mapMoved.y, rows, seenMap.rows);
    const ImVec2 size(cell * float(columns), cell * float(rows));
    ImGui::SetNextWindowPos(ImVec2(0.5f * screenWidth, 0.5f * screenHeight), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    // The game's own map: a dark frame round the cells, no window's title, and a line under the
    // cells for the win line's label.
    ImGui::SetNextWindowSize(ImVec2(size.x + 16.0f, size.y + 16.0f + ImGui::GetTextLineHeightWithSpacing()));
    ImGui::Begin("##map", nullptr, flags | ImGuiWindowFlags_NoTitleBar);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 corner = ImGui::GetCursorScreenPos();
    MapView view;
    view.atX = seenMap.originX + float(firstColumn) * seenMap.cellSize;
    view.atZ = seenMap.originZ + float(firstRow) * seenMap.cellSize;
    view.centre = corner;
    view.pixelsPerUnit = cell / seenMap.cellSize;
    draw->AddRectFilled(corner, ImVec2(corner.x + size.x, corner.y + size.y), mapUnseen);
    draw->PushClipRect(corner, ImVec2(corner.x + size.x, corner.y + size.y), true);
    drawCells(seenMap, view, draw, firstColumn, firstColumn + columns - 1, firstRow, firstRow + rows - 1);
    draw->PopClipRect();
    // The win line where it crosses the map; beyond the part shown, an arrow at the edge towards
    // it, with how far it lies.
    const float lineX = view.place(winLineX, seenMap.originZ).x, right = corner.x + size.x;
    if (lineX <= right) {
        const float shownX = std::max(lineX, corner.x);
        draw->AddLine(ImVec2(shownX, corner.y), ImVec2(shownX, corner.y + size.y), mapWinLine, 3.0f);
        draw->AddText(ImVec2(std::min(shownX + 4.0f, right - 60.0f), corner.y + size.y + 4.0f), mapWinLine, "win line");
    } else {
        const float middle = std::clamp(view.place(0.0f, seenMap.playerZ).y, corner.y + cell, corner.y + size.y - cell);
        drawArrow(draw, ImVec2(right - 2.0f, middle), ImVec2(1.0f, 0.0f), cell, mapWinLine);
        char way[48];
        std::snprintf(way, sizeof way, "win line %.0f units east", double(winLineX - seenMap.playerX));
        draw->AddText(ImVec2(right - 200.0f, corner.y + size.y + 4.0f), mapWinLine, way);
    }
    // The player's arrow over everything, never cut at the map's edge: a map moved away from the
    // player shows it on the edge nearest to where the player is.
    const float margin = 0.5f * cell / view.pixelsPerUnit;
    const float x = std::clamp(seenMap.playerX, view.atX + margin, view.atX + size.x / view.pixelsPerUnit - margin);
    const float z = std::clamp(seenMap.playerZ, view.atZ + margin, view.atZ + size.y / view.pixelsPerUnit - margin);
    drawPlayerArrow(view, x, z, heading, ImGui::GetForegroundDrawList(), std::max(8.0f, 0.9f * cell));
    if (tuningBar.mapMoved != glm::ivec2(0) || tuningBar.mapZoom != 0)
        draw->AddText(ImVec2(corner.x, corner.y + size.y + 4.0f), mapWallLine, "arrows move, Page Up / Down zoom");
    ImGui::End();
}

} // namespace brelt::ui
