// The bar layer: bars of text rows kept in order, sized by definition strings, drawn on top
// of everything with Dear ImGui. It takes no input, so it never changes the cursor.
#include "ui/Ui.h"

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

namespace brelt::ui {

struct Row {
    std::string label;
    const std::string* value;
    std::string shown;
};

struct Bar {
    std::string name;
    std::vector<Row> rows;
    int width = 200, height = 320;
    bool alwaysOnTop = false;
    double refreshSeconds = 0.2;
    std::chrono::steady_clock::time_point lastRefresh{};
};

namespace {

struct Layer {
    bool initialised = false;
    int windowWidth = 0, windowHeight = 0;
    std::vector<std::unique_ptr<Bar>> bars;
    ImGuiContext* context = nullptr;
    std::chrono::steady_clock::time_point lastDraw{};
};
Layer layer;

Bar* findBar(const std::string& name) {
    for (auto& bar : layer.bars)
        if (bar->name == name) return bar.get();
    return nullptr;
}

bool ownsBar(const Bar* bar) {
    for (auto& owned : layer.bars)
        if (owned.get() == bar) return true;
    return false;
}

// Splits a definition into its bar name and key=value pairs; values may be 'quoted'.
bool parseDefinition(const std::string& text, std::string& barName,
                     std::vector<std::pair<std::string, std::string>>& pairs) {
    size_t i = 0;
    auto skipBlanks = [&] { while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i; };
    auto readWord = [&](bool stopAtEquals) {
        std::string word;
        if (i < text.size() && (text[i] == '\'' || text[i] == '"' || text[i] == '`')) {
            const char quote = text[i++];
            while (i < text.size() && text[i] != quote) word += text[i++];
            if (i < text.size()) ++i;
            return word;
        }
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])) &&
               !(stopAtEquals && text[i] == '='))
            word += text[i++];
        return word;
    };
    skipBlanks();
    barName = readWord(false);
    if (barName.empty()) return false;
    while (true) {
        skipBlanks();
        if (i >= text.size()) return true;
        std::string key = readWord(true);
        skipBlanks();
        if (i >= text.size() || text[i] != '=') return false;
        ++i;
        skipBlanks();
        pairs.emplace_back(key, readWord(false));
    }
}

void refreshRows(Bar& bar, bool force) {
    const auto now = std::chrono::steady_clock::now();
    const double since = std::chrono::duration<double>(now - bar.lastRefresh).count();
    if (!force && since < bar.refreshSeconds) return;
    bar.lastRefresh = now;
    for (Row& row : bar.rows) row.shown = row.value ? *row.value : std::string();
}

} // namespace

int TwInit(TwGraphAPI graphAPI, void*) {
    if (layer.initialised || graphAPI != TW_OPENGL) return 0;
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
        return 0;
    }
    layer.initialised = true;
    layer.lastDraw = std::chrono::steady_clock::now();
    return 1;
}

int TwTerminate() {
    if (!layer.initialised) return 0;
    layer.bars.clear();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(layer.context);
    layer.context = nullptr;
    layer.initialised = false;
    return 1;
}

int TwWindowSize(int width, int height) {
    if (!layer.initialised || width < 0 || height < 0) return 0;
    layer.windowWidth = width;
    layer.windowHeight = height;
    return 1;
}

Bar* TwNewBar(const char* name) {
    if (!layer.initialised || !name || !*name || findBar(name)) return nullptr;
    layer.bars.push_back(std::make_unique<Bar>());
    layer.bars.back()->name = name;
    return layer.bars.back().get();
}

int TwDeleteAllBars() {
    if (!layer.initialised) return 0;
    layer.bars.clear();
    return 1;
}

int TwSetParam(Bar* bar, const char* varName, const char* paramName, TwParamValueType type, unsigned int count,
               const void* values) {
    if (!ownsBar(bar) || varName || !paramName || count != 1 || !values) return 0;
    if (std::strcmp(paramName, "refresh") != 0) return 0;
    double seconds = 0.0;
    switch (type) {
    case TW_PARAM_CSTRING: seconds = std::atof(static_cast<const char*>(values)); break;
    case TW_PARAM_FLOAT: seconds = *static_cast<const float*>(values); break;
    case TW_PARAM_DOUBLE: seconds = *static_cast<const double*>(values); break;
    case TW_PARAM_INT32: seconds = *static_cast<const int*>(values); break;
    }
    if (seconds < 0.0) return 0;
    bar->refreshSeconds = seconds;
    return 1;
}

int TwAddVarRW(Bar* bar, const char* name, TwType type, void* var, const char*) {
    if (!ownsBar(bar) || !name || !var || type != TW_TYPE_STDSTRING) return 0;
    for (const Row& row : bar->rows)
        if (row.label == name) return 0;
    const std::string* value = static_cast<const std::string*>(var);
    bar->rows.push_back(Row{name, value, *value});
    return 1;
}

int TwRemoveVar(Bar* bar, const char* name) {
    if (!ownsBar(bar) || !name) return 0;
    for (auto it = bar->rows.begin(); it != bar->rows.end(); ++it) {
        if (it->label == name) {
            bar->rows.erase(it);
            return 1;
        }
    }
    return 0;
}

int TwDefine(const char* def) {
    if (!layer.initialised || !def) return 0;
    std::string barName;
    std::vector<std::pair<std::string, std::string>> pairs;
    if (!parseDefinition(def, barName, pairs)) return 0;
    Bar* bar = findBar(barName);
    if (!bar) return 0;
    int applied = 1;
    for (const auto& [key, value] : pairs) {
        if (key == "size") {
            std::istringstream in(value);
            int w = 0, h = 0;
            if (in >> w >> h && w > 0 && h > 0) {
                bar->width = w;
                bar->height = h;
            } else {
                applied = 0;
            }
        } else if (key == "alwaystop") {
            bar->alwaysOnTop = value == "true" || value == "1";
        } else {
            applied = 0; // a parameter this layer does not know
        }
    }
    return applied;
}

int TwDraw() {
    if (!layer.initialised) return 0;
    const auto now = std::chrono::steady_clock::now();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(float(layer.windowWidth), float(layer.windowHeight));
    const float dt = std::chrono::duration<float>(now - layer.lastDraw).count();
    io.DeltaTime = dt > 0.0f ? dt : 1.0f / 60.0f;
    layer.lastDraw = now;

    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoInputs |
                                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    float top = 16.0f;
    for (auto& bar : layer.bars) {
        refreshRows(*bar, false);
        ImGui::SetNextWindowPos(ImVec2(16.0f, top));
        ImGui::SetNextWindowSize(ImVec2(float(bar->width), float(bar->height)));
        ImGui::Begin(bar->name.c_str(), nullptr, flags);
        for (const Row& row : bar->rows) {
            ImGui::TextUnformatted(row.label.c_str());
            ImGui::SameLine(110.0f);
            ImGui::TextUnformatted(row.shown.c_str());
        }
        ImGui::End();
        top += float(bar->height) + 8.0f;
    }
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    return 1;
}

BarInfo inspectBar(const std::string& name) {
    BarInfo info;
    Bar* bar = findBar(name);
    if (!bar) return info;
    info.exists = true;
    info.width = bar->width;
    info.height = bar->height;
    info.alwaysOnTop = bar->alwaysOnTop;
    info.refreshSeconds = bar->refreshSeconds;
    for (const Row& row : bar->rows) {
        info.labels.push_back(row.label);
        info.shownValues.push_back(row.shown);
    }
    return info;
}

int barCount() {
    return int(layer.bars.size());
}

} // namespace brelt::ui
