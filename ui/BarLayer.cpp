// The bar layer: bars of text rows kept in order, drawn on top of everything with Dear ImGui, laid
// out at the layout's size and drawn at the screen's, in a TrueType font rasterised for it.
#include "ui/Ui.h"
#include "ui/Layer.h"
#include "state/State.h"

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

// The font's own reader, to tell a font from a file that is none before the atlas is made of it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <imstb_truetype.h>
#pragma GCC diagnostic pop

namespace brelt::ui {

namespace {

bool isTrueTypeFont(const std::string& text) {
    // The reader trusts the tables' offsets: a file too short for its own table directory is none.
    if (text.size() < 12) return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const int offset = stbtt_GetFontOffsetForIndex(bytes, 0);
    stbtt_fontinfo info;
    return offset >= 0 && stbtt_InitFont(&info, bytes, offset) != 0;
}

// Where the bars stand and how their rows are laid out, in pixels.
constexpr float barMargin = 16.0f, barGap = 8.0f, valueColumn = 110.0f;
// A notice is read from across the room: its letters are this much larger than the bars'.
constexpr float noticeScale = 1.6f;
// A notice's progress bar: this many of its lines high, at least this many letters' heights long.
constexpr float progressBarLines = 0.5f, progressBarLength = 16.0f;
const ImU32 progressFill = IM_COL32(90, 230, 110, 255), progressFrame = IM_COL32(200, 205, 215, 255);
// The bars' letters, and the sizes the font is rasterised at (of the layout's pixels): a text of
// any size is drawn from the nearest at or above it, so that no letter is spread larger than it
// was made. The built-in font's letters are this share of its own size.
constexpr float textSize = 13.0f;
constexpr float rasterSizes[] = {textSize, 19.0f, 27.0f, 38.0f, 54.0f};
constexpr float builtInFontShare = 0.85f;
// A file larger than this is no font the game draws with.
constexpr std::uintmax_t largestFontFile = 16 << 20;

struct Layer {
    bool started = false;
    // The screen's pixels, the layout's scale on it, and the layout's size.
    int pixelWidth = brelt::screenWidth, pixelHeight = brelt::screenHeight;
    float scale = 1.0f;
    float screenWidth = float(brelt::screenWidth), screenHeight = float(brelt::screenHeight);
    // The TrueType font's bytes (empty: the built-in font), the fonts made of it, and the scale
    // they were rasterised for.
    std::string fontBytes;
    std::vector<ImFont*> fonts;
    float fontScale = 0.0f;
    std::vector<std::unique_ptr<Bar>> bars;
    std::vector<std::string> notice;
    float noticeTop = 0.0f, noticeProgress = -1.0f;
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

// The font read whole, checked to be one ImGui's rasteriser takes; empty, said on the console, when
// it is not.
std::string readFontFile(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    std::string bytes;
    const bool read = !error && size > 0 && size <= largestFontFile && readWholeFile(path, bytes);
    const char* why = !read ? "cannot be read" : !isTrueTypeFont(bytes) ? "is no TrueType font" : nullptr;
    if (why) {
        std::cout << "The font " << path << " " << why << ": the game's text is drawn in its built-in font" << std::endl;
        bytes.clear();
    }
    return bytes;
}

// The fonts for the layout's scale now, rasterised again (with the back end's texture) when it
// changed: text of the layout's size drawn pixel for pixel on the screen.
void rasteriseFonts() {
    if (layer.fontScale == layer.scale) return;
    layer.fontScale = layer.scale;
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    layer.fonts.clear();
    if (layer.fontBytes.empty()) {
        ImFontConfig config;
        config.SizePixels = 13.0f;
        io.Fonts->AddFontDefault(&config);
        io.FontGlobalScale = builtInFontShare;
    } else {
        for (float size : rasterSizes) {
            ImFontConfig config;
            config.FontDataOwnedByAtlas = false; // the layer keeps the bytes
            config.OversampleH = 2;
            config.OversampleV = 1;
            layer.fonts.push_back(io.Fonts->AddFontFromMemoryTTF(layer.fontBytes.data(), int(layer.fontBytes.size()),
                                                                 size * layer.scale, &config));
        }
        io.FontGlobalScale = 1.0f / layer.scale;
    }
    io.Fonts->Build();
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
}

} // namespace

ImFont* fontFor(float size) {
    for (ImFont* font : layer.fonts)
        if (font->FontSize >= size * layer.scale * 0.95f) return font;
    return layer.fonts.empty() ? ImGui::GetFont() : layer.fonts.back();
}

bool textFontUsed() {
    return !layer.fontBytes.empty();
}

float textPixelsFor(float layoutSize) {
    return layer.fontBytes.empty() ? 0.0f : fontFor(layoutSize)->FontSize;
}

float layoutScaleFor(int width, int height) {
    return std::max(1e-3f, std::min(float(width) / float(brelt::screenWidth), float(height) / float(brelt::screenHeight)));
}

glm::vec2 layoutSize() {
    return {layer.screenWidth, layer.screenHeight};
}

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

bool startBars(const std::string& fontFile) {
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
    layer.fontBytes = readFontFile(fontFile);
    layer.fontScale = 0.0f;
    rasteriseFonts();
    return true;
}

void stopBars() {
    if (!layer.started) return;
    layer.bars.clear();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(layer.context);
    layer.context = nullptr;
    layer.fonts.clear();
    layer.fontBytes.clear();
    layer.started = false;
}

void setBarScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    layer.pixelWidth = width;
    layer.pixelHeight = height;
    layer.scale = layoutScaleFor(width, height);
    layer.screenWidth = float(width) / layer.scale;
    layer.screenHeight = float(height) / layer.scale;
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
    const float size = ImGui::GetFontSize() * noticeScale, gap = style.ItemSpacing.y * noticeScale;
    ImFont* font = fontFor(size);
    float widest = 0.0f;
    for (const std::string& line : layer.notice) widest = std::max(widest, font->CalcTextSizeA(size, 1e6f, 0.0f, line.c_str()).x);
    const ImVec2 pad = style.WindowPadding;
    const bool progress = layer.noticeProgress >= 0.0f;
    if (progress) widest = std::max(widest, progressBarLength * size);
    const float boxWidth = widest + 2.0f * pad.x;
    const float barHeight = progress ? gap + progressBarLines * size : 0.0f;
    const float boxHeight =
        float(layer.notice.size()) * size + float(layer.notice.size() - 1) * gap + 2.0f * pad.y + barHeight;
    const ImVec2 corner(0.5f * (layer.screenWidth - boxWidth), layer.noticeTop * layer.screenHeight);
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
    if (!progress) return;
    const ImVec2 low(corner.x + pad.x, top), high(corner.x + boxWidth - pad.x, top + progressBarLines * size);
    draw->AddRectFilled(low, ImVec2(low.x + (high.x - low.x) * std::min(layer.noticeProgress, 1.0f), high.y), progressFill);
    draw->AddRect(low, high, progressFrame);
}
} // namespace

void drawBars(const World& world, const SettingsRecord& settings) {
    if (!layer.started) return;
    const auto now = std::chrono::steady_clock::now();
    rasteriseFonts();
    ImGuiIO& io = ImGui::GetIO();
    // Laid out at the layout's size, drawn over the screen's pixels.
    io.DisplaySize = ImVec2(layer.screenWidth, layer.screenHeight);
    io.DisplayFramebufferScale = ImVec2(layer.scale, layer.scale);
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
    if (!alone) drawPlayerDisplay(world, layer.screenWidth, layer.screenHeight, captionClock(), settings);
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
    if (tuningBar.mapShown && world.seenMap.columns > 0) drawSeenMap(world.seenMap, world.horizontalAngle, layer.screenWidth, layer.screenHeight, flags);
    drawMenu(layer.screenWidth, layer.screenHeight);
    drawNotice();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

double captionClock() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void showNotice(const std::vector<std::string>& lines, float topFraction, float progress) {
    layer.notice = lines;
    layer.noticeTop = topFraction;
    layer.noticeProgress = lines.empty() ? -1.0f : progress;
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
