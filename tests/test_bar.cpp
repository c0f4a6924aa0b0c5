// The "Player" bar: its set-up, the sprint key and the function keys, as a table of key
// presses with the resulting flags, texts, rows, size and GL state.
#include "support/TestSupport.h"

#include "app/App.h"
#include "app/Controls.h"
#include "render/Render.h"
#include "gpu/Gpu.h"
#include "gameplay/Gameplay.h"
#include "scene/Scene.h"
#include "ui/Ui.h"

#include <GLFW/glfw3.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>
#include <array>
#include <map>
#include <stdexcept>

using namespace brelt;
using testing_support::testSession;
using testing_support::testWorld;
using testing_support::GameFolder;
using testing_support::GameWorld;

namespace {

struct Keys : FunctionKeys {
    Keys& with(bool FunctionKeys::*key) {
        this->*key = true;
        return *this;
    }
};

// One frame with these presses.
void act(const FunctionKeys& keys) {
    FrameActions actions;
    actions.toggles = keys;
    TriggerAfterPause trigger;
    playFrame(testWorld(), testSession(), 0.2, actions, trigger);
    applyRenderOptions(pictureSwitches()); // as the next frame does first
}

const ui::Bar& playerBar() {
    const ui::Bar* bar = ui::findBar("Player");
    if (!bar) throw std::runtime_error("no Player bar");
    return *bar;
}

std::vector<std::string> labels() {
    std::vector<std::string> all;
    for (const ui::Bar::Row& row : playerBar().rows) all.push_back(row.label);
    return all;
}

GLint filter(const Texture* texture, GLenum which) {
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, texture->id);
    glGetTexParameteriv(GL_TEXTURE_2D, which, &value);
    return value;
}

GLint minFilter(const Texture* texture) {
    return filter(texture, GL_TEXTURE_MIN_FILTER);
}

class Bar : public ::testing::Test {
protected:
    GameFolder folder;
    GameWorld world{true}; // the whole start-up, as the game runs it
};

const std::vector<std::string> startRows = {"Health: ", "Cel-Shading", "TextureSampling: ", "MipMapping: ",
                                            "Transparency"};

} // namespace

TEST_F(Bar, SetUpShowsFiveRows) {
    ASSERT_NE(ui::findBar("Player"), nullptr);
    const ui::Bar& bar = playerBar();
    EXPECT_EQ(labels(), startRows);
    EXPECT_EQ(bar.width, 220);
    EXPECT_EQ(bar.height, 115);
    EXPECT_EQ(tuningBarState().barHeight, 115);
    EXPECT_TRUE(bar.alwaysOnTop);
    EXPECT_DOUBLE_EQ(bar.refreshSeconds, 0.1);
    EXPECT_EQ(tuningBarState().enemyText, "none selected");
    // A size that is not positive is ignored; resizing puts the bar's own height back.
    tuningBarState().tweakBar->setSize(200, 90);
    EXPECT_EQ(bar.height, 90);
    tuningBarState().tweakBar->setSize(200, 0);
    tuningBarState().tweakBar->setSize(-1, 50);
    EXPECT_EQ(bar.width, 200);
    EXPECT_EQ(bar.height, 90);
    resizeBar();
    EXPECT_EQ(bar.height, 115);
    // A row label is shown once.
    EXPECT_FALSE(tuningBarState().tweakBar->addRow("Health: ", &tuningBarState().xText));
    EXPECT_FALSE(tuningBarState().tweakBar->removeRow("Nobody"));
    EXPECT_EQ(labels(), startRows);
}

