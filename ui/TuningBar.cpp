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

// The repeat guard: keys act only once more than 0.1 s has passed since the last toggle.
bool guardOpen() {
    if (double(toggleTimer) > 0.1) return true;
    toggleTimer = float(double(toggleTimer) + deltaTime);
    return false;
}

void applyFunctionKeys(const FunctionKeys& keys) {
    if (keys.f2) {
        toggleSwitch(showFps, {{"FPS: ", &fpsText}, {"FrameTime: ", &frameTimeText}}, 30);
        resizeBar();
        toggleTimer = 0.0f;
    }
    if (keys.f3) {
        toggleSwitch(wireFrameOn, {{"Wire Frame", &transparencyText}}, 15);
        glPolygonMode(GL_FRONT_AND_BACK, wireFrameOn ? GL_LINE : GL_FILL);
        resizeBar();
        toggleTimer = 0.0f;
    }
    if (keys.f4) {
        textureSamplingText = textureSamplingText == "Bilinear" ? "Nearest Neighbor" : "Bilinear";
        for (Texture* const* texture : levelTextures)
            if (*texture) (*texture)->setTextureSampling(std::string(textureSamplingText));
        toggleTimer = 0.0f;
    }
    if (keys.f5) {
        if (mipMappingText == "Off") mipMappingText = "Nearest Neighbor";
        else if (mipMappingText == "Nearest Neighbor") mipMappingText = "Linear";
        else mipMappingText = "Off";
        for (Texture* const* texture : levelTextures)
            if (*texture) (*texture)->setMipMapping(std::string(mipMappingText));
        toggleTimer = 0.0f;
    }
    if (keys.f7) {
        celShadingOn = !celShadingOn;
        celShadingText = formatInt(celShadingOn ? 1 : 0);
        toggleTimer = 0.0f;
    }
    if (keys.f8) {
        toggleSwitch(frustumCullingOn, {{"Frustum Culling", &transparencyText}}, 15);
        resizeBar();
        toggleTimer = 0.0f;
    }
    if (keys.f9) {
        toggleSwitch(transparencyOn, {{"Transparency", &transparencyText}}, 15);
        if (transparencyOn) glEnable(GL_BLEND);
        else glDisable(GL_BLEND);
        resizeBar();
        toggleTimer = 0.0f;
    }
    if (keys.f10) {
        toggleSwitch(showDebugInfo, {{"X: ", &xText}, {"Y: ", &yText}, {"Z: ", &zText}, {"Enemy Nr: ", &enemyText}},
                     60);
        resizeBar();
        toggleTimer = 0.0f;
    }
    if (keys.f11) {
        darknessMoving = !darknessMoving;
        if (darkness) darkness->speed = darknessMoving ? darknessMovingSpeed : 0.0f;
        toggleTimer = 0.0f;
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

FunctionKeys readFunctionKeys(GLFWwindow* window) {
    auto down = [window](int key) { return glfwGetKey(window, key) == GLFW_PRESS; };
    FunctionKeys keys;
    keys.leftShift = down(GLFW_KEY_LEFT_SHIFT);
    keys.f2 = down(GLFW_KEY_F2);
    keys.f3 = down(GLFW_KEY_F3);
    keys.f4 = down(GLFW_KEY_F4);
    keys.f5 = down(GLFW_KEY_F5);
    keys.f7 = down(GLFW_KEY_F7);
    keys.f8 = down(GLFW_KEY_F8);
    keys.f9 = down(GLFW_KEY_F9);
    keys.f10 = down(GLFW_KEY_F10);
    keys.f11 = down(GLFW_KEY_F11);
    return keys;
}

void updateTuningBar(GLFWwindow* window) {
    applySprint(glfwGetKey(window, GLFW_KEY_LEFT_SHIFT) == GLFW_PRESS);
    if (!guardOpen()) return;
    glfwPollEvents();
    applyFunctionKeys(readFunctionKeys(window));
}

void updateTuningBarWith(const FunctionKeys& keys) {
    applySprint(keys.leftShift);
    if (!guardOpen()) return;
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
