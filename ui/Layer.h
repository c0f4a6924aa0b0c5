// Inside the ui folder: the pieces the bar layer draws in its frame besides the bars.
#pragma once

#include <vector>

namespace brelt::ui {

// Health and time in the lower left corner and the captions, while a game is played (or paused);
// `now` is the layer's clock in seconds; the captions only when the player wants them.
void drawPlayerDisplay(float width, float height, double now, bool captions);

// The menu shown, if any, over everything else.
void drawMenu(float width, float height);

} // namespace brelt::ui