TEST_F(Bar, SwitchRowsAndSizes) {
    act(Keys().with(&FunctionKeys::f2));
    std::vector<std::string> expected = startRows;
    expected.insert(expected.end(), {"FPS: ", "FrameTime: ", "Render scale: "});
    EXPECT_EQ(labels(), expected);
    EXPECT_EQ(playerBar().height, 160);
    act(Keys().with(&FunctionKeys::f2));
    EXPECT_EQ(labels(), startRows);
    EXPECT_EQ(playerBar().height, 115);

    act(Keys().with(&FunctionKeys::f9));
    EXPECT_FALSE(pictureSwitches().transparency);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(playerBar().height, 100);
    EXPECT_EQ(labels(), std::vector<std::string>(startRows.begin(), startRows.end() - 1));
    act(Keys().with(&FunctionKeys::f10));
    act(Keys().with(&FunctionKeys::f9));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(labels(), (std::vector<std::string>{"Health: ", "Cel-Shading", "TextureSampling: ", "MipMapping: ", "X: ",
                                                  "Y: ", "Z: ", "Enemy Nr: ", "Transparency"}));
    EXPECT_EQ(playerBar().height, 175);

    // Two keys in one frame both act.
    act(Keys().with(&FunctionKeys::f2).with(&FunctionKeys::f3));
    EXPECT_TRUE(pictureSwitches().showFps);
    EXPECT_TRUE(pictureSwitches().wireFrame);
    EXPECT_EQ(labels().back(), "Wire Frame");
    EXPECT_EQ(tuningBarState().barHeight, 175 + 45 + 15);
    act(Keys().with(&FunctionKeys::f3).with(&FunctionKeys::f8));
    EXPECT_FALSE(pictureSwitches().wireFrame);
    EXPECT_EQ(labels().back(), "Frustum Culling");
}

