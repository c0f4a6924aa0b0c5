// Five fixed views of level 1 drawn by the game's renderer and saved as PNG files, to see that a
// change to the renderer keeps the look: the start room, a corridor with an enemy, crates, the
// finish and a sprinting (motion-blurred) frame; and the start with the darkness 40, 25 and 13
// units behind, the screen's edges darkening (vignette-*.png, not compared), and the start view
// with the pixels the cone mask leaves out shown in blue (cone-mask.png, where the mask is made;
// not compared), and each shot answered: a hit, a creature falling, a spark, the player hurt
// (play-*.png, not compared), and the win picture of the maze of the day (play-daily-win.png, its
// record and run kept in OUT/data), and the map (Tab) of maze 42 as step 10 of a run makes it, ten
// times level 1's floor, a third of the way along (play-map-step10.png); and the title and the
// settings screen at 1024 x 768 (front-*.png), and with the start view on a 1920 x 1080 screen at its
// own size (wide-*.png). With a second folder of earlier views it prints
// the RMSE of each view against them (0 = the same picture, 1 = black against white).
//   xvfb-run -a -s "-screen 0 1024x768x24 -noreset" build/bench/brelt_views OUT [EARLIER]
#include "support/TestSupport.h"

#include "app/App.h"
#include "app/FrontDoor.h"
#include "app/Runs.h"
#include "gpu/Gpu.h"
#include "gameplay/Gameplay.h"
#include "maze/Maze.h"
#include "render/Render.h"
#include "scene/Scene.h"
#include "ui/Ui.h"

#include <FreeImage.h>
#include <btBulletDynamicsCommon.h>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace brelt;
using testing_support::testSession;
using testing_support::testWorld;

