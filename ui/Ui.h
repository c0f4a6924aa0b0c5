// Public face of the tuning bar: a small on-screen bar layer drawn with Dear ImGui (bars of
// read-only text rows, sized by definition strings), and the game's "Player" bar with its keys.
#pragma once

#include <string>
#include <vector>

struct GLFWwindow;

namespace brelt::ui {

enum TwGraphAPI { TW_OPENGL = 1 };
enum TwType { TW_TYPE_STDSTRING = 0x2ffe };
enum TwParamValueType { TW_PARAM_INT32, TW_PARAM_FLOAT, TW_PARAM_DOUBLE, TW_PARAM_CSTRING };

struct Bar;

// Each call returns 1 on success and 0 on failure, as the bar library's callers expect.
int TwInit(TwGraphAPI graphAPI, void* device);
int TwTerminate();
int TwWindowSize(int width, int height);
Bar* TwNewBar(const char* name);
int TwDeleteAllBars();
int TwSetParam(Bar* bar, const char* varName, const char* paramName, TwParamValueType type,
               unsigned int count, const void* values);
// A text row showing the current value of a std::string of the game.
int TwAddVarRW(Bar* bar, const char* name, TwType type, void* var, const char* def);
int TwRemoveVar(Bar* bar, const char* name);
// Definitions such as "Player size='220 115' " or "Player alwaystop=true ".
int TwDefine(const char* def);
int TwDraw();

// What a bar holds, for the game's checks and tests.
struct BarInfo {
    bool exists = false;
    int width = 0, height = 0;
    bool alwaysOnTop = false;
    double refreshSeconds = 0.0;
    std::vector<std::string> labels;
    std::vector<std::string> shownValues; // as last refreshed for drawing
};
BarInfo inspectBar(const std::string& name);
int barCount();

} // namespace brelt::ui

namespace brelt {

// Left Shift as held now; the function keys as pressed since the last frame (each press acts once,
// however short, and a key held down does not repeat).
struct FunctionKeys {
    bool leftShift = false, f2 = false, f3 = false, f4 = false, f5 = false;
    bool f7 = false, f8 = false, f9 = false, f10 = false, f11 = false;
};
// A key press as the window reports it (GLFW key code); other keys than F2..F11 are ignored.
void noteKeyPress(int glfwKey);

void setUpTuningBar();
void resizeBar();
void updateTuningBar(GLFWwindow* window);
// The same with given keys instead of the window's.
void updateTuningBarWith(const FunctionKeys& keys);
// Deletes every bar; key presses keep working on flags, texts and GL state afterwards.
void deleteTuningBars();
void releaseTuningBarLibrary();

} // namespace brelt
