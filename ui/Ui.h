// Public face of what is drawn over the game with Dear ImGui: the bar layer (bars of read-only
// text rows) and the game's "Player" bar with its keys, the notice over the end pictures, the
// player's display (health, time, compass, captions, a replay's line) and the menus.
#pragma once

#include "state/State.h"

#include <chrono>
#include <string>
#include <vector>


namespace brelt {
struct SettingsRecord;
struct World;
struct PictureSwitches;
}

namespace brelt::ui {

// The game's text: DejaVu Sans, as Debian's fonts-dejavu-core installs it.
constexpr const char* textFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A bar of read-only text rows, each showing the current value of a string of the game.
struct Bar {
    // Both must be positive; other sizes are ignored.
    void setSize(int width, int height);
    void setAlwaysOnTop(bool onTop);
    // How often the shown values are read again from the game's strings.
    void setRefreshSeconds(double seconds);
    // Adds a row below the others; false when the label is already shown.
    bool addRow(const std::string& label, const std::string* value);
    // False when no row has the label.
    bool removeRow(const std::string& label);

    struct Row {
        std::string label;
        const std::string* value;
        std::string shown; // as last refreshed for drawing
    };
    std::string name;
    std::vector<Row> rows;
    int width = 200, height = 320;
    bool alwaysOnTop = false;
    double refreshSeconds = 0.2;
    std::chrono::steady_clock::time_point lastRefresh{};
};

// The bar layer draws with Dear ImGui into the current GL context and takes no input, so it never
// changes the cursor. Its text is a TrueType font (`fontFile`) rasterised for the screen's size;
// a font that cannot be read is said on the console and the built-in one is drawn instead. False
// when its GL back end cannot start.
bool startBars(const std::string& fontFile = textFontFile);
void stopBars();
// The size of the screen the bars are drawn over, in its pixels (1024 x 768 until told).
void setBarScreenSize(int width, int height);
// Everything over the game is laid out on a screen of the layout's size and drawn that much larger
// (`layoutScale`): the same on a screen of 1024 x 768 and on any larger one, a wider screen giving
// more room at the sides. For a screen of that many pixels; and for the screen told last.
float layoutScaleFor(int width, int height);
glm::vec2 layoutSize();
// Whether the text is drawn in the TrueType font (else the built-in one), and that font's size
// in the screen's pixels for text of a layout's size.
bool textFontUsed();
float textPixelsFor(float layoutSize);
// A new, empty bar; null when the layer is not started or the name is taken.
Bar* newBar(const std::string& name);
void deleteAllBars();
// Where the small map in the top right corner stands on a screen of that size: a square `side`
// pixels across with its top left corner at (left, top), never more than a ninth of the screen.
struct CornerMapBox {
    float left, top, side;
};
CornerMapBox cornerMapBox(float width, float height);
// The compass strip's marks for an eye looking along `view`: each direction's letter (N up the
// map, E towards the win line, S, W) and the line itself, `across` the strip from -1 (a quarter
// turn left, its left end) to 1 (a quarter turn right), and `shown` when within it.
struct CompassMark {
    const char* label;
    float across;
    bool shown, eastward, isLine;
};
std::vector<CompassMark> compassMarks(glm::vec3 eye, glm::vec3 view);
// Where a world direction stands across the strip (-1 to 1 within it, up to 2 behind).
float compassAcross(glm::vec3 eye, glm::vec3 view, glm::vec3 way);
// Draws every bar over the frame, stacked down the left edge, the notice, the map and the player's
// display of the World (read, never written) as the player's settings have it (the captions of the
// sounds, the compass).
void drawBars(const World& world, const SettingsRecord& settings);
// A notice: lines of large text in a box centred across the screen, its top at `topFraction` of
// the screen's height, drawn with the bars until another notice (none: an empty list) replaces it;
// with a `progress` from 0 to 1, a bar under the lines filled that far (below 0: no bar).
void showNotice(const std::vector<std::string>& lines, float topFraction, float progress = -1.0f);
const std::vector<std::string>& shownNotice();
// A sound heard at `now` (the layer's clock, captionClock): its caption shows for two seconds,
// when captions are on. The text must live as long as the game (a literal).
void noteCaption(const char* text, double now);
double captionClock();
// How far behind the ghost of the best run (below 0: ahead) the player passed its last corner, in
// seconds, shown under the health bar until `shownUntil` on the rules' clock.
void tellGhostLead(double lead, double shownUntil);
// A line across the top of the screen under the compass while a game is played (a replay's
// speed and time); empty: none.
void tellReplay(const std::string& line);
// The captions showing at `now`, oldest first.
std::vector<const char*> shownCaptions(double now);
// ---- Menus ----
// A line of a menu: a choice, or a line to read (a key's use, a best time). `value` stands at the
// right (a setting's value, an action's key).
struct MenuItem {
    std::string label, value;
    bool choosable = true;
};
// A menu: its title, its lines, the lines under them (how to use it, a message) and the line chosen.
struct Menu {
    std::string title;
    std::vector<MenuItem> items;
    std::vector<std::string> footer;
    int selected = 0;
    bool alone = false; // no bar and no player's display beside it (before a game is begun)
    // A box of the dark under the lines with two marks in it, as the brightness this large shows
    // them (0: none): one barely seen, one clearly.
    float markBrightness = 0.0f;
};
enum class MenuMove { Up, Down, Left, Right, Choose, Back };
// What a move asks for: nothing more (the choice moved), the chosen line taken, its value lowered
// or raised, the menu left.
enum class MenuAnswer { None, Taken, Lower, Higher, Back };
// Up and Down move to the next line that can be chosen, round from the last to the first.
MenuAnswer moveInMenu(Menu& menu, MenuMove move);
// The first line that can be chosen, or -1.
int firstChoice(const Menu& menu);
// The line that can be chosen under a point of a screen of width x height the menu is drawn over
// (the layout's pixels from the top left), or -1.
int menuItemAt(const Menu& menu, float x, float y, float width, float height);
// The menu drawn over everything else until another replaces it (none: null). It must live while shown.
void showMenu(const Menu* menu);
const Menu* shownMenu();

// The bar of that name, or null.
const Bar* findBar(const std::string& name);
int barCount();

} // namespace brelt::ui

