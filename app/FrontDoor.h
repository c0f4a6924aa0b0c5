// Public face of the front door: the title and the pause menu with the screens they lead to, and
// the choice that comes back to the frame loop.
#pragma once

#include "app/App.h"
#include "app/Controls.h"

#include <cstdint>
#include <string>

namespace brelt::ui { struct Menu; }

namespace brelt {

// ---- The front door ----
// The screens of the menus: the title and the pause menu, and what they lead to.
enum class Screen { Title, Pause, Settings, Controls, BestTimes, Seed, Brightness, Name, Board, Entry };
// What a choice in a menu asks of the frame loop: level 1 from its start, a maze of a run (from the
// seed screen or to continue the last run), play on, the level again, the title, quit, or the
// window switched between full screen and windowed (as the settings now say).
// A board's run fetched: watched as a replay, or raced as the ghost on its level.
enum class DoorOrder { None, Play, PlayMaze, Resume, Restart, BackToTitle, Quit, WindowChanged, Watch, Race };
struct DoorAnswer {
    DoorOrder order = DoorOrder::None;
    std::uint64_t seed = 0; // of the maze to play
    int number = 1;         // its number in the run
    std::string day;        // the maze of this day instead (YYYY-MM-DD)
    std::string run;        // the run to watch or race (a board's)
    bool escapeTaken = false; // Escape went back from a screen: it quits nothing
    bool clickTaken = false;  // the click chose in the menu: it plays nothing on
};
// The title over the frame held still (the game paused), with "Continue the run" when the last
// game's run can go on; the settings give the keys it names. At a player's first start the
// brightness screen stands over it first, with a mark to set it by.
void openTitle(const SettingsRecord& settings, bool firstStart = false, bool askName = false);
// The pause menu: Resume, Restart the level, Settings, Controls, Back to the title, Quit.
void openPauseMenu(const SettingsRecord& settings);
void closeFrontDoor();
bool frontDoorOpen();
// The screen on top (the title when none is open).
Screen frontDoorScreen();
const ui::Menu& frontDoorMenu();
// A message under the menu (a maze that could not be made).
void tellOnFrontDoor(const std::string& message, const SettingsRecord& settings);
// The frame's presses on the menu shown: the chosen line moved, a setting changed (at once; the
// file written when the settings are left), a key bound, digits typed, a screen opened or left.
// The settings changed and keys bound are the session's.
DoorAnswer useFrontDoor(Session& session, const MenuPresses& presses);

} // namespace brelt
