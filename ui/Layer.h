// Inside the ui folder: the pieces the bar layer draws in its frame besides the bars.
#pragma once

#include "state/State.h"
#include "ui/Ui.h"

#include <vector>

struct ImFont;

namespace brelt {
// The "Player" bar's record, ui's own (TuningBar.cpp).
extern BarRecord tuningBar;
} // namespace brelt

namespace brelt::ui {

// Health and time in the lower left corner, the compass at the top and the captions, while a game
// is played (or paused); `now` is the layer's clock in seconds; the compass and the captions as the
// player's settings have them.
void drawPlayerDisplay(const World& world, float width, float height, double now, const SettingsRecord& settings);

// The large map moves this many cells for each press of an arrow, and zooms in and out by this
// much for each of up to this many presses of Page Up and Page Down.
constexpr int mapMoveCells = 4, mapZoomSteps = 3;
constexpr float mapZoomFactor = 1.3f;
// The large map Tab opens, over the middle of the screen (the bar layer's window flags).
// moved and zoomed as the bar's record says.
void drawSeenMap(const SeenMapRecord& seenMap, float heading, float screenWidth, float screenHeight, int windowFlags);
// The small map in the top right corner (see cornerMapBox), north up or turned with the view.
void drawCornerMap(const SeenMapRecord& map, float heading, bool turns, float width, float height);

// The menu shown, if any, over everything else.
void drawMenu(float width, float height);

// The font to draw text of that size (the layout's pixels) with: made at that size or the nearest
// above it, so that its letters are drawn no larger than they were made.
ImFont* fontFor(float size);

} // namespace brelt::ui