TEST_F(Bar, ModeKeysCycleTextsAndFilters) {
    loadEndPictures(); // as the game has them from its second frame on
    const char* mips[] = {"Off", "Nearest Neighbor", "Linear"};
    const GLint filters[] = {GL_LINEAR, GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};
    for (int i = 0; i < 3; ++i) {
        act(Keys().with(&FunctionKeys::f5));
        EXPECT_EQ(pictureSwitches().mipMapping, mips[i]);
        for (const Texture* t : {textureState().wallTexture, textureState().floorTexture, textureState().crateTexture, textureState().blackTexture, textureState().enemyTexture, textureState().finishTexture})
            EXPECT_EQ(minFilter(t), filters[i]) << mips[i];
        EXPECT_EQ(minFilter(textureState().winPicture), GL_LINEAR_MIPMAP_LINEAR); // the pictures keep their filters
    }
    // F4: the six level textures magnified by nearest neighbour and back; the pictures never.
    const Texture* const levelTextures[] = {textureState().wallTexture,  textureState().floorTexture, textureState().crateTexture,
                                            textureState().blackTexture, textureState().enemyTexture, textureState().finishTexture};
    const Texture* const pictures[] = {textureState().winPicture, losePictureFor(LossCause::Darkness),
                                       losePictureFor(LossCause::Enemies), losePictureFor(LossCause::Fall)};
    for (const char* sampling : {"Nearest Neighbor", "Bilinear"}) {
        act(Keys().with(&FunctionKeys::f4));
        EXPECT_EQ(pictureSwitches().textureSampling, sampling);
        const GLint magnified = std::string(sampling) == "Bilinear" ? GL_LINEAR : GL_NEAREST;
        for (const Texture* t : levelTextures) EXPECT_EQ(filter(t, GL_TEXTURE_MAG_FILTER), magnified) << sampling;
        for (const Texture* t : pictures) EXPECT_EQ(filter(t, GL_TEXTURE_MAG_FILTER), GL_LINEAR) << sampling;
    }

    EXPECT_EQ(tuningBarState().celShadingText, "off");
    act(Keys().with(&FunctionKeys::f7));
    EXPECT_EQ(tuningBarState().celShadingText, "1");
    EXPECT_TRUE(pictureSwitches().celShading);
    act(Keys().with(&FunctionKeys::f7));
    EXPECT_EQ(tuningBarState().celShadingText, "0");

    act(Keys().with(&FunctionKeys::f11));
    EXPECT_FLOAT_EQ(testWorld().level.darkness->speed, 0.0f);
    act(Keys().with(&FunctionKeys::f11));
    EXPECT_FLOAT_EQ(testWorld().level.darkness->speed, 8.0f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Presses come from the window's key events: each acts once in the next frame, however short it
// was, and a key held down (the window reports repeats, not presses) acts once. Left Shift sprints
// in every frame it is held.
TEST_F(Bar, EachPressActsOnceAndSprintFollowsTheHeldKey) {
    GLFWwindow* window = testing_support::glContext();
    const auto frame = [&] {
        const FrameActions actions = readControls(window, testWorld(), testSession().settings);
        updateTuningBar(actions);
        return actions;
    };
    const bool before = pictureSwitches().celShading;
    noteKeyEvent(GLFW_KEY_F7, GLFW_PRESS); // pressed and released between two frames
    noteKeyEvent(GLFW_KEY_F7, GLFW_RELEASE);
    frame();
    EXPECT_NE(pictureSwitches().celShading, before);
    for (int i = 0; i < 50; ++i) { // held: the window reports repeats only
        noteKeyEvent(GLFW_KEY_F7, GLFW_REPEAT);
        frame();
    }
    EXPECT_NE(pictureSwitches().celShading, before);
    noteKeyEvent(GLFW_KEY_F7, GLFW_PRESS);
    noteKeyEvent(GLFW_KEY_F2, GLFW_PRESS);
    noteKeyEvent(GLFW_KEY_A, GLFW_PRESS); // not a function key
    EXPECT_FALSE(frame().playAgain);
    EXPECT_EQ(pictureSwitches().celShading, before);
    EXPECT_TRUE(pictureSwitches().showFps);
    noteKeyEvent(GLFW_KEY_ENTER, GLFW_PRESS);
    noteKeyEvent(GLFW_KEY_ESCAPE, GLFW_PRESS);
    const FrameActions enter = frame();
    EXPECT_TRUE(enter.playAgain && enter.quit);
    const FrameActions next = frame();
    EXPECT_FALSE(next.playAgain || next.quit) << "a press counts in one frame";

    applySprint(testWorld(), true);
    EXPECT_FLOAT_EQ(testWorld().pace.moveSpeed, 20.0f);
    EXPECT_FLOAT_EQ(testWorld().pace.footstepInterval, 0.2f);
    EXPECT_FLOAT_EQ(testWorld().pace.breathingVolume, 1.0f);
    EXPECT_TRUE(testWorld().pace.sprinting);
    applySprint(testWorld(), false);
    EXPECT_FLOAT_EQ(testWorld().pace.moveSpeed, 10.0f);
    EXPECT_FLOAT_EQ(testWorld().pace.footstepInterval, 0.4f);
    EXPECT_FLOAT_EQ(testWorld().pace.breathingVolume, 0.5f);
    EXPECT_FALSE(testWorld().pace.sprinting);
}

TEST_F(Bar, KeysAfterTheBarsAreDeleted) {
    deleteTuningBars();
    EXPECT_EQ(ui::findBar("Player"), nullptr);
    EXPECT_EQ(ui::barCount(), 0);
    act(Keys().with(&FunctionKeys::f2).with(&FunctionKeys::f9).with(&FunctionKeys::f11));
    EXPECT_TRUE(pictureSwitches().showFps);
    EXPECT_FALSE(pictureSwitches().transparency);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FLOAT_EQ(testWorld().level.darkness->speed, 0.0f);
    EXPECT_EQ(tuningBarState().barHeight, 115 + 45 - 15);
    EXPECT_EQ(ui::barCount(), 0);
    ui::drawBars(testWorld(), testSession().settings);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

namespace {
// A region of the window (x, y from the lower left corner) as the bar layer drew it over a frame
// cleared to grey, RGBA.
std::vector<unsigned char> drawnRegion(int x, int y, int width, int height, float grey = 0.0f) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screenWidth, screenHeight);
    glClearColor(grey, grey, grey, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ui::drawBars(testWorld(), testSession().settings);
    std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 4);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Its mean brightness, 0 to 1.
double drawnLight(int x, int y, int width, int height, float grey = 0.5f) {
    const std::vector<unsigned char> pixels = drawnRegion(x, y, width, height, grey);
    double sum = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) sum += pixels[i] + pixels[i + 1] + pixels[i + 2];
    return sum / (3.0 * 255.0 * double(width) * height);
}
} // namespace

// A notice (the end picture's time, "Making the maze ...") shows in a box across the top of the
// frame, drawn with the bars, also after the bars are gone, until an empty notice replaces it.
TEST_F(Bar, ANoticeShowsAcrossTheFrameUntilReplaced) {
    deleteTuningBars(); // as at the end of a game
    // The band 50 to 130 pixels below the top (under the compass), across the middle third, over black.
    const auto bandLight = [] { return drawnLight(screenWidth / 3, screenHeight - 130, screenWidth / 3, 80, 0.0f); };
    EXPECT_LT(bandLight(), 0.001) << "nothing drawn without a notice";
    ui::showNotice({"Maze 2 of the run, seed 42", "Time 31.4 s, best 29.0 s"}, 0.05f);
    bandLight(); // a box that sizes itself to its text shows from the second frame
    const double shown = bandLight();
    EXPECT_GT(shown, 0.02) << "the notice's box and letters light the band";
    ui::showNotice({}, 0.0f);
    bandLight();
    EXPECT_LT(bandLight(), 0.001) << "an empty notice takes it away";
}

// The text is DejaVu Sans rasterised for the screen, so that it is drawn pixel for pixel: on a
// 1920 x 1080 screen its letters are made 1.40625 times as large and laid out on a screen of
// 1365 x 768. A font that cannot be read, or a file that is no font, is said on the console and the
// built-in font draws the text instead: the notice still shows.
TEST_F(Bar, TheTextIsARealFontMadeForTheScreenOrElseTheBuiltInOne) {
    ASSERT_TRUE(ui::textFontUsed());
    EXPECT_FLOAT_EQ(ui::textPixelsFor(13.0f), 13.0f);
    {
        testing_support::StandInWindow screen(1920, 1080);
        ui::drawBars(testWorld(), testSession().settings);
        EXPECT_NEAR(ui::textPixelsFor(13.0f), 13.0f * 1.40625f, 0.01f);
        EXPECT_NEAR(ui::textPixelsFor(24.0f), 27.0f * 1.40625f, 0.01f) << "larger text from the font made larger";
        EXPECT_NEAR(ui::layoutSize().x, 1365.33f, 0.01f);
        EXPECT_FLOAT_EQ(ui::layoutSize().y, 768.0f);
    }
    ui::drawBars(testWorld(), testSession().settings);
    EXPECT_FLOAT_EQ(ui::textPixelsFor(13.0f), 13.0f) << "made again for the 1024 x 768 screen";
    folder.write("broken.ttf", std::string(4096, 'x'));
    folder.write("short.ttf", "true");
    deleteTuningBars();
    const auto band = [] { return drawnLight(screenWidth / 3, screenHeight - 130, screenWidth / 3, 80, 0.0f); };
    for (const std::string& file : {std::string("/nonexistent/DejaVuSans.ttf"), folder.path() + "/broken.ttf", folder.path() + "/short.ttf"}) {
        ui::stopBars();
        testing::internal::CaptureStdout();
        ASSERT_TRUE(ui::startBars(file));
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_NE(said.find("The font " + file + " "), std::string::npos) << said;
        EXPECT_NE(said.find(": the game's text is drawn in its built-in font"), std::string::npos) << said;
        EXPECT_FALSE(ui::textFontUsed());
        ui::showNotice({"Time 31.4 s, best 29.0 s"}, 0.05f);
        band();
        EXPECT_GT(band(), 0.02) << file << ": the notice in the built-in font";
        ui::showNotice({}, 0.0f);
    }
    ui::stopBars();
    ASSERT_TRUE(ui::startBars());
    EXPECT_TRUE(ui::textFontUsed());
}

// A notice's progress bar (a maze being made) fills as far as it has got: none at 0, half at a
// half, all of it at the end; a notice without one has no bar.
TEST_F(Bar, ANoticesProgressBarFillsAsFarAsItHasGot) {
    deleteTuningBars();
    const auto filled = [](float progress) {
        ui::showNotice({"Making the maze ...", "playing it out as a person would (2.0 s)"}, 0.42f, progress);
        drawnRegion(0, 0, screenWidth, screenHeight);
        const std::vector<unsigned char> pixels = drawnRegion(0, 0, screenWidth, screenHeight);
        int green = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) green += pixels[i + 1] > 200 && pixels[i] < 120 && pixels[i + 2] < 140;
        return green;
    };
    // The player's display has green of its own (the way to the line): counted without a bar.
    const int without = filled(-1.0f), none = filled(0.0f) - without, half = filled(0.5f) - without,
              whole = filled(1.0f) - without;
    ui::showNotice({}, 0.0f);
    EXPECT_GT(whole, 1000) << "a bar of some length";
    EXPECT_EQ(none, 0);
    EXPECT_NEAR(double(half) / double(whole), 0.5, 0.05);
}

