// The bar layer: bars of text rows kept in order, drawn on top of everything with Dear ImGui.
#include "ui/Ui.h"
#include "ui/Layer.h"
#include "state/State.h"

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace brelt::ui {

namespace {

// Where the bars stand and how their rows are laid out, in pixels.
constexpr float barMargin = 16.0f, barGap = 8.0f, valueColumn = 110.0f;
// A notice is read from across the room: its letters are this much larger than the bars'.
constexpr float noticeScale = 1.9f;

struct Layer {
    bool started = false;
    int screenWidth = 0, screenHeight = 0;
    std::vector<std::unique_ptr<Bar>> bars;
    std::vector<std::string> notice;
    float noticeTop = 0.0f;
    ImGuiContext* context = nullptr;
    std::chrono::steady_clock::time_point lastDraw{};
};
Layer layer;

Bar* barNamed(const std::string& name) {
    for (auto& bar : layer.bars)
        if (bar->name == name) return bar.get();
    return nullptr;
}

void refreshRows(Bar& bar) {
    const auto now = std::chrono::steady_clock::now();
    const double since = std::chrono::duration<double>(now - bar.lastRefresh).count();
    if (since < bar.refreshSeconds) return;
    bar.lastRefresh = now;
    for (Bar::Row& row : bar.rows) row.shown = row.value ? *row.value : std::string();
}

} // namespace

void Bar::setSize(int newWidth, int newHeight) {
    if (newWidth <= 0 || newHeight <= 0) return;
    width = newWidth;
    height = newHeight;
}

void Bar::setAlwaysOnTop(bool onTop) {
    alwaysOnTop = onTop;
}

void Bar::setRefreshSeconds(double seconds) {
    if (seconds >= 0.0) refreshSeconds = seconds;
}

bool Bar::addRow(const std::string& label, const std::string* value) {
    if (!value) return false;
    for (const Row& row : rows)
        if (row.label == label) return false;
    rows.push_back(Row{label, value, *value});
    return true;
}

bool Bar::removeRow(const std::string& label) {
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.label == label; });
    if (row == rows.end()) return false;
    rows.erase(row);
    return true;
}

bool startBars() {
    if (layer.started) return false;
    IMGUI_CHECKVERSION();
    layer.context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // the game writes no files
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouse | ImGuiConfigFlags_NoMouseCursorChange;
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowPadding = ImVec2(8.0f, 4.0f);
    style.ItemSpacing = ImVec2(6.0f, 2.0f);
    style.FramePadding = ImVec2(4.0f, 3.0f);
    style.WindowRounding = 0.0f;
    io.FontGlobalScale = 0.85f;
    style.Colors[ImGuiCol_WindowBg] = ImVec4(0.08f, 0.10f, 0.16f, 0.80f);
    style.Colors[ImGuiCol_TitleBg] = ImVec4(0.20f, 0.26f, 0.42f, 0.90f);
    style.Colors[ImGuiCol_TitleBgActive] = style.Colors[ImGuiCol_TitleBg];
    if (!ImGui_ImplOpenGL3_Init("#version 130")) {
        ImGui::DestroyContext(layer.context);
        layer.context = nullptr;
        return false;
    }
    layer.started = true;
    layer.lastDraw = std::chrono::steady_clock::now();
    return true;
}

void stopBars() {
    if (!layer.started) return;
    layer.bars.clear();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(layer.context);
    layer.context = nullptr;
    layer.started = false;
}

void setBarScreenSize(int width, int height) {
    layer.screenWidth = std::max(0, width);
    layer.screenHeight = std::max(0, height);
}

Bar* newBar(const std::string& name) {
    if (!layer.started || name.empty() || barNamed(name)) return nullptr;
    layer.bars.push_back(std::make_unique<Bar>());
    layer.bars.back()->name = name;
    return layer.bars.back().get();
}

void deleteAllBars() {
    layer.bars.clear();
}

