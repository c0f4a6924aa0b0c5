// The "Player" bar: its rows and the function keys that switch options (the renderer puts the
// options onto the GL state and the textures when it draws).
#include "ui/Ui.h"
#include "ui/Layer.h"
#include "state/State.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cstdio>

namespace brelt {

// Keeps the state behind the "Player" bar in one global record, together with the picture switches
// and the map's view. Setting up resets the record and adds the starting rows; after that, each
// frame's keys flip switches or add and remove rows, and each step rewrites the texts. Rows are
// handed the addresses of strings in this record, so those strings have to stay in place as long
// as the bar does. Once the bars are deleted the bar's pointer is null, and the row and size
// helpers do nothing.
BarRecord tuningBar;

namespace {

void addRow(const char* label, std::string& text) {
    if (tuningBar.tweakBar) tuningBar.tweakBar->addRow(label, &text);
}

void removeRow(const char* label) {
    if (tuningBar.tweakBar) tuningBar.tweakBar->removeRow(label);
}

struct RowSpec {
    const char* label;
    std::string* text;
};

// A switch shown on the bar: while on, its rows are added (each row makes the bar a row higher).
struct BarSwitch {
    // Points into the global record, so flipping the switch changes the value that
    // pictureSwitches() hands out.
    bool* flag;
    std::vector<RowSpec> rows;
};

void toggleSwitch(const BarSwitch& option) {
    // Adding and removing use the same amount, so the height returns to where it was: the FPS
    // switch's three rows add 3 * barRowHeight and later take it off again.
    const int height = barRowHeight * int(option.rows.size());
    if (*option.flag) {
        for (const RowSpec& row : option.rows) removeRow(row.label);
        tuningBar.barHeight -= height;
        *option.flag = false;
    } else {
        for (const RowSpec& row : option.rows) addRow(row.label, *row.text);
        tuningBar.barHeight += height;
        *option.flag = true;
    }
    // The rows only change the stored height; this passes it on to the bar.
    resizeBar();
}

void cycleTextureSampling() {
    std::string& mode = tuningBar.picture.textureSampling;
    // Any mode other than "Bilinear" turns into "Bilinear".
    mode = mode == "Bilinear" ? "Nearest Neighbor" : "Bilinear";
}

void cycleMipMapping() {
    std::string& mode = tuningBar.picture.mipMapping;
    // Goes from "Off" to "Nearest Neighbor" to "Linear" and back to "Off"; an unknown mode also
    // ends at "Off".
    mode = mode == "Off" ? "Nearest Neighbor" : mode == "Nearest Neighbor" ? "Linear" : "Off";
}

void toggleCelShading() {
    bool& on = tuningBar.picture.celShading;
    on = !on;
    // The row shows this text and not the flag, so both have to change together.
    tuningBar.celShadingText = formatInt(on ? 1 : 0);
}

// The function keys in the order they act within one frame: a switch with bar rows, or an action.
struct FunctionKeyAction {
    bool FunctionKeys::*key;
    const BarSwitch* option; // toggled with its rows, then `after` (if any)
    void (*after)();
};

void applyFunctionKeys(const FunctionKeys& keys) {
    PictureSwitches& picture = tuningBar.picture;
    // Built once, on the first call. The pointers stay good after a new setup, because that
    // assigns to the same global record instead of replacing it.
    static const BarSwitch fps{&picture.showFps, {{"FPS: ", &tuningBar.fpsText},
                                                       {"FrameTime: ", &tuningBar.frameTimeText},
                                                       {"Render scale: ", &tuningBar.renderScaleText}}};
    static const BarSwitch wireFrame{&picture.wireFrame, {{"Wire Frame", &tuningBar.transparencyText}}};
    static const BarSwitch culling{&picture.frustumCulling, {{"Frustum Culling", &tuningBar.transparencyText}}};
    static const BarSwitch transparency{&picture.transparency, {{"Transparency", &tuningBar.transparencyText}}};
    static const BarSwitch debugRows{&tuningBar.debugRows,
                                     {{"X: ", &tuningBar.xText}, {"Y: ", &tuningBar.yText}, {"Z: ", &tuningBar.zText},
                                      {"Enemy Nr: ", &tuningBar.enemyText}}};
    static const FunctionKeyAction actions[] = {
        {&FunctionKeys::f1, nullptr, [] { tuningBar.hidden = !tuningBar.hidden; }},
        {&FunctionKeys::f2, &fps, nullptr},
        {&FunctionKeys::f3, &wireFrame, nullptr},
        {&FunctionKeys::f4, nullptr, cycleTextureSampling},
        {&FunctionKeys::f5, nullptr, cycleMipMapping},
        {&FunctionKeys::f7, nullptr, toggleCelShading},
        {&FunctionKeys::f8, &culling, nullptr},
        {&FunctionKeys::f9, &transparency, nullptr},
        {&FunctionKeys::f10, &debugRows, nullptr},
    };
    // Keys pressed in the same frame all act, in the table's order.
    for (const FunctionKeyAction& action : actions) {
        if (!(keys.*action.key)) continue;
        if (action.option) toggleSwitch(*action.option);
        if (action.after) action.after();
    }
}

} // namespace

void setUpTuningBar(const std::string& mazeLabel) {
    // Whether the bar is hidden and the map is open outlasts a new setup; everything else, the
    // picture switches included, returns to its default.
    const bool hidden = tuningBar.hidden, mapShown = tuningBar.mapShown;
    // Has to come before the bar is made, since it also clears the bar's pointer and height.
    tuningBar = BarRecord{};
    tuningBar.hidden = hidden;
    tuningBar.mapShown = mapShown;
    ui::startBars();
    tuningBar.tweakBar = ui::newBar("Player");
    if (tuningBar.tweakBar) tuningBar.tweakBar->setRefreshSeconds(barRefreshSeconds);
    // A maze of the game's own shows its number in the run and its seed, so that players can
    // share it.
    tuningBar.mazeText = mazeLabel;
    if (!mazeLabel.empty()) {
        addRow("Maze: ", tuningBar.mazeText);
        tuningBar.barHeight += barRowHeight;
    }
    addRow("Health: ", tuningBar.healthText);
    tuningBar.enemyText = "none selected";
    addRow("Cel-Shading", tuningBar.celShadingText);
    addRow("TextureSampling: ", tuningBar.picture.textureSampling);
    addRow("MipMapping: ", tuningBar.picture.mipMapping);
    addRow("Transparency", tuningBar.transparencyText);
    tuningBar.barHeight += barRowHeight;
    resizeBar();
    if (tuningBar.tweakBar) tuningBar.tweakBar->setAlwaysOnTop(true);
}

void resizeBar() {
    // Once the bars are deleted there is nothing to resize.
    if (!tuningBar.tweakBar) return;
    tuningBar.tweakBar->setSize(barWidth, tuningBar.barHeight);
}

void updateTuningBar(const FrameActions& actions) {
    applyFunctionKeys(actions.toggles);
    if (actions.map) tuningBar.mapShown = !tuningBar.mapShown;
    // A closed map forgets its shift and zoom, so it opens centred and unzoomed. In the frame that
    // opens it, that frame's moves already count.
    if (!tuningBar.mapShown) {
        tuningBar.mapMoved = glm::ivec2(0);
        tuningBar.mapZoom = 0;
        return;
    }
    tuningBar.mapMoved += actions.mapMove * ui::mapMoveCells;
    // Zoom stops at either end: at ui::mapZoomSteps, a further step in leaves it there.
    tuningBar.mapZoom = std::clamp(tuningBar.mapZoom + actions.mapZoom, -ui::mapZoomSteps, ui::mapZoomSteps);
}

void showStepOnBar(const World& world, bool advanced) {
    const scene::Player* player = world.level.player;
    if (advanced && player) {
        tuningBar.healthText = formatInt(player->health);
        // A step of no length keeps the last rate instead of dividing by zero; 0.02 gives 50.
        if (world.deltaTime > 0.0) tuningBar.fpsText = formatReal(1.0 / world.deltaTime);
        tuningBar.frameTimeText = formatReal(world.deltaTime);
        tuningBar.xText = formatReal(player->position.x);
        tuningBar.yText = formatReal(player->position.y);
        tuningBar.zText = formatReal(player->position.z);
    }
    // Runs even when the game did not advance. Any other negative number leaves the text as it
    // was.
    if (world.shotEnemy == World::noEnemyHit) tuningBar.enemyText = "none selected";
    else if (world.shotEnemy >= 0) tuningBar.enemyText = formatInt(world.shotEnemy);
}

void showRenderScaleOnBar(float share, bool automatic) {
    char text[32];
    // A share of 0.75 reads "0.75 (auto)" when automatic, else "0.75".
    std::snprintf(text, sizeof text, automatic ? "%.2f (auto)" : "%.2f", double(share));
    tuningBar.renderScaleText = text;
}

const PictureSwitches& pictureSwitches() {
    return tuningBar.picture;
}

bool mapShown() {
    return tuningBar.mapShown;
}

const BarRecord& tuningBarState() {
    return tuningBar;
}

void deleteTuningBars() {
    ui::deleteAllBars();
    // Cleared so that later key presses don't reach the deleted bar; switches still flip and texts
    // still change.
    tuningBar.tweakBar = nullptr;
}

void releaseTuningBarLibrary() {
    ui::stopBars();
    tuningBar.tweakBar = nullptr;
}

} // namespace brelt
