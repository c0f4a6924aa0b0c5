// The window's share of a frame: the picture at the window's own size, its scene drawn at the
// render scale's share of it, and where a picture of another shape lies in the window.
#include "render/Render.h"
#include "render/Records.h"
#include "state/State.h"
#include "gpu/Gpu.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace brelt {

glm::ivec4 fittedImage(int windowWidth, int windowHeight, float shape) {
    const double scale = std::min(double(windowWidth) / double(shape), double(windowHeight));
    const int width = int(double(shape) * scale + 0.5), height = int(scale + 0.5);
    return {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}

void fitPicture(int width, int height, float sceneScale, GLuint window) {
    graphics.window = window;
    const glm::ivec2 picture(std::max(1, width), std::max(1, height));
    const float scale = std::clamp(std::isfinite(sceneScale) ? sceneScale : 1.0f, lowestRenderScale, 1.0f);
    const glm::ivec2 scene = glm::max(glm::ivec2(1), glm::ivec2(glm::round(glm::vec2(picture) * scale)));
    if (picture == graphics.pictureSize && scene == graphics.sceneSize) return;
    releaseSizedTargets();
    graphics.pictureSize = picture;
    graphics.sceneSize = scene;
    createSceneTarget();
    graphics.aimMarkBuffer = createAimMark();
    forgetPreviousFrame();
}

void startFrameTiming() {
    constexpr int timers = int(std::size(graphics.frameTimers));
    if (!graphics.frameTimers[0]) glGenQueries(timers, graphics.frameTimers);
    // The oldest first: the ones still drawing are read on a later frame.
    for (int k = 1; k <= timers; ++k) {
        const int at = (graphics.timerAt + k) % timers;
        if (!graphics.timerPending[at]) continue;
        GLint ready = 0;
        glGetQueryObjectiv(graphics.frameTimers[at], GL_QUERY_RESULT_AVAILABLE, &ready);
        if (!ready) break;
        GLuint64 nanoseconds = 0;
        glGetQueryObjectui64v(graphics.frameTimers[at], GL_QUERY_RESULT, &nanoseconds);
        graphics.gpuSecondsRead = double(nanoseconds) * 1e-9;
        graphics.timerPending[at] = false;
    }
    graphics.timerAt = (graphics.timerAt + 1) % timers;
    // A timer not yet read is not begun again: this frame goes unmeasured.
    if (graphics.timerPending[graphics.timerAt]) return;
    glBeginQuery(GL_TIME_ELAPSED, graphics.frameTimers[graphics.timerAt]);
    graphics.timerPending[graphics.timerAt] = true;
}

void endFrameTiming() {
    GLint running = 0;
    glGetQueryiv(GL_TIME_ELAPSED, GL_CURRENT_QUERY, &running);
    if (running) glEndQuery(GL_TIME_ELAPSED);
}

double frameGpuSeconds() {
    return graphics.gpuSecondsRead;
}

void AutoRenderScale::noteFrame(double seconds, double now, double budget) {
    if (secondStarted_ < 0.0) secondStarted_ = now;
    if (seconds >= 0.0) costs_.push_back(seconds);
    if (now - secondStarted_ < autoScaleSeconds) return;
    secondStarted_ = now;
    if (costs_.empty()) return;
    std::nth_element(costs_.begin(), costs_.begin() + std::ptrdiff_t(costs_.size() / 2), costs_.end());
    const double typical = costs_[costs_.size() / 2];
    costs_.clear();
    const float larger = std::min(1.0f, share_ + autoScaleStep);
    const double grown = typical * double(larger * larger) / double(share_ * share_);
    // On the steps' grid, whatever the floats' rounding.
    const auto onStep = [](float share) { return std::round(share / autoScaleStep) * autoScaleStep; };
    if (typical > budget) share_ = std::max(lowestRenderScale, onStep(share_ - autoScaleStep));
    else if (larger > share_ && grown < autoScaleRoom * budget) share_ = onStep(larger);
}

GLuint frameTarget() {
    return graphics.frameFramebuffer ? graphics.frameFramebuffer : graphics.window;
}

} // namespace brelt
