// The window's share of a frame: on a window that is not 1024 x 768 the frame is drawn off screen
// at 1024 x 768 and shown scaled to fit, centred, with black bars.
#include "render/Render.h"
#include "render/Records.h"
#include "state/State.h"
#include "content/Content.h"

#include <algorithm>

namespace brelt {

glm::ivec4 fittedImage(int windowWidth, int windowHeight) {
    const double scale = std::min(double(windowWidth) / screenWidth, double(windowHeight) / screenHeight);
    const int width = int(screenWidth * scale + 0.5), height = int(screenHeight * scale + 0.5);
    return {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}

void createFrameTarget(int windowWidth, int windowHeight) {
    if (windowWidth == screenWidth && windowHeight == screenHeight) return;
    glGenRenderbuffers(1, &graphics.frameColorBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, graphics.frameColorBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, screenWidth, screenHeight);
    glGenRenderbuffers(1, &graphics.frameDepthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, graphics.frameDepthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, screenWidth, screenHeight); // the cone mask's stencil too
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &graphics.frameFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, graphics.frameFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, graphics.frameColorBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, graphics.frameDepthBuffer);
    if (!reportIncompleteFramebuffer()) {
        // Without the target the frame goes to the window's lower-left corner unscaled.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        releaseFrameTarget();
    }
}

void presentFrame(int windowWidth, int windowHeight, GLuint window) {
    if (!graphics.frameFramebuffer) return;
    const glm::ivec4 image = fittedImage(windowWidth, windowHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, graphics.frameFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, window);
    glViewport(0, 0, windowWidth, windowHeight);
    glClear(GL_COLOR_BUFFER_BIT); // the bars
    glBlitFramebuffer(0, 0, screenWidth, screenHeight, image.x, image.y, image.x + image.z, image.y + image.w,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    // The next frame starts on the target again.
    glBindFramebuffer(GL_FRAMEBUFFER, graphics.frameFramebuffer);
    glViewport(0, 0, screenWidth, screenHeight);
}

void releaseFrameTarget() {
    releaseFramebuffer(graphics.frameFramebuffer);
    releaseRenderbuffer(graphics.frameColorBuffer);
    releaseRenderbuffer(graphics.frameDepthBuffer);
}

} // namespace brelt
