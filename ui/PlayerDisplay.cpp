// What the player sees over the game besides the bar: health and time in a corner, and captions
// for the game's sounds.
#include "ui/Layer.h"
#include "scene/Scene.h"
#include "state/State.h"

#include <imgui.h>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace brelt::ui {

namespace {

// The corner display: where it stands, the health bar's size, its colours.
constexpr float displayMargin = 16.0f, healthBarWidth = 180.0f, healthBarHeight = 14.0f;
const ImU32 healthFull = IM_COL32(200, 40, 40, 230), healthEmpty = IM_COL32(40, 10, 10, 200),
            healthFrame = IM_COL32(230, 230, 230, 200), healthJustLost = IM_COL32(255, 210, 160, 240),
            ghostLeadText = IM_COL32(170, 200, 240, 230);
// A touch flashes the screen's edges red: bands this share of the screen deep, fading inwards.
constexpr float hurtBandShare = 0.12f;
constexpr int hurtRed = 200, hurtAlpha = 170;
// A caption stays this long after its sound; white on a dark box this far around the text, the
// captions this far apart.
constexpr double captionSeconds = 2.0;
constexpr float captionPadX = 6.0f, captionPadY = 3.0f, captionGap = 6.0f;
const ImU32 captionBox = IM_COL32(0, 0, 0, 170), captionText = IM_COL32(255, 255, 255, 255);

// How far ahead of the ghost the player passed its last corner, shown until a time of the rules'
// clock.
struct LeadRecord {
    double lead = 0.0;
    double shownUntil = -1.0;
} ghostLead;

// The replay's line at the top of the screen, under the compass.
std::string replayLine;
constexpr float replayLineTop = 52.0f;
const ImU32 replayText = IM_COL32(240, 230, 170, 255);

struct CaptionRecord {
    const char* text;
    double until;
};
std::vector<CaptionRecord> captions;

// The compass strip at the top of the screen: what lies from a quarter turn left to a quarter turn
// right of the view, the directions' letters over ticks every 30 degrees, and the way to the win
// line (east, +x) marked under them; a line behind the player shows as an arrow at the end of the
// strip to turn towards.
constexpr float compassWidth = 360.0f, compassHeight = 36.0f, compassTop = 8.0f;
constexpr float compassTickTop = 16.0f, compassTickLong = 8.0f, compassTickShort = 4.0f;
const ImU32 compassBack = IM_COL32(0, 0, 0, 120), compassTick = IM_COL32(200, 200, 200, 150),
            compassLetter = IM_COL32(230, 230, 230, 255), compassLine = IM_COL32(120, 240, 150, 255);

void drawCompass(const LevelRecord& level, ImDrawList* draw, float width) {
    const float left = 0.5f * (width - compassWidth), middle = 0.5f * width, bottom = compassTop + compassHeight;
    const float halfWidth = 0.5f * compassWidth;
    draw->AddRectFilled(ImVec2(left, compassTop), ImVec2(left + compassWidth, bottom), compassBack);
    const glm::vec3 eye = level.player->position, view = level.player->viewDirection;
    const float ahead = compassAcross(eye, view, glm::vec3(0.0f, 0.0f, -1.0f)); // north: ticks count from it
    const float tickTop = compassTop + compassTickTop;
    for (int tick = 0; tick < 12; ++tick) {
        const float at = float(std::remainder(double(ahead) * M_PI / 2 + tick * M_PI / 6.0, 2.0 * M_PI) / (M_PI / 2));
        if (std::fabs(at) > 1.0f) continue;
        const float x = middle + at * halfWidth;
        draw->AddLine(ImVec2(x, tickTop), ImVec2(x, tickTop + (tick % 3 == 0 ? compassTickLong : compassTickShort)),
                      compassTick);
    }
    draw->AddLine(ImVec2(middle, compassTop), ImVec2(middle, compassTop + 3.0f), compassTick);
    float line = 0.0f;
    bool lineShown = false;
    for (const CompassMark& mark : compassMarks(eye, view)) {
        if (mark.isLine) {
            line = mark.across;
            lineShown = mark.shown;
            continue;
        }
        if (!mark.shown) continue;
        const ImVec2 size = ImGui::CalcTextSize(mark.label);
        draw->AddText(ImVec2(middle + mark.across * halfWidth - 0.5f * size.x, compassTop + 1.0f),
                      mark.eastward ? compassLine : compassLetter, mark.label);
    }
    const ImVec2 textSize = ImGui::CalcTextSize("LINE");
    if (lineShown) {
        const float x = middle + line * halfWidth;
        draw->AddText(ImVec2(x - 0.5f * textSize.x, bottom - textSize.y), compassLine, "LINE");
    } else {
        // Behind: an arrow at the end the shorter turn goes to.
        const float x = line > 0.0f ? left + compassWidth - 4.0f : left + 4.0f, way = line > 0.0f ? 1.0f : -1.0f;
        const float y = compassTop + 0.5f * compassHeight;
        draw->AddTriangleFilled(ImVec2(x, y), ImVec2(x - way * 9.0f, y - 6.0f), ImVec2(x - way * 9.0f, y + 6.0f), compassLine);
    }
}

} // namespace

