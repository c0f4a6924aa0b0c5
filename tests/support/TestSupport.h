// Test support: a real GL context, temporary game folders, child processes and fixture files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include <GL/glew.h>

struct GLFWwindow;
namespace brelt {
struct World;
struct Session;
}

namespace testing_support {

// A hidden 1024 x 768 window with its GL context, current on this thread (made once); while a
// FreshContext lives, that one's window instead.
GLFWwindow* glContext();

// A second GL context sharing nothing with the first, so that its GL names start again from the
// first ones: what a driver that reuses released names hands out. Current while it lives.
class FreshContext {
public:
    FreshContext();
    ~FreshContext();
    FreshContext(const FreshContext&) = delete;
    FreshContext& operator=(const FreshContext&) = delete;
};

// A framebuffer of a window's size standing in for a window of another size than the test's own
// (a 1920 x 1080 screen), with a window's depth and stencil; the picture is fitted to it while it
// lives (at `sceneScale`), and to the test's own window again after.
class StandInWindow {
public:
    StandInWindow(int width, int height, float sceneScale = 1.0f);
    ~StandInWindow();
    StandInWindow(const StandInWindow&) = delete;
    StandInWindow& operator=(const StandInWindow&) = delete;
    // Fits the picture to it again (another scene scale, or after another window was fitted).
    void fit(float sceneScale = 1.0f) const;
    // Its pixels, RGB, bottom row first.
    std::vector<unsigned char> pixels() const;
    GLuint framebuffer() const { return framebuffer_; }
    int width, height;

private:
    GLuint framebuffer_ = 0, color_ = 0, depth_ = 0;
};

// A temporary working folder holding a Brelt/ whose shared content links to the real one;
// the level folder and level file are the test's own. The process works in it while it lives.
// write() replaces a linked file or folder by the test's own, never touching the real content.
class GameFolder {
public:
    GameFolder();
    ~GameFolder();
    std::string path() const { return path_; }
    void write(const std::string& relative, const std::string& text) const;
    void remove(const std::string& relative) const;

private:
    std::string path_, previous_;
};

struct ProcessResult {
    int exitCode = -1;
    std::string output; // standard output and standard error together
};
// Runs a command line through the shell with standard input from /dev/null.
ProcessResult run(const std::string& commandLine, double timeoutSeconds = 60.0);
// Runs the probe program with a scenario, in a folder.
ProcessResult probe(const std::string& folder, const std::string& arguments);

// The real board of times (brelt-board) as a process of its own on a free port of 127.0.0.1, in the
// working folder (its content), on the store `database`; stopped by SIGTERM when it goes.
class BoardServer {
public:
    explicit BoardServer(const std::string& database, std::vector<std::string> options = {});
    ~BoardServer();
    BoardServer(const BoardServer&) = delete;
    BoardServer& operator=(const BoardServer&) = delete;
    // SIGTERM, and how it ended: its exit code (-1: killed, or not started).
    int stop();
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }
    int port = 0; // 0: it did not start

private:
    int pid = -1;
    int exitCode = -1;
};

// OBJ text of an axis-aligned box (12 triangles, outward normals, uvs).
std::string boxObj(float x0, float y0, float z0, float x1, float y1, float z1, const std::string& name = "box");

// The tests' game World: what a GameWorld makes and the game's calls are handed, as the frame loop
// hands them its own.
brelt::World& testWorld();
// The tests' session: the settings, level chosen and run the game's calls are handed with the
// tests' World. It lasts the whole test program, as the game's lasts the whole game.
brelt::Session& testSession();

// The tests' World with its physics world, as start-up makes it; with the renderer, the whole
// start-up (bar, renderer, the World with level 1, sound). Released again in the destructor.
class GameWorld {
public:
    explicit GameWorld(bool withRenderer = false);
    ~GameWorld();
    void loadLevel();
    // Enter on the end picture, as the frame loop handles it (with the whole start-up only).
    void playAgain();
};

// The play values of the tests' World that every game starts from, the renderer's remembered view
// and the "Player" bar's rows, one "name=value" per line.
std::string describePlayValues();

std::string captureStdout(const std::function<void()>& body);

// How the files of a folder came to be while `body` ran, from the kernel's notes on the folder:
// "created NAME" (opened new in place), "written NAME", "renamed to NAME".
std::vector<std::string> folderChanges(const std::string& folder, const std::function<void()>& body);

// A file's bytes (empty when it cannot be read).
std::string fileText(const std::string& path);

// The sound library's settings that send the mix to a file (OpenAL Soft's wave writer, 16-bit
// stereo at 44.1 kHz) or, with other drivers named, to those; and the same written into `folder`
// and named for this process (before its first sound call: the library reads it once).
std::string mixCaptureConfig(const std::string& mixFile, const std::string& drivers = "wave");
void captureMixTo(const std::string& folder, const std::string& mixFile, const std::string& drivers = "wave");
// The left channel of a mix as the wave writer writes it.
std::vector<short> readLeftChannel(const std::string& path);
// Its right channel.
std::vector<short> readRightChannel(const std::string& path);
// Root mean square of samples [from, to).
double rms(const std::vector<short>& samples, size_t from = 0, size_t to = SIZE_MAX);

} // namespace testing_support