namespace brelt {

struct FrameActions;

// The "Player" bar: the bar with the texts of its rows, the picture's switches its keys change,
// whether the bar and the map are shown.
struct BarRecord {
    ui::Bar* tweakBar = nullptr;
    int barHeight = barBaseHeight;
    std::string mazeText; // a maze of the game's own: its number in the run and its seed
    std::string healthText, xText = "0", yText = "0", zText = "0", enemyText, fpsText, frameTimeText;
    std::string renderScaleText = "1.00"; // the scene's share of the picture, and "(auto)" when chosen so
    std::string celShadingText = "off", transparencyText = "On";
    PictureSwitches picture;
    bool debugRows = false; // F10: the debug view's rows (where the player is, the enemy shot)
    bool hidden = false;    // F1: the bar out of the picture, which is then the game alone
    bool mapShown = false;  // Tab: the map of what the player has seen
    // How far the large map was moved from round the player (cells east and south) and zoomed
    // (steps in, negative out); back to round the player when it is hidden.
    glm::ivec2 mapMoved{0};
    int mapZoom = 0;
};

// The bar as it stands, to read.
const BarRecord& tuningBarState();

// The "Player" bar with its rows, its texts and the picture's switches at their start values (the
// bar and the map stay shown or hidden as they were); a maze of the game's own shows its label
// (empty: none).
void setUpTuningBar(const std::string& mazeLabel);
void resizeBar();
// The frame's function-key presses: each switches its option once (F10's rows with the debug view
// the step switches); Tab shows or hides the map.
void updateTuningBar(const FrameActions& actions);
// The bar's texts after a step of the World: health, place and the frame's time when the world
// moved (`advanced`), the enemy the last shot hit.
void showStepOnBar(const World& world, bool advanced);
// The render scale in use, shown with the frame's time (F2): the share, and whether the game chose it.
void showRenderScaleOnBar(float share, bool automatic);
// The switches of the picture (F2 to F9), which the frame loop hands to the renderer.
const PictureSwitches& pictureSwitches();
// Whether Tab has the map shown.
bool mapShown();
// Deletes every bar; key presses keep working on flags, texts and GL state afterwards.
void deleteTuningBars();
void releaseTuningBarLibrary();

} // namespace brelt