// The notice stands over a menu's panel too: "Making the maze ..." over the seed screen it was
// asked from, not hidden under it.
TEST_F(Bar, ANoticeStandsOverAMenusPanel) {
    deleteTuningBars();
    ui::Menu menu;
    menu.title = "Maze by seed";
    for (const char* line : {"Seed", "Step", "Difficulty", "Make it", "Back", "One more", "And another", "The last"})
        menu.items.push_back({line, "", true});
    ui::showMenu(&menu);
    // The middle third across, from 0.42 of the way down for 50 pixels: where the notice stands.
    const auto middle = [] { return drawnRegion(screenWidth / 3, int(0.58f * float(screenHeight)) - 50, screenWidth / 3, 50); };
    ui::showNotice({"Making the maze ...", "laying out its ways (0.3 s)"}, 0.42f);
    middle();
    const std::vector<unsigned char> overPanel = middle();
    ui::showMenu(nullptr);
    middle();
    const std::vector<unsigned char> alone = middle();
    ui::showNotice({}, 0.0f);
    // Where the notice's box stands it looks as it does with no menu at all: nothing of the panel
    // over it.
    size_t same = 0, boxed = 0;
    for (size_t i = 0; i < alone.size(); i += 4) {
        if (alone[i] + alone[i + 1] + alone[i + 2] == 0) continue; // outside the box
        ++boxed;
        same += std::abs(int(alone[i]) - overPanel[i]) + std::abs(int(alone[i + 1]) - overPanel[i + 1]) +
                    std::abs(int(alone[i + 2]) - overPanel[i + 2]) <=
                6;
    }
    ASSERT_GT(boxed, alone.size() / 4 / 2) << "no notice where it should stand";
    EXPECT_GT(double(same) / double(boxed), 0.95) << "the panel drawn over the notice";
}


