// Test support: a real GL context, temporary game folders, child processes and fixture files.
#include "support/TestSupport.h"

#include <sys/inotify.h>

#include "app/App.h"
#include "gpu/Gpu.h"
#include "gameplay/Gameplay.h"
#include "render/Render.h"
#include "scene/Scene.h"
#include "ui/Ui.h"

#include <GLFW/glfw3.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/inotify.h>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace testing_support {

namespace {
GLFWwindow* freshWindow = nullptr; // while a FreshContext lives

// The tests play games that end (records kept, mazes made, settings read): all of it goes into a
// home of the tests' own, made before any test runs and removed after the last, never into the
// home of whoever runs them.
struct TestHome {
    std::string path;
    TestHome() {
        // mkdtemp writes the name it chose over the Xs, so the pattern has to be a writable array
        // and not a string constant.
        char pattern[] = "/tmp/brelt-test-home-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
        path = pattern;
        setenv("HOME", path.c_str(), 1);
        // These variables take precedence over HOME in programs that follow the XDG convention.
        // Unset, they let such paths fall back to folders under the new HOME, here and in child
        // processes, which inherit the environment.
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) unsetenv(variable);
    }
    ~TestHome() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};
const TestHome testHome;
} // namespace

// The shared window is made on the first call and kept in a static. If making it throws, the
// static stays unset and the next call tries again. Each call makes a window current, the fresh
// one while there is one, so a test can call this to get back a known context.
GLFWwindow* glContext() {
    static GLFWwindow* window = [] {
        if (!glfwInit()) throw std::runtime_error("glfwInit failed: is there a display?");
        // Visible, so that frames can be read back from the window's own buffers.
        glfwWindowHint(GLFW_AUTO_ICONIFY, GLFW_FALSE);
        GLFWwindow* w = glfwCreateWindow(1024, 768, "B.R;E.L.T. tests", nullptr, nullptr);
        if (!w) throw std::runtime_error("no GL window");
        glfwMakeContextCurrent(w);
        // Makes GLEW load entry points even where the driver does not announce them in the old
        // extension string.
        glewExperimental = GL_TRUE;
        if (glewInit() != GLEW_OK) throw std::runtime_error("glewInit failed");
        // glewInit can leave a GL error behind. The queue is emptied so that a later glGetError
        // reports only what came after.
        while (glGetError() != GL_NO_ERROR) {}
        return w;
    }();
    GLFWwindow* current = freshWindow ? freshWindow : window;
    glfwMakeContextCurrent(current);
    return current;
}

// The first glContext() makes sure that GLFW and the function pointers are ready. The second, with
// freshWindow now set, makes the new window current. The new context shares no objects with the
// first (the last argument is null). Only one may live at a time, since a single pointer holds it.
FreshContext::FreshContext() {
    glContext();
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    freshWindow = glfwCreateWindow(1024, 768, "B.R;E.L.T. fresh context", nullptr, nullptr);
    // Reset before the check, so that the hidden-window hint does not reach windows made later,
    // even when this one failed.
    glfwDefaultWindowHints();
    if (!freshWindow) throw std::runtime_error("no second GL window");
    glContext();
    while (glGetError() != GL_NO_ERROR) {}
}

FreshContext::~FreshContext() {
    glfwDestroyWindow(freshWindow);
    // Cleared before glContext(), which would otherwise try to make the destroyed window current.
    freshWindow = nullptr;
    glContext();
}

