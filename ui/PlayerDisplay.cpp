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
constexpr float replayLineTop = 40.0f;
const ImU32 replayText = IM_COL32(240, 230, 170, 255);

struct CaptionRecord {
    const char* text;
    double until;
};
std::vector<CaptionRecord> captions;

// The compass strip at the top of the screen: what lies from a quarter turn left to a quarter turn
// right of the view, with ticks every 30 degrees and the way to the win line (east, +x) marked; a
// line behind the player shows as an arrow at the end of the strip to turn towards.
constexpr float compassWidth = 360.0f, compassHeight = 22.0f, compassTop = 8.0f;
const ImU32 compassBack = IM_COL32(0, 0, 0, 120), compassTick = IM_COL32(200, 200, 200, 150),
            compassLine = IM_COL32(120, 240, 150, 255);

void drawCompass(const LevelRecord& level, ImDrawList* draw, float width) {
    const float left = 0.5f * (width - compassWidth), middle = 0.5f * width, bottom = compassTop + compassHeight;
    draw->AddRectFilled(ImVec2(left, compassTop), ImVec2(left + compassWidth, bottom), compassBack);
    // The heading of a world direction relative to the view: -pi/2 a quarter left, pi/2 a quarter right.
    const glm::vec3 eye = level.player->position, view = level.player->viewDirection;
    const auto headingOf = [&](glm::vec3 way) {
        const ViewSide side = sideOnView(eye, view, eye + way);
        return std::atan2(side.right, side.ahead);
    };
    const float seen = float(M_PI / 2), perRadian = 0.5f * compassWidth / seen;
    const float ahead = headingOf(glm::vec3(0.0f, 0.0f, 1.0f)); // where +z lies: ticks count from it
    for (int tick = 0; tick < 12; ++tick) {
        const float at = float(std::remainder(double(ahead) + tick * M_PI / 6.0, 2.0 * M_PI));
        if (std::fabs(at) > seen) continue;
        const float x = middle + at * perRadian;
        draw->AddLine(ImVec2(x, bottom - (tick % 3 == 0 ? 10.0f : 5.0f)), ImVec2(x, bottom), compassTick);
    }
    draw->AddLine(ImVec2(middle, compassTop), ImVec2(middle, compassTop + 4.0f), compassTick);
    const float line = headingOf(glm::vec3(1.0f, 0.0f, 0.0f));
    const ImVec2 textSize = ImGui::CalcTextSize("LINE");
    if (std::fabs(line) <= seen) {
        const float x = middle + line * perRadian;
        draw->AddTriangleFilled(ImVec2(x - 5.0f, compassTop), ImVec2(x + 5.0f, compassTop), ImVec2(x, compassTop + 7.0f),
                                compassLine);
        draw->AddText(ImVec2(x - 0.5f * textSize.x, bottom - textSize.y), compassLine, "LINE");
    } else {
        // Behind: an arrow at the end the shorter turn goes to.
        const float x = line > 0.0f ? left + compassWidth - 4.0f : left + 4.0f, way = line > 0.0f ? 1.0f : -1.0f;
        const float y = compassTop + 0.5f * compassHeight;
        draw->AddTriangleFilled(ImVec2(x, y), ImVec2(x - way * 9.0f, y - 6.0f), ImVec2(x - way * 9.0f, y + 6.0f), compassLine);
    }
}

} // namespace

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