// The darkness seen coming: nothing from 50 units out, the edges darker the nearer it is (the
// middle clear while it is far), most of the frame dark where it takes the player; the setting
// turns it off. The scene at the start, drawn by the renderer.
TEST_F(Bar, TheScreensEdgesDarkenAsTheDarknessComes) {
    const struct {
        float distance, strength;
    } strengths[] = {{80, 0}, {50, 0}, {31, 0.5f}, {12, 1}, {3, 1}};
    for (const auto& s : strengths) EXPECT_NEAR(vignetteStrength(s.distance), s.strength, 1e-5) << s.distance;
    EXPECT_EQ(vignetteShape(0.0f).z, 0.0f) << "no darkening at all with the darkness far";

    deleteTuningBars();
    // At the start, looking down the first corridor with the lamp in hand.
    testWorld().horizontalAngle = 1.5708f;
    testWorld().verticalAngle = 0.0f;
    turnView(testWorld(), {0.0f, 0.0f});
    placeFlashlight(testWorld());
    const auto frameAt = [](float distance) {
        testWorld().level.darkness->position = testWorld().level.player->position - glm::vec3(distance, 0.0f, 0.0f);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        renderFrame(testWorld(), testSession().settings, pictureSwitches());
        const auto light = [](int x, int y, int width, int height) {
            std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 4);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            double sum = 0;
            for (size_t i = 0; i < pixels.size(); i += 4) sum += pixels[i] + pixels[i + 1] + pixels[i + 2];
            return sum / (3.0 * 255.0 * double(width) * height);
        };
        // The lit walls left of the middle, and the middle.
        return std::array<double, 2>{light(150, 218, 150, 400), light(screenWidth / 2 - 40, screenHeight / 2 - 40, 80, 80)};
    };
    const auto far = frameAt(60), at40 = frameAt(40), at25 = frameAt(25), at13 = frameAt(13);
    EXPECT_LT(at40[0], far[0] * 0.97);
    EXPECT_LT(at25[0], at40[0] * 0.8);
    EXPECT_LT(at13[0], far[0] * 0.3) << "the lit walls nearly dark where the darkness takes the player";
    EXPECT_NEAR(at40[1], far[1], far[1] * 0.02) << "the middle stays clear while it is far";
    testSession().settings.darknessVignette = false;
    EXPECT_NEAR(frameAt(13)[0], far[0], far[0] * 0.01) << "the setting turns it off";
    testSession().settings = SettingsRecord{};
}