namespace {
// The notice in a box of its own, each line centred, over everything else on the screen (a menu's
// panel too: "Making the maze ..." stands over the seed screen it was asked from).
void drawNotice() {
    if (layer.notice.empty()) return;
    const ImGuiStyle& style = ImGui::GetStyle();
    ImFont* font = ImGui::GetFont();
    const float size = ImGui::GetFontSize() * noticeScale, gap = style.ItemSpacing.y * noticeScale;
    float widest = 0.0f;
    for (const std::string& line : layer.notice) widest = std::max(widest, font->CalcTextSizeA(size, 1e6f, 0.0f, line.c_str()).x);
    const ImVec2 pad = style.WindowPadding;
    const float boxWidth = widest + 2.0f * pad.x;
    const float boxHeight = float(layer.notice.size()) * size + float(layer.notice.size() - 1) * gap + 2.0f * pad.y;
    const ImVec2 corner(0.5f * (float(layer.screenWidth) - boxWidth), layer.noticeTop * float(layer.screenHeight));
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    draw->AddRectFilled(corner, ImVec2(corner.x + boxWidth, corner.y + boxHeight), ImGui::GetColorU32(ImGuiCol_WindowBg));
    draw->AddRect(corner, ImVec2(corner.x + boxWidth, corner.y + boxHeight), ImGui::GetColorU32(ImGuiCol_Border));
    float top = corner.y + pad.y;
    for (const std::string& line : layer.notice) {
        const float width = font->CalcTextSizeA(size, 1e6f, 0.0f, line.c_str()).x;
        draw->AddText(font, size, ImVec2(corner.x + 0.5f * (boxWidth - width), top), ImGui::GetColorU32(ImGuiCol_Text),
                      line.c_str());
        top += size + gap;
    }
}
} // namespace

void drawBars(const World& world, const SettingsRecord& settings) {
    if (!layer.started) return;
    const auto now = std::chrono::steady_clock::now();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(float(layer.screenWidth), float(layer.screenHeight));
    const float dt = std::chrono::duration<float>(now - layer.lastDraw).count();
    io.DeltaTime = dt > 0.0f ? dt : 1.0f / 60.0f;
    layer.lastDraw = now;

    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoInputs |
                                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    // A menu that stands alone (the title's) has the picture to itself.
    const bool alone = shownMenu() && shownMenu()->alone;
    if (!alone) drawPlayerDisplay(world, float(layer.screenWidth), float(layer.screenHeight), captionClock(), settings);
    float top = barMargin;
    for (auto& bar : layer.bars) {
        if (tuningBar.hidden || alone) break;
        refreshRows(*bar);
        ImGui::SetNextWindowPos(ImVec2(barMargin, top));
        ImGui::SetNextWindowSize(ImVec2(float(bar->width), float(bar->height)));
        ImGui::Begin(bar->name.c_str(), nullptr, flags);
        for (const Bar::Row& row : bar->rows) {
            ImGui::TextUnformatted(row.label.c_str());
            ImGui::SameLine(valueColumn);
            ImGui::TextUnformatted(row.shown.c_str());
        }
        ImGui::End();
        top += float(bar->height) + barGap;
    }
    if (tuningBar.mapShown && world.seenMap.columns > 0) drawSeenMap(world.seenMap, world.horizontalAngle, float(layer.screenWidth), float(layer.screenHeight), flags);
    drawMenu(float(layer.screenWidth), float(layer.screenHeight));
    drawNotice();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

double captionClock() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void showNotice(const std::vector<std::string>& lines, float topFraction) {
    layer.notice = lines;
    layer.noticeTop = topFraction;
}

const std::vector<std::string>& shownNotice() {
    return layer.notice;
}

const Bar* findBar(const std::string& name) {
    return barNamed(name);
}

int barCount() {
    return int(layer.bars.size());
}

} // namespace brelt::ui