// Builds an off-screen framebuffer of the given size, with colour and combined depth and stencil
// storage, and has fit() hand it to the renderer in place of the window's own framebuffer 0.
StandInWindow::StandInWindow(int w, int h, float sceneScale) : width(w), height(h) {
    glGenRenderbuffers(1, &color_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    fit(sceneScale);
}

StandInWindow::~StandInWindow() {
    // The picture and the bar go back to framebuffer 0 at the size glContext() gives its window,
    // before the framebuffer they were fitted to is deleted.
    brelt::fitPicture(1024, 768, 1.0f, 0);
    brelt::ui::setBarScreenSize(1024, 768);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteRenderbuffers(1, &color_);
    glDeleteRenderbuffers(1, &depth_);
}

void StandInWindow::fit(float sceneScale) const {
    brelt::fitPicture(width, height, sceneScale, framebuffer_);
    brelt::ui::setBarScreenSize(width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

std::vector<unsigned char> StandInWindow::pixels() const {
    std::vector<unsigned char> rgb(size_t(width) * size_t(height) * 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    // The default alignment of 4 pads rows: at a width of 50 a row is 150 bytes but would take
    // 152, and the read would run past the end of the vector. The rows come bottom first, as GL
    // reads them.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return rgb;
}

// Lays out a folder in which OBJ and OBJ/Level1 are real directories filled with links, while
// Shader, TEX and Sounds are links as a whole. It then makes the folder the process's current
// directory, so relative paths lead into it until the destructor goes back.
GameFolder::GameFolder() {
    char pattern[] = "/tmp/brelt-test-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    const fs::path real = fs::path(BRELT_SOURCE_DIR) / "Brelt";
    const fs::path mine = fs::path(path_) / "Brelt";
    fs::create_directories(mine / "OBJ" / "Level1");
    for (const char* dir : {"Shader", "TEX", "Sounds"}) fs::create_directory_symlink(real / dir, mine / dir);
    // Only plain files are linked: Level1 already exists here as a real directory, and a link of
    // that name would fail.
    for (const auto& entry : fs::directory_iterator(real / "OBJ"))
        if (entry.is_regular_file()) fs::create_symlink(entry.path(), mine / "OBJ" / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(real / "OBJ" / "Level1"))
        fs::create_symlink(entry.path(), mine / "OBJ" / "Level1" / entry.path().filename());
    fs::create_symlink(real / "level1.blt", mine / "level1.blt");
    previous_ = fs::current_path().string();
    fs::current_path(path_);
}

GameFolder::~GameFolder() {
    std::error_code ignored;
    // The current directory is left before it is deleted. remove_all takes away the links
    // themselves and does not follow them into the real content.
    fs::current_path(previous_, ignored);
    fs::remove_all(path_, ignored);
}

void GameFolder::write(const std::string& relative, const std::string& text) const {
    const fs::path target = fs::path(path_) / relative;
    // A folder on the way that links to the real content becomes a folder of links first, so that
    // the write never reaches the real files.
    fs::path folder = path_;
    // For "Brelt/TEX/a.png", Brelt is a real directory and is passed over, while Brelt/TEX is a
    // link and is replaced by a directory of links. Subfolders inside it are linked too, so a
    // deeper part of the path is opened up the same way on the next turn. Parts that do not exist
    // yet are passed over and made by create_directories below.
    for (const fs::path& part : fs::path(relative).parent_path()) {
        folder /= part;
        if (!fs::is_symlink(folder)) continue;
        const fs::path real = fs::read_symlink(folder);
        fs::remove(folder);
        fs::create_directory(folder);
        for (const auto& entry : fs::directory_iterator(real))
            fs::create_symlink(entry.path(), folder / entry.path().filename());
    }
    std::error_code ignored;
    fs::remove(target, ignored); // replaces a link to the real content
    fs::create_directories(target.parent_path());
    std::ofstream(target, std::ios::binary) << text;
}

void GameFolder::remove(const std::string& relative) const {
    fs::remove(fs::path(path_) / relative);
}

// Runs the command through a shell with no input and its error output merged into its output. The
// command is put between single quotes, so it must contain none itself. When the time runs out,
// timeout ends it and exits with 124, which becomes the exit code here.
ProcessResult run(const std::string& commandLine, double timeoutSeconds) {
    ProcessResult result;
    std::ostringstream command;
    command << "timeout " << timeoutSeconds << " sh -c '" << commandLine << "' < /dev/null 2>&1";
    FILE* pipe = popen(command.str().c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

BoardServer::BoardServer(const std::string& database, std::vector<std::string> options) {
    // Port 0 asks the system for a free port, so servers of several tests do not collide. The port
    // it got is read from the line the server prints.
    std::vector<std::string> words = {BRELT_BOARD, "--port", "0", "--db", database};
    words.insert(words.end(), options.begin(), options.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of words, which must not change until the spawn is done.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (posix_spawn(&pid, BRELT_BOARD, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go, or a server that died early would never show as
    // end of file in the loop below.
    close(out[1]);
    // "brelt-board: listening on 127.0.0.1:PORT"
    std::string said;
    pollfd wait{out[0], POLLIN, 0};
    // Reads until a whole line has come, since it may arrive in pieces. The 30 seconds are for
    // each wait, not for the whole loop.
    while (said.find('\n') == std::string::npos && poll(&wait, 1, 30000) > 0) {
        char bytes[256];
        const ssize_t n = read(out[0], bytes, sizeof bytes);
        if (n <= 0) break;
        said.append(bytes, std::size_t(n));
    }
    close(out[0]);
    const std::size_t colon = said.rfind(':');
    // Taken only when the output begins with the expected words. atoi stops at the line's end, so
    // ":40123\n" gives 40123. Otherwise port keeps its initial value.
    if (said.rfind("brelt-board: listening on 127.0.0.1:", 0) == 0 && colon != std::string::npos)
        port = std::atoi(said.c_str() + colon + 1);
}

BoardServer::~BoardServer() {
    stop();
}

// Asks the server to end, waits up to 30 seconds (300 times 100 ms), then kills it. Calling it
// again is harmless: pid is -1 by then and the stored exit code is returned, which is why the
// destructor can call it after a test did.
int BoardServer::stop() {
    if (pid <= 0) return exitCode;
    kill(pid, SIGTERM);
    int status = 0;
    for (int waited = 0; waited < 300 && waitpid(pid, &status, WNOHANG) == 0; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // If the loop already collected the child, this call returns -1, not 0, and status keeps what
    // the loop got. A 0 means it still runs.
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    pid = -1;
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return exitCode;
}

// The folder and arguments reach the shell unquoted, inside the single quotes of run(), so spaces
// split them into words and single quotes must not occur.
ProcessResult probe(const std::string& folder, const std::string& arguments) {
    return run("cd " + folder + " && " + BRELT_PROBE + " " + arguments);
}

namespace {
void vertex(std::ostringstream& out, float x, float y, float z) {
    out << "v " << x << " " << y << " " << z << "\n";
}
} // namespace

// Corners 1 to 4 lie at z0 and 5 to 8 at z1, each four going round in the same order. The first
// corner must be the smaller on each axis, or faces turn inside out. The indices count from the
// file's start, so the texts of two boxes cannot simply be joined.
std::string boxObj(float x0, float y0, float z0, float x1, float y1, float z1, const std::string& name) {
    std::ostringstream out;
    out << "o " << name << "\n";
    vertex(out, x0, y0, z0); vertex(out, x1, y0, z0); vertex(out, x1, y1, z0); vertex(out, x0, y1, z0);
    vertex(out, x0, y0, z1); vertex(out, x1, y0, z1); vertex(out, x1, y1, z1); vertex(out, x0, y1, z1);
    out << "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
    out << "vn -1 0 0\nvn 1 0 0\nvn 0 -1 0\nvn 0 1 0\nvn 0 0 -1\nvn 0 0 1\n";
    // Each face as two triangles, counter-clockwise from outside.
    const int faces[6][4] = {{1, 5, 8, 4}, {6, 2, 3, 7}, {1, 2, 6, 5}, {8, 7, 3, 4}, {2, 1, 4, 3}, {5, 6, 7, 8}};
    for (int f = 0; f < 6; ++f) {
        const int* q = faces[f];
        // The faces stand in the order of the vn lines: the first, 1 5 8 4, is the side at x0 and
        // takes normal 1, which is -1 0 0.
        const int n = f + 1;
        out << "f " << q[0] << "/1/" << n << " " << q[1] << "/2/" << n << " " << q[2] << "/3/" << n << "\n";
        out << "f " << q[0] << "/1/" << n << " " << q[2] << "/3/" << n << " " << q[3] << "/4/" << n << "\n";
    }
    return out.str();
}

namespace {
brelt::GLDebugDrawer* worldDrawer = nullptr;
// Tells the destructor which way the world was started, since each way has its own release.
bool fullStartUp = false;

void releaseTestWorld() {
    brelt::releaseWorld(testWorld());
}
} // namespace

brelt::World& testWorld() {
    static brelt::World world;
    return world;
}

brelt::Session& testSession() {
    static brelt::Session session;
    return session;
}

// Whatever the shared world still holds is released before it is overwritten with a fresh one.
// Without the renderer only the physics world is made; with it, the game's whole start-up runs.
// The shared session is not reset here.
GameWorld::GameWorld(bool withRenderer) {
    glContext();
    brelt::releaseWorld(testWorld());
    testWorld() = brelt::World{};
    worldDrawer = new brelt::GLDebugDrawer();
    fullStartUp = withRenderer;
    brelt::ui::showNotice({}, 0.0f); // an earlier test's end picture is not this game's
    if (withRenderer) {
        brelt::startUp(testWorld(), testSession(), worldDrawer);
        return;
    }
    brelt::setFatalCleanup(releaseTestWorld); // as start-up does
    brelt::createPhysicsWorld(testWorld(), worldDrawer);
}

void GameWorld::loadLevel() {
    brelt::loadLevel(testWorld(), brelt::levelPath(1));
}

void GameWorld::playAgain() {
    brelt::playAgain(testWorld(), testSession());
}

GameWorld::~GameWorld() {
    // The world goes before the drawer, because it was given the drawer's pointer and must not
    // outlive it.
    if (fullStartUp) brelt::tearDown(testWorld());
    else releaseTestWorld();
    brelt::setFatalCleanup(nullptr);
    delete worldDrawer;
    worldDrawer = nullptr;
    // The tests share one GL context, so the bindings and modes a game may have left are put back
    // for the next test.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glUseProgram(0);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_BLEND);
    testWorld() = brelt::World{};
    while (glGetError() != GL_NO_ERROR) {}
}

// Writes the play state as one text, so that two moments can be compared as strings. The matrices
// appear only as whether they are still the identity. Several flags stand side by side without a
// separator, so the text is meant for comparing, not for parsing.
std::string describePlayValues() {
    using namespace brelt;
    const World& w = testWorld();
    std::ostringstream out;
    out << "deltaTime=" << w.deltaTime << "\nangles=" << w.horizontalAngle << "," << w.verticalAngle
        << "\nmoveSpeed=" << w.pace.moveSpeed << "\nflags=" << int(w.game.phase) << int(w.game.lossCause)
        << w.rules.showDebugInfo << w.pace.sprinting << w.rules.darknessMoving << "\npush=" << w.physics.pushSeconds
        << w.physics.pushVelocity.x << w.physics.pushVelocity.z
        << "\nviewProjection=" << (graphicsState().viewProjectionMatrix == glm::mat4(1.0f))
        << (graphicsState().previousViewProjectionMatrix == glm::mat4(1.0f)) << "\nbreathingVolume=" << w.pace.breathingVolume
        << "\nfootstepTimer=" << w.pace.footstepTimer << "\nfootstepInterval=" << w.pace.footstepInterval
        << "\nshotTimer=" << w.pace.shotTimer << "\nshotEnemy=" << w.shotEnemy;
    const PictureSwitches& picture = pictureSwitches();
    out << "\npicture=" << picture.celShading << picture.transparency << picture.wireFrame << picture.frustumCulling
        << picture.showFps << picture.textureSampling << "|" << picture.mipMapping << "\nrows=";
    if (const ui::Bar* bar = ui::findBar("Player")) {
        out << bar->height;
        for (const ui::Bar::Row& row : bar->rows) out << "|" << row.label << *row.value;
    }
    out << "\n";
    return out.str();
}

std::vector<std::string> folderChanges(const std::string& folder, const std::function<void()>& body) {
    // Non-blocking, so that the read below fails once the queue is empty and ends the loop instead
    // of waiting for more.
    const int notes = inotify_init1(IN_NONBLOCK);
    const int watch = notes < 0 ? -1 : inotify_add_watch(notes, folder.c_str(), IN_CREATE | IN_MODIFY | IN_MOVED_TO);
    // The watch is in place before the body runs, and the kernel queues the events meanwhile. The
    // body runs even if the watch could not be made; the list is then empty. A new file with text
    // in it gives "created" and then "written". Changes inside subfolders are not seen.
    body();
    std::vector<std::string> changes;
    alignas(struct inotify_event) char buffer[8192];
    for (ssize_t got; watch >= 0 && (got = read(notes, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + got;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(at);
            const std::string name = event->len ? event->name : "";
            if (event->mask & IN_CREATE) changes.push_back("created " + name);
            if (event->mask & IN_MODIFY) changes.push_back("written " + name);
            if (event->mask & IN_MOVED_TO) changes.push_back("renamed to " + name);
            // Events differ in length: each is followed by len bytes of zero-padded name, so the
            // step has to include them.
            at += sizeof(struct inotify_event) + event->len;
        }
    }
    if (notes >= 0) close(notes);
    return changes;
}

// Redirects descriptor 1 itself to a temporary file, so output from printf, from std::cout and
// from child processes is caught alike.
std::string captureStdout(const std::function<void()>& body) {
    // Text buffered before the body belongs to the old stdout and would otherwise land in the
    // capture. The flushes after the body likewise push out its text before the descriptor is put
    // back.
    std::fflush(stdout);
    char name[] = "/tmp/brelt-stdout-XXXXXX";
    const int file = mkstemp(name);
    const int saved = dup(1);
    dup2(file, 1);
    body();
    std::fflush(stdout);
    std::cout.flush();
    dup2(saved, 1);
    close(saved);
    close(file);
    std::ifstream in(name);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(name);
    return text;
}

namespace {
// A mix as OpenAL Soft's wave writer leaves it: a RIFF header, then 16-bit stereo frames in its
// data chunk (read to the file's end: a game killed leaves the chunk's size unwritten).
std::vector<short> readChannel(const std::string& path, int channel) {
    const std::string bytes = fileText(path);
    std::vector<short> samples;
    // The search starts after the 12 bytes of the RIFF header. A file that is missing or too short
    // finds nothing and gives no samples.
    const size_t data = bytes.find("data", 12);
    if (bytes.compare(0, 4, "RIFF") != 0 || data == std::string::npos) return samples;
    // Skips the chunk's name and size, 8 bytes, then takes 4 bytes a frame, two for each side. An
    // incomplete frame at the end is dropped: 10 bytes left give two frames.
    for (size_t at = data + 8; at + 4 <= bytes.size(); at += 4) {
        short frame[2];
        std::memcpy(frame, bytes.data() + at, sizeof frame);
        samples.push_back(frame[channel]);
    }
    return samples;
}
} // namespace

std::string mixCaptureConfig(const std::string& mixFile, const std::string& drivers) {
    // Undithered, so that silence is silence.
    return "[general]\ndrivers = " + drivers +
           "\nchannels = stereo\nsample-type = int16\nfrequency = 44100\ndither = false\n[wave]\nfile = " + mixFile +
           "\n";
}

// OpenAL Soft reads this variable when it first loads its configuration, so this must come before
// the sound is opened. Child processes started afterwards inherit it.
void captureMixTo(const std::string& folder, const std::string& mixFile, const std::string& drivers) {
    const std::string config = folder + "/alsoft.conf";
    std::ofstream(config) << mixCaptureConfig(mixFile, drivers);
    setenv("ALSOFT_CONF", config.c_str(), 1);
}

std::vector<short> readLeftChannel(const std::string& path) {
    return readChannel(path, 0);
}

std::vector<short> readRightChannel(const std::string& path) {
    return readChannel(path, 1);
}

// The root mean square of the samples from `from` up to but not including `to`, which is cut to
// the number there are. An empty range gives 0 instead of dividing by zero. Samples 3 and -4 give
// the root of 25 / 2, about 3.54.
double rms(const std::vector<short>& samples, size_t from, size_t to) {
    to = std::min(to, samples.size());
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(samples[i]) * samples[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

// A file that cannot be opened gives an empty string, not an error.
std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace testing_support