// The player's display: the health bar as long as the health, over the game alone when F1 hides
// the bar; captions show for two seconds after their sound, when the setting is on.
TEST_F(Bar, HealthTimeAndCaptionsInTheCornersAndF1HidesTheBar) {
    testWorld().level.darkness->position = testWorld().level.player->position - glm::vec3(200.0f, 0.0f, 0.0f);
    const auto healthLight = [] {
        drawnLight(16, 16, 180, 12, 0.0f);
        return drawnLight(16, 18, 180, 10, 0.0f);
    };
    testWorld().level.player->setHealth(10);
    const double full = healthLight();
    testWorld().level.player->setHealth(5);
    const double half = healthLight();
    EXPECT_GT(full, 0.2);
    EXPECT_NEAR(half, full * 0.6, full * 0.15) << "half the bar bright red, half dark";

    const auto barLight = [] {
        drawnLight(16, screenHeight - 100, 200, 80, 0.0f);
        return drawnLight(16, screenHeight - 100, 200, 80, 0.0f);
    };
    EXPECT_GT(barLight(), 0.03) << "the bar at the start";
    act(Keys().with(&FunctionKeys::f1));
    EXPECT_LT(barLight(), 0.001) << "F1 hides the bar";
    act(Keys().with(&FunctionKeys::f1));
    EXPECT_GT(barLight(), 0.03) << "F1 again shows it";

    ui::noteCaption("gunshot", 100.0);
    ui::noteCaption("footsteps", 101.0);
    EXPECT_EQ(ui::shownCaptions(101.9), (std::vector<const char*>{"gunshot", "footsteps"}));
    ui::noteCaption("gunshot", 101.5); // heard again: shows on
    EXPECT_EQ(ui::shownCaptions(103.2), (std::vector<const char*>{"gunshot"}));
    EXPECT_TRUE(ui::shownCaptions(103.6).empty());
    const auto captionLight = [] {
        drawnLight(screenWidth - 300, 10, 280, 40, 0.0f);
        return drawnLight(screenWidth - 300, 10, 280, 40, 0.0f);
    };
    ui::noteCaption("heavy breathing", ui::captionClock());
    EXPECT_LT(captionLight(), 0.001) << "captions are off by default";
    testSession().settings.captions = true;
    EXPECT_GT(captionLight(), 0.01) << "a caption in the lower right corner";
    testSession().settings = SettingsRecord{};
}