float compassAcross(glm::vec3 eye, glm::vec3 view, glm::vec3 way) {
    const ViewSide side = sideOnView(eye, view, eye + way);
    return float(std::atan2(side.right, side.ahead) / (M_PI / 2));
}

std::vector<CompassMark> compassMarks(glm::vec3 eye, glm::vec3 view) {
    // The map's north is up: the first row of a level's text map, least z; east is +x.
    static const struct {
        const char* label;
        glm::vec3 way;
    } directions[] = {{"N", {0.0f, 0.0f, -1.0f}}, {"E", {1.0f, 0.0f, 0.0f}}, {"S", {0.0f, 0.0f, 1.0f}}, {"W", {-1.0f, 0.0f, 0.0f}}};
    std::vector<CompassMark> marks;
    for (const auto& d : directions) {
        const float across = compassAcross(eye, view, d.way);
        marks.push_back({d.label, across, std::fabs(across) <= 1.0f, d.way.x > 0.0f, false});
    }
    const float line = compassAcross(eye, view, glm::vec3(1.0f, 0.0f, 0.0f));
    marks.push_back({"LINE", line, std::fabs(line) <= 1.0f, true, true});
    return marks;
}

void tellGhostLead(double lead, double shownUntil) {
    ghostLead = LeadRecord{lead, shownUntil};
}

void tellReplay(const std::string& line) {
    replayLine = line;
}

void noteCaption(const char* text, double now) {
    for (CaptionRecord& caption : captions)
        if (caption.text == text) {
            caption.until = now + captionSeconds;
            return;
        }
    captions.push_back({text, now + captionSeconds});
}

std::vector<const char*> shownCaptions(double now) {
    captions.erase(std::remove_if(captions.begin(), captions.end(), [&](const CaptionRecord& c) { return c.until < now; }),
                   captions.end());
    std::vector<const char*> shown;
    for (const CaptionRecord& caption : captions) shown.push_back(caption.text);
    return shown;
}

