// A bare GL window's own start, for the start benchmark to set the game's beside: the window the
// game opens (1024 x 768, GLFW, GLEW), cleared and shown once; it prints when that first picture
// came, as the game does with BRELT_START_REPORT, and closes.
#include "state/State.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <cstdio>

int main() {
    if (!glfwInit()) {
        std::fprintf(stderr, "no window system\n");
        return 1;
    }
    glfwWindowHint(GLFW_AUTO_ICONIFY, GLFW_FALSE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(brelt::screenWidth, brelt::screenHeight, "bare window", nullptr, nullptr);
    if (!window) {
        std::fprintf(stderr, "no window\n");
        glfwTerminate();
        return 1;
    }
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) std::fprintf(stderr, "no GLEW\n");
    glClearColor(0.1f, 0.1f, 0.1f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glfwSwapBuffers(window);
    glFinish();
    std::printf("first picture %.2f s after the process started\n", brelt::secondsSinceProcessStart());
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