// A creature's touch answered on the player's display: the edge on the side the creature came from
// flashes red (left, right, the top for one ahead, the bottom for one behind) and no other, the
// points just lost stay pale on the health bar, and both are gone a moment later.
TEST_F(Bar, ATouchFlashesTheEdgeOfItsSideAndTheBarShowsWhatWasLost) {
    testWorld().level.darkness->position = testWorld().level.player->position - glm::vec3(200.0f, 0.0f, 0.0f);
    const auto light = [](int x, int y, int width, int height) {
        drawnLight(x, y, width, height, 0.0f);
        return drawnLight(x, y, width, height, 0.0f);
    };
    // The four edges' bands, each away from the corners (the health display lies low on the left).
    const auto edges = [&] {
        return std::array<double, 4>{light(0, 300, 40, 200), light(screenWidth - 40, 300, 40, 200),
                                     light(300, screenHeight - 40, 400, 40), light(300, 0, 400, 40)};
    };
    const char* names[] = {"left", "right", "top", "bottom"};
    const auto lostPart = [&] { return light(146, 18, 46, 10); }; // the bar from 7 points to 10
    ASSERT_FALSE(testWorld().level.enemies.empty());
    turnView(testWorld(), {0.0f, 0.0f}); // the view as the first frame sets it
    scene::Enemy& creature = *testWorld().level.enemies.front();
    const glm::vec3 eye = testWorld().level.player->position, view = testWorld().level.player->viewDirection;
    const glm::vec3 ahead = glm::normalize(glm::vec3(view.x, 0.0f, view.z));
    const glm::vec3 right = glm::vec3(-ahead.z, 0.0f, ahead.x);
    const struct {
        glm::vec3 from;
        int edge;
    } cases[] = {{-right, 0}, {right, 1}, {ahead, 2}, {-ahead, 3}};
    const std::array<double, 4> calm = edges();
    for (const auto& c : cases) {
        testWorld().level.player->setHealth(10);
        testWorld().feedback = FeedbackRecord{};
        for (int touch = 0; touch < 3; ++touch) {
            const glm::vec3 at = eye + 3.0f * c.from;
            creature.body()->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)));
            touchCostsPoint(testWorld(), creature);
        }
        ASSERT_EQ(testWorld().level.player->health, 7);
        EXPECT_TRUE(testWorld().feedback.heard.hurt) << "heard as well";
        const std::array<double, 4> flash = edges();
        for (int edge = 0; edge < 4; ++edge) {
            if (edge == c.edge) EXPECT_GT(flash[size_t(edge)], calm[size_t(edge)] + 0.05) << names[c.edge] << " flashes";
            else EXPECT_NEAR(flash[size_t(edge)], calm[size_t(edge)], 0.01) << names[c.edge] << ": not the " << names[edge];
        }
        if (c.edge != 0) continue;
        const double justLost = lostPart();
        settleFeedback(testWorld(), hurtFlashSeconds + 3.0f / healthLostDrainRate);
        EXPECT_NEAR(edges()[0], calm[0], 0.005) << "a moment's flash";
        EXPECT_GT(justLost, lostPart() + 0.2) << "the lost points were pale on the bar, then drained away";
    }
    testWorld().feedback = FeedbackRecord{};
}

// The compass strip names where the player faces: looking north (up the map, -z), east (towards
// the line, +x), south and west, the letter of that way stands in the strip's middle, the way a
// quarter turn to the right at its right end and the one to the left at its left end; the one
// behind is not shown. The line's mark stands with the E.
TEST(Compass, ItsLettersMatchTheViewsDirection) {
    const struct {
        const char* facing;
        glm::vec3 view;
        const char *middle, *right, *left, *behind;
    } cases[] = {{"north", {0, 0, -1}, "N", "E", "W", "S"},
                 {"east", {1, 0, 0}, "E", "S", "N", "W"},
                 {"south", {0, 0, 1}, "S", "W", "E", "N"},
                 {"west", {-1, 0, 0}, "W", "N", "S", "E"}};
    for (const auto& c : cases) {
        const glm::vec3 eye(40.0f, 5.0f, 48.0f);
        std::map<std::string, ui::CompassMark> marks;
        for (const ui::CompassMark& mark : ui::compassMarks(eye, c.view)) marks.emplace(mark.label, mark);
        ASSERT_EQ(marks.size(), 5u);
        EXPECT_NEAR(marks.at(c.middle).across, 0.0f, 1e-4f) << c.facing;
        EXPECT_NEAR(marks.at(c.right).across, 1.0f, 1e-4f) << c.facing;
        EXPECT_NEAR(marks.at(c.left).across, -1.0f, 1e-4f) << c.facing;
        EXPECT_TRUE(marks.at(c.middle).shown && marks.at(c.right).shown && marks.at(c.left).shown) << c.facing;
        EXPECT_FALSE(marks.at(c.behind).shown) << c.facing;
        EXPECT_NEAR(std::fabs(marks.at(c.behind).across), 2.0f, 1e-4f) << c.facing;
        EXPECT_EQ(marks.at("LINE").across, marks.at("E").across) << c.facing;
        EXPECT_EQ(marks.at("LINE").shown, marks.at("E").shown) << c.facing;
    }
    // Half-way between north and east, both stand half-way to the ends.
    std::map<std::string, float> across;
    for (const ui::CompassMark& mark : ui::compassMarks({}, glm::normalize(glm::vec3(1, 0, -1)))) across[mark.label] = mark.across;
    EXPECT_NEAR(across["N"], -0.5f, 1e-4f);
    EXPECT_NEAR(across["E"], 0.5f, 1e-4f);
}