void drawPlayerDisplay(const World& world, float width, float height, double now, const SettingsRecord& settings) {
    const LevelRecord& level = world.level;
    const PhaseRecord& game = world.game;
    const FeedbackRecord& feedback = world.feedback;
    if (!level.player || !level.darkness || game.over()) return;
    // Health and time in the lower left corner.
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    const ImVec2 low(displayMargin, height - displayMargin - healthBarHeight);
    const auto shareOf = [](float points) { return std::clamp(points / float(playerStartHealth), 0.0f, 1.0f); };
    const float share = shareOf(float(level.player->health));
    const float lostShare = shareOf(float(level.player->health) + feedback.healthLost);
    draw->AddRectFilled(low, ImVec2(low.x + healthBarWidth, low.y + healthBarHeight), healthEmpty);
    // What was just lost stays on the bar in a pale colour for a moment, draining away.
    draw->AddRectFilled(low, ImVec2(low.x + healthBarWidth * lostShare, low.y + healthBarHeight), healthJustLost);
    draw->AddRectFilled(low, ImVec2(low.x + healthBarWidth * share, low.y + healthBarHeight), healthFull);
    draw->AddRect(low, ImVec2(low.x + healthBarWidth, low.y + healthBarHeight), healthFrame);
    char text[48];
    std::snprintf(text, sizeof text, "Health %d   Time %.1f s", level.player->health, game.seconds);
    draw->AddText(ImVec2(low.x, low.y - ImGui::GetTextLineHeight() - 4.0f), healthFrame, text);
    // The last corner of the ghost's way the player passed: how far ahead or behind it.
    if (game.seconds < ghostLead.shownUntil) {
        std::snprintf(text, sizeof text, ghostLead.lead > 0.0 ? "%.1f s behind the ghost" : "%.1f s ahead of the ghost",
                      std::fabs(ghostLead.lead));
        draw->AddText(ImVec2(low.x, low.y - 2.0f * (ImGui::GetTextLineHeight() + 4.0f)), ghostLeadText, text);
    }
    if (feedback.hurtSeconds > 0.0f) {
        // The edge on the side the touch came from flashes: left or right, the top for a creature
        // ahead, the bottom for one behind; one between two sides lights both, each by its share.
        const ViewSide side = sideOnView(level.player->position, level.player->viewDirection, feedback.hurtFrom);
        const float strength = float(hurtAlpha) * feedback.hurtSeconds / hurtFlashSeconds;
        const auto edge = [&](float share) { return IM_COL32(hurtRed, 0, 0, int(strength * std::max(share, 0.0f))); };
        const ImU32 left = edge(-side.right), right = edge(side.right), top = edge(side.ahead), bottom = edge(-side.ahead);
        const ImU32 clear = IM_COL32(hurtRed, 0, 0, 0);
        const float dx = width * hurtBandShare, dy = height * hurtBandShare;
        draw->AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(dx, height), left, clear, clear, left);
        draw->AddRectFilledMultiColor(ImVec2(width - dx, 0), ImVec2(width, height), clear, right, right, clear);
        draw->AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(width, dy), top, top, clear, clear);
        draw->AddRectFilledMultiColor(ImVec2(0, height - dy), ImVec2(width, height), clear, clear, bottom, bottom);
    }
    if (settings.compass) drawCompass(level, draw, width);
    if (settings.minimap) drawCornerMap(world.seenMap, world.horizontalAngle, settings.minimapTurns, width, height);
    if (!replayLine.empty()) {
        const ImVec2 size = ImGui::CalcTextSize(replayLine.c_str());
        const ImVec2 at((width - size.x) / 2.0f, replayLineTop);
        draw->AddRectFilled(ImVec2(at.x - captionPadX, at.y - captionPadY),
                            ImVec2(at.x + size.x + captionPadX, at.y + size.y + captionPadY), captionBox);
        draw->AddText(at, replayText, replayLine.c_str());
    }
    // Captions in the lower right corner, the latest at the bottom.
    if (!settings.captions) return;
    float y = height - displayMargin;
    const std::vector<const char*> shown = shownCaptions(now);
    for (auto caption = shown.rbegin(); caption != shown.rend(); ++caption) {
        const ImVec2 size = ImGui::CalcTextSize(*caption);
        y -= size.y + captionGap;
        const ImVec2 at(width - displayMargin - size.x, y);
        draw->AddRectFilled(ImVec2(at.x - captionPadX, at.y - captionPadY),
                            ImVec2(at.x + size.x + captionPadX, at.y + size.y + captionPadY), captionBox);
        draw->AddText(at, captionText, *caption);
    }
}

} // namespace brelt::ui