namespace {

struct View {
    const char* name;
    glm::vec3 eye;
    float horizontal, vertical;
    bool sprint;
};

// Horizontal angle pi/2 looks along +x, the way through the maze.
const View views[] = {
    {"start", {4, 5, 48}, 1.5708f, 0.0f, false},
    {"enemy", {44, 5, 16}, 1.5708f, -0.05f, false},
    {"crates", {4, 5, 40}, 0.9f, -0.25f, false},
    {"finish", {228, 5, 48}, 1.5708f, -0.1f, false},
    {"sprint", {20, 5, 48}, 1.5708f, 0.0f, true},
};

void look(const glm::vec3& eye, float horizontal, float vertical) {
    testWorld().level.player->position = eye;
    testWorld().horizontalAngle = horizontal;
    testWorld().verticalAngle = vertical;
    turnView(testWorld(), {0.0f, 0.0f});
    placeFlashlight(testWorld());
}

void drawView(const View& view) {
    testWorld().pace.sprinting = view.sprint;
    testWorld().deltaTime = 1.0 / 60.0;
    if (view.sprint) { // the frame before, a sprinting step behind, gives the blur its motion
        look(view.eye - glm::vec3(sprintSpeed / 60.0f, 0, 0), view.horizontal + 0.02f, view.vertical);
        renderFrame(testWorld(), testSession().settings, pictureSwitches());
    }
    look(view.eye, view.horizontal, view.vertical);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    renderFrame(testWorld(), testSession().settings, pictureSwitches());
    glFinish();
}

// The window's pixels, or those of a screen of another size standing in for it.
std::vector<unsigned char> readWindow(const testing_support::StandInWindow* screen = nullptr) {
    const int width = screen ? screen->width : screenWidth, height = screen ? screen->height : screenHeight;
    std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 3);
    glBindFramebuffer(GL_FRAMEBUFFER, screen ? screen->framebuffer() : 0);
    if (!screen) glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_BGR, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

bool save(const std::vector<unsigned char>& pixels, const std::string& path, int width = screenWidth,
          int height = screenHeight) {
    FIBITMAP* image = FreeImage_ConvertFromRawBits(const_cast<unsigned char*>(pixels.data()), width, height, width * 3, 24,
                                                   FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, false);
    const bool saved = image && FreeImage_Save(FIF_PNG, image, path.c_str());
    FreeImage_Unload(image);
    return saved;
}

// RMSE over all channels, 0 to 1; negative when the earlier view cannot be read.
double rmse(const std::vector<unsigned char>& pixels, const std::string& path) {
    FIBITMAP* loaded = FreeImage_Load(FIF_PNG, path.c_str());
    if (!loaded) return -1.0;
    FIBITMAP* image = FreeImage_ConvertTo24Bits(loaded);
    FreeImage_Unload(loaded);
    if (!image || int(FreeImage_GetWidth(image)) != screenWidth || int(FreeImage_GetHeight(image)) != screenHeight) {
        FreeImage_Unload(image);
        return -1.0;
    }
    double sum = 0.0;
    for (int y = 0; y < screenHeight; ++y) {
        const unsigned char* row = FreeImage_GetScanLine(image, y);
        const unsigned char* ours = pixels.data() + size_t(y) * size_t(screenWidth) * 3;
        for (int i = 0; i < screenWidth * 3; ++i) {
            const double d = (double(row[i]) - double(ours[i])) / 255.0;
            sum += d * d;
        }
    }
    FreeImage_Unload(image);
    return std::sqrt(sum / (double(screenWidth) * screenHeight * 3));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s OUT_FOLDER [EARLIER_FOLDER]\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    testing_support::glContext();
    GLDebugDrawer drawer;
    startUp(testWorld(), testSession(), &drawer);
    deleteTuningBars(); // the bar is not part of the look compared here
    for (scene::Enemy* enemy : testWorld().level.enemies) enemy->syncMeshes(enemy->body(), 0.0);
    int failed = 0;
    for (const View& view : views) {
        drawView(view);
        const std::vector<unsigned char> pixels = readWindow();
        const std::string file = std::string(view.name) + ".png";
        if (!save(pixels, out + "/" + file)) {
            std::fprintf(stderr, "cannot write %s/%s\n", out.c_str(), file.c_str());
            ++failed;
            continue;
        }
        if (argc == 3) {
            const double difference = rmse(pixels, std::string(argv[2]) + "/" + file);
            if (difference < 0) std::printf("%-7s no earlier view to compare\n", view.name);
            else std::printf("%-7s RMSE %.4f\n", view.name, difference);
        } else {
            std::printf("%-7s saved\n", view.name);
        }
    }
    // What the lit pass shades at the start: the pixels the cone mask left out in blue.
    if (coneMaskUsed()) {
        drawView(views[0]);
        std::vector<unsigned char> pixels = readWindow(), marks(pixels.size() / 3);
        glReadPixels(0, 0, screenWidth, screenHeight, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, marks.data());
        const unsigned char leftOut[3] = {110, 40, 30}; // blue, green, red
        for (size_t i = 0; i < marks.size(); ++i)
            if (marks[i] < litStencilMark)
                for (int c = 0; c < 3; ++c) pixels[3 * i + size_t(c)] = leftOut[c];
        if (!save(pixels, out + "/cone-mask.png")) ++failed;
        else std::printf("cone-mask.png saved\n");
    }
    // The darkness seen coming: the start view with the darkness that far behind, the vignette
    // drawn over the frame with the player's display as the game does.
    for (const int distance : {40, 25, 13}) {
        testWorld().level.darkness->position = views[0].eye - glm::vec3(float(distance), 0.0f, 0.0f);
        drawView(views[0]);
        ui::drawBars(testWorld(), testSession().settings);
        glFinish();
        const std::string file = "vignette-" + std::to_string(distance) + ".png";
        if (!save(readWindow(), out + "/" + file)) ++failed;
        else std::printf("%s saved\n", file.c_str());
    }
    // Every shot answered, with the player's display over the frame: a hit (the aiming mark red, the
    // enemy 16 ahead beginning to fall), the enemy midway through its fall, a spark where the next
    // shot strikes the wall behind it, and the player hurt by three points of a touch from the left.
    testWorld().level.darkness->position = glm::vec3(-200.0f, 5.0f, 48.0f);
    const View shootingAt{"shot", {60, 5, 16}, 1.5708f, 0.0f, false};
    // A view with the player's display over it, as the game draws it.
    const auto savePicture = [&](const View& view, const char* name) {
        drawView(view);
        ui::drawBars(testWorld(), testSession().settings);
        glFinish();
        const std::string file = std::string("play-") + name + ".png";
        if (!save(readWindow(), out + "/" + file)) ++failed;
        else std::printf("%s saved\n", file.c_str());
    };
    const auto savePlay = [&](const char* name) { savePicture(shootingAt, name); };
    look(shootingAt.eye, shootingAt.horizontal, shootingAt.vertical);
    fireShot(testWorld());
    settleFeedback(testWorld(), 0.05);
    savePlay("hit");
    settleFeedback(testWorld(), fallSeconds / 2);
    savePlay("falling");
    settleFeedback(testWorld(), fallSeconds);
    fireShot(testWorld());
    settleFeedback(testWorld(), 0.02);
    savePlay("spark");
    // Three touches of a creature that came from the left: the left edge flashes.
    for (int touch = 0; touch < 3 && !testWorld().level.enemies.empty(); ++touch) touchCostsPoint(testWorld(), *testWorld().level.enemies.front());
    testWorld().feedback.hurtFrom = shootingAt.eye + glm::vec3(0.0f, 0.0f, -3.0f);
    settleFeedback(testWorld(), 0.05);
    savePlay("hurt");
    // The gun in hand down the first corridor, with the compass over it; the same a moment after
    // a shot at the wall ahead, its muzzle flash lighting the walls beyond the lamp's cone; and a
    // creature standing 30 units down the corridor while the lamp lights the floor close by, out
    // of its reach but for its glowing eyes.
    testWorld().feedback = FeedbackRecord{};
    const View corridor{"corridor", {4, 5, 48}, 1.5708f, 0.0f, false};
    savePicture(corridor, "gun");
    look(corridor.eye, corridor.horizontal, corridor.vertical);
    testWorld().feedback.muzzleFlashSeconds = muzzleFlashSeconds;
    testWorld().feedback.gunKickSeconds = gunKickSeconds * 0.6f;
    savePicture(corridor, "flash");
    testWorld().feedback = FeedbackRecord{};
    if (!testWorld().level.enemies.empty()) {
        scene::Enemy* creature = testWorld().level.enemies.back(); // not the one the touches knocked back
        const btVector3 at(34.0f, 2.0f, 50.5f); // beside the crate
        testWorld().level.player->setHealth(playerStartHealth);
        creature->body()->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        creature->body()->getMotionState()->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        testWorld().deltaTime = 1.0 / 60.0;
        creature->move(testWorld().deltaTime, glm::vec3(20, 5, 48)); // turns to face down the corridor, to the player
        savePicture({"eyes", {4, 5, 48}, 1.5708f, -0.4f, false}, "eyes");
    }
    // The win picture of the maze of the day with what it says over it, as a game of that maze
    // ends; its record and run kept in this tool's own folder.
    setenv("XDG_DATA_HOME", (out + "/data").c_str(), 1);
    readRecords();
    const std::string day = todayInUtc();
    testSession().run = RunRecord{true, daySeed(day), 1, "day " + day, 0, day};
    startRecording(testWorld(), testSession());
    testWorld().game.phase = GamePhase::Won;
    testWorld().game.seconds = 58.43;
    tellEndOfGame(testWorld(), testSession());
    ui::drawBars(testWorld(), testSession().settings); // a box sized to its text is measured in the frame before it is first drawn
    savePlay("daily-win");
    // A maze of step 10 a third of the way along its route, every cell on the way there seen as the
    // game sees them, with the map shown.
    ui::showNotice({}, 0.0f);
    std::string mazeFile;
    const std::string refused = writeProvenMaze(42, 10, out + "/mazes", mazeFile);
    if (!refused.empty()) {
        std::fprintf(stderr, "%s\n", refused.c_str());
        ++failed;
    } else {
        testSession().run = RunRecord{};
        playLevel(testWorld(), testSession(), mazeFile);
        deleteTuningBars();
        std::string mapText;
        readWholeFile(out + "/mazes/maze42.map", mapText);
        const std::vector<maze::RoutePoint> route = maze::mapRoute(mapText);
        const std::size_t reached = route.size() / 3;
        for (std::size_t i = 0; i + 1 < reached; ++i) {
            testWorld().level.player->position = glm::vec3(float(route[i].x), 5.0f, float(route[i].z));
            for (int frame = 0; frame < 6; ++frame) noteSeenCells(testWorld());
        }
        FrameActions tab;
        tab.map = true;
        if (!mapShown()) updateTuningBar(tab);
        const maze::RoutePoint at = route[reached - 1], next = route[reached];
        const glm::vec3 eye(float(at.x), 5.0f, float(at.z));
        savePicture({"map", eye, std::atan2(float(next.x - at.x), float(next.z - at.z)), 0.0f, false}, "map-step10");
    }
    // The start view with the bar as a game begins, the title over level 1 held still and the
    // settings screen it leads to: at 1024 x 768 (front-*.png) and on a 1920 x 1080 screen at its
    // own size, the scene drawn whole (wide-*.png).
    testSession() = Session{};
    testSession().settings.renderScale = RenderScale{false, 1.0f};
    playLevel(testWorld(), testSession(), levelPath(1));
    if (mapShown()) {
        FrameActions tab;
        tab.map = true;
        updateTuningBar(tab);
    }
    look(views[0].eye, views[0].horizontal, views[0].vertical);
    for (int frame = 0; frame < 6; ++frame) noteSeenCells(testWorld());
    showStepOnBar(testWorld(), true);
    const auto saveFront = [&](const char* name, const testing_support::StandInWindow* screen) {
        drawView(views[0]);
        if (screen) screen->fit(); // drawView draws into the 1024 x 768 window's framebuffer
        renderFrame(testWorld(), testSession().settings, pictureSwitches());
        ui::drawBars(testWorld(), testSession().settings); // a box sized to its text is measured in the frame before
        renderFrame(testWorld(), testSession().settings, pictureSwitches());
        ui::drawBars(testWorld(), testSession().settings);
        glFinish();
        const std::string file = std::string(screen ? "wide-" : "front-") + name + ".png";
        if (!save(readWindow(screen), out + "/" + file, screen ? screen->width : screenWidth, screen ? screen->height : screenHeight)) ++failed;
        else std::printf("%s saved\n", file.c_str());
    };
    const auto frontDoor = [&](const testing_support::StandInWindow* screen) {
        testWorld().game.phase = GamePhase::Playing;
        if (screen) saveFront("start", screen);
        testWorld().game.phase = GamePhase::Paused;
        openTitle(testSession().settings);
        saveFront("title", screen);
        MenuPresses toSettings; // Play, then (past "Continue the run" when there is none) four lines down
        toSettings.down = 4;
        toSettings.choose = 1;
        useFrontDoor(testSession(), toSettings);
        saveFront("settings", screen);
        closeFrontDoor();
    };
    frontDoor(nullptr);
    {
        const testing_support::StandInWindow wide(1920, 1080);
        frontDoor(&wide);
    }
    tearDown(testWorld());
    return failed ? 1 : 0;
}