// The small map in the top right corner while a game is played: the cells seen round the player
// and the player's arrow, in a square no larger than a ninth of the screen and clear of the view's
// middle; its setting hides it.
TEST_F(Bar, TheCornerMapShowsTheCellsSeenAndThePlayer) {
    const ui::CornerMapBox box = ui::cornerMapBox(float(screenWidth), float(screenHeight));
    EXPECT_LE(box.side * box.side, float(screenWidth) * float(screenHeight) / 9.0f);
    EXPECT_GT(box.left, 0.6f * float(screenWidth)) << "clear of the view's middle";
    EXPECT_LT(box.top + box.side, 0.4f * float(screenHeight)) << "clear of the view's middle";
    EXPECT_GE(box.left + box.side, float(screenWidth) - 20.0f) << "in the corner";
    // GL counts rows from the bottom.
    const int left = int(box.left) + 3, bottom = screenHeight - int(box.top + box.side) + 3, side = int(box.side) - 6;
    const auto cornerLight = [&] {
        drawnLight(left, bottom, side, side, 0.0f);
        return drawnLight(left, bottom, side, side, 0.0f);
    };
    const auto middleLight = [] { return drawnLight(screenWidth / 2 - 150, screenHeight / 2 - 150, 300, 300, 0.0f); };
    testWorld().level.darkness->position = testWorld().level.player->position - glm::vec3(200.0f, 0.0f, 0.0f);
    SeenMapRecord& map = testWorld().seenMap;
    ASSERT_GT(map.columns, 0);
    std::fill(map.seen.begin(), map.seen.end(), 0);
    const double unseen = cornerLight();
    // The player's arrow in its middle: yellow, brighter red and green than blue.
    const auto arrowThere = [&] {
        cornerLight();
        unsigned char pixel[4];
        glReadPixels(int(box.left + 0.5f * box.side), screenHeight - int(box.top + 0.5f * box.side), 1, 1, GL_RGBA,
                     GL_UNSIGNED_BYTE, pixel);
        return pixel[0] > 200 && pixel[1] > 180 && pixel[2] < 120;
    };
    EXPECT_TRUE(arrowThere()) << "the player's arrow";
    for (size_t i = 0; i < map.seen.size(); ++i) map.seen[i] = map.ground[i] == mapFloor;
    const double seen = cornerLight();
    EXPECT_GT(seen, unseen + 0.05) << "the cells seen light the square";
    // Their walls: white lines along the sides of the cells seen; a way on into floor not seen yet
    // in blue, none once every floor cell is seen.
    const auto pixelsLike = [&](unsigned char red, unsigned char green, unsigned char blue) {
        std::vector<unsigned char> pixels(size_t(side) * size_t(side) * 4);
        glReadPixels(left, bottom, side, side, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        int count = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            count += std::abs(pixels[i] - red) < 30 && std::abs(pixels[i + 1] - green) < 30 && std::abs(pixels[i + 2] - blue) < 30;
        return count;
    };
    EXPECT_GT(pixelsLike(235, 235, 240), side) << "the walls beside the cells seen";
    EXPECT_EQ(pixelsLike(80, 190, 255), 0) << "every floor cell seen: no way on unseen";
    std::fill(map.seen.begin(), map.seen.end(), 0);
    const int here = int((map.playerZ - map.originZ) / map.cellSize) * map.columns + int((map.playerX - map.originX) / map.cellSize);
    map.seen[size_t(here)] = 1;
    cornerLight();
    EXPECT_GT(pixelsLike(80, 190, 255), 10) << "the start seen alone: its ways on into the room and the corridor";
    for (size_t i = 0; i < map.seen.size(); ++i) map.seen[i] = map.ground[i] == mapFloor;
    EXPECT_LT(middleLight(), 0.02) << "nothing of it in the view's middle";
    testSession().settings.minimap = false;
    EXPECT_LT(cornerLight(), 0.001) << "hidden by its setting";
    testSession().settings = SettingsRecord{};
    // North up or turned with the view, the square shows the same cells.
    testSession().settings.minimapTurns = true;
    EXPECT_GT(cornerLight(), unseen + 0.05);
    EXPECT_TRUE(arrowThere());
    testSession().settings = SettingsRecord{};
}
