// The "Player" bar: its rows, the sprint key and the function keys that switch options.
#include "ui/Ui.h"
#include "app/App.h"
#include "content/Content.h"
#include "scene/Scene.h"

#include <GLFW/glfw3.h>

namespace brelt {

namespace {

void addRow(const char* label, std::string& text) {
    if (tweakBar) ui::TwAddVarRW(tweakBar, label, ui::TW_TYPE_STDSTRING, &text, nullptr);
}

void removeRow(const char* label) {
    if (tweakBar) ui::TwRemoveVar(tweakBar, label);
}

struct RowSpec {
    const char* label;
    std::string* text;
};

// A switch with its rows and their height on the bar.
void toggleSwitch(bool& flag, std::initializer_list<RowSpec> rows, int height) {
    if (flag) {
        for (const RowSpec& row : rows) removeRow(row.label);
        barHeight -= height;
        flag = false;
    } else {
        for (const RowSpec& row : rows) addRow(row.label, *row.text);
        barHeight += height;
        flag = true;
    }
}

Texture* const* levelTextures[] = {&wallTexture, &floorTexture, &crateTexture,
                                   &blackTexture, &enemyTexture, &finishTexture};

void applySprint(bool held) {
    moveSpeed = held ? sprintSpeed : walkSpeed;
    footstepInterval = held ? 0.2f : 0.4f;
    breathingVolume = held ? 1.0f : 0.5f;
    sprinting = held;
}

// Function-key presses reported by the window since the last frame; each acts once.
FunctionKeys pendingPresses;

void applyFunctionKeys(const FunctionKeys& keys) {
    if (keys.f2) {
        toggleSwitch(showFps, {{"FPS: ", &fpsText}, {"FrameTime: ", &frameTimeText}}, 30);
        resizeBar();
    }
    if (keys.f3) {
        toggleSwitch(wireFrameOn, {{"Wire Frame", &transparencyText}}, 15);
        resizeBar();
    }
    if (keys.f4) {
        textureSamplingText = textureSamplingText == "Bilinear" ? "Nearest Neighbor" : "Bilinear";
        for (Texture* const* texture : levelTextures)
            if (*texture) (*texture)->setTextureSampling(std::string(textureSamplingText));
    }
    if (keys.f5) {
        if (mipMappingText == "Off") mipMappingText = "Nearest Neighbor";
        else if (mipMappingText == "Nearest Neighbor") mipMappingText = "Linear";
        else mipMappingText = "Off";
        for (Texture* const* texture : levelTextures)
            if (*texture) (*texture)->setMipMapping(std::string(mipMappingText));
    }
    if (keys.f7) {
        celShadingOn = !celShadingOn;
        celShadingText = formatInt(celShadingOn ? 1 : 0);
    }
    if (keys.f8) {
        toggleSwitch(frustumCullingOn, {{"Frustum Culling", &transparencyText}}, 15);
        resizeBar();
    }
    if (keys.f9) {
        toggleSwitch(transparencyOn, {{"Transparency", &transparencyText}}, 15);
        if (transparencyOn) glEnable(GL_BLEND);
        else glDisable(GL_BLEND);
        resizeBar();
    }
    if (keys.f10) {
        toggleSwitch(showDebugInfo, {{"X: ", &xText}, {"Y: ", &yText}, {"Z: ", &zText}, {"Enemy Nr: ", &enemyText}},
                     60);
        resizeBar();
    }
    if (keys.f11) {
        darknessMoving = !darknessMoving;
        if (darkness) darkness->speed = darknessMoving ? darknessMovingSpeed : 0.0f;
    }
}

} // namespace

void setUpTuningBar() {
    ui::TwInit(ui::TW_OPENGL, nullptr);
    ui::TwWindowSize(screenWidth, screenHeight);
    tweakBar = ui::TwNewBar("Player");
    ui::TwSetParam(tweakBar, nullptr, "refresh", ui::TW_PARAM_CSTRING, 1, "0.1");
    addRow("Health: ", healthText);
    if (showDebugInfo) {
        addRow("X: ", xText);
        addRow("Y: ", yText);
        addRow("Z: ", zText);
        addRow("Enemy Nr: ", enemyText);
        barHeight += 60;
    }
    enemyText = "none selected";
    addRow("Cel-Shading", celShadingText);
    addRow("TextureSampling: ", textureSamplingText);
    addRow("MipMapping: ", mipMappingText);
    addRow("Transparency", transparencyText);
    barHeight += 15;
    resizeBar();
    ui::TwDefine("Player alwaystop=true ");
}

void resizeBar() {
    // Once the bars are deleted there is nothing to resize.
    if (!tweakBar) return;
    const std::string definition = "Player size='" + formatInt(220) + " " + formatInt(barHeight) + "' ";
    ui::TwDefine(definition.c_str());
}

void noteKeyPress(int glfwKey) {
    static const std::pair<int, bool FunctionKeys::*> keys[] = {
        {GLFW_KEY_F2, &FunctionKeys::f2}, {GLFW_KEY_F3, &FunctionKeys::f3},   {GLFW_KEY_F4, &FunctionKeys::f4},
        {GLFW_KEY_F5, &FunctionKeys::f5}, {GLFW_KEY_F7, &FunctionKeys::f7},   {GLFW_KEY_F8, &FunctionKeys::f8},
        {GLFW_KEY_F9, &FunctionKeys::f9}, {GLFW_KEY_F10, &FunctionKeys::f10}, {GLFW_KEY_F11, &FunctionKeys::f11}};
    for (const auto& [key, member] : keys)
        if (key == glfwKey) pendingPresses.*member = true;
}

void updateTuningBar(GLFWwindow* window) {
    FunctionKeys keys = pendingPresses;
    pendingPresses = FunctionKeys{};
    keys.leftShift = glfwGetKey(window, GLFW_KEY_LEFT_SHIFT) == GLFW_PRESS;
    updateTuningBarWith(keys);
}

void updateTuningBarWith(const FunctionKeys& keys) {
    applySprint(keys.leftShift);
    applyFunctionKeys(keys);
}

void deleteTuningBars() {
    ui::TwDeleteAllBars();
    tweakBar = nullptr;
}

void releaseTuningBarLibrary() {
    ui::TwTerminate();
    tweakBar = nullptr;
}

} // namespace brelt
