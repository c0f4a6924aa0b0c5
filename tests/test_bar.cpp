// The "Player" bar: its set-up, the sprint key and the function keys, as a table of key
// presses with the resulting flags, texts, rows, size and GL state.
#include "support/TestSupport.h"

#include "app/App.h"
#include "render/Render.h"
#include "content/Content.h"
#include "gameplay/Gameplay.h"
#include "scene/Scene.h"
#include "ui/Ui.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace brelt;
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
    deltaTime = 0.2;
    FrameActions actions;
    actions.toggles = keys;
    updateTuningBar(actions);
    applyRenderOptions(); // as the next frame does first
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

GLint minFilter(const Texture* texture) {
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, texture->id);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    return value;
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
    EXPECT_EQ(tuningBar.barHeight, 115);
    EXPECT_TRUE(bar.alwaysOnTop);
    EXPECT_DOUBLE_EQ(bar.refreshSeconds, 0.1);
    EXPECT_EQ(tuningBar.enemyText, "none selected");
    // A size that is not positive is ignored; resizing puts the bar's own height back.
    tuningBar.tweakBar->setSize(200, 90);
    EXPECT_EQ(bar.height, 90);
    tuningBar.tweakBar->setSize(200, 0);
    tuningBar.tweakBar->setSize(-1, 50);
    EXPECT_EQ(bar.width, 200);
    EXPECT_EQ(bar.height, 90);
    resizeBar();
    EXPECT_EQ(bar.height, 115);
    // A row label is shown once.
    EXPECT_FALSE(tuningBar.tweakBar->addRow("Health: ", &tuningBar.xText));
    EXPECT_FALSE(tuningBar.tweakBar->removeRow("Nobody"));
    EXPECT_EQ(labels(), startRows);
}

TEST_F(Bar, SwitchRowsAndSizes) {
    act(Keys().with(&FunctionKeys::f2));
    std::vector<std::string> expected = startRows;
    expected.insert(expected.end(), {"FPS: ", "FrameTime: "});
    EXPECT_EQ(labels(), expected);
    EXPECT_EQ(playerBar().height, 145);
    act(Keys().with(&FunctionKeys::f2));
    EXPECT_EQ(labels(), startRows);
    EXPECT_EQ(playerBar().height, 115);

    act(Keys().with(&FunctionKeys::f9));
    EXPECT_FALSE(transparencyOn);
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
    EXPECT_TRUE(showFps);
    EXPECT_TRUE(wireFrameOn);
    EXPECT_EQ(labels().back(), "Wire Frame");
    EXPECT_EQ(tuningBar.barHeight, 175 + 30 + 15);
    act(Keys().with(&FunctionKeys::f3).with(&FunctionKeys::f8));
    EXPECT_FALSE(wireFrameOn);
    EXPECT_EQ(labels().back(), "Frustum Culling");
}

TEST_F(Bar, ModeKeysCycleTextsAndFilters) {
    const char* mips[] = {"Off", "Nearest Neighbor", "Linear"};
    const GLint filters[] = {GL_LINEAR, GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};
    for (int i = 0; i < 3; ++i) {
        act(Keys().with(&FunctionKeys::f5));
        EXPECT_EQ(tuningBar.mipMappingText, mips[i]);
        for (const Texture* t : {textures.wallTexture, textures.floorTexture, textures.crateTexture, textures.blackTexture, textures.enemyTexture, textures.finishTexture})
            EXPECT_EQ(minFilter(t), filters[i]) << mips[i];
        EXPECT_EQ(minFilter(textures.winPicture), GL_LINEAR_MIPMAP_LINEAR); // the pictures keep their filters
    }
    act(Keys().with(&FunctionKeys::f4));
    EXPECT_EQ(tuningBar.textureSamplingText, "Nearest Neighbor");
    act(Keys().with(&FunctionKeys::f4));
    EXPECT_EQ(tuningBar.textureSamplingText, "Bilinear");

    EXPECT_EQ(tuningBar.celShadingText, "off");
    act(Keys().with(&FunctionKeys::f7));
    EXPECT_EQ(tuningBar.celShadingText, "1");
    EXPECT_TRUE(celShadingOn);
    act(Keys().with(&FunctionKeys::f7));
    EXPECT_EQ(tuningBar.celShadingText, "0");

    act(Keys().with(&FunctionKeys::f11));
    EXPECT_FLOAT_EQ(level.darkness->speed, 0.0f);
    act(Keys().with(&FunctionKeys::f11));
    EXPECT_FLOAT_EQ(level.darkness->speed, 8.0f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Presses come from the window's key events: each acts once in the next frame, however short it
// was, and a key held down (the window reports repeats, not presses) acts once. Left Shift sprints
// in every frame it is held.
TEST_F(Bar, EachPressActsOnceAndSprintFollowsTheHeldKey) {
    GLFWwindow* window = testing_support::glContext();
    const auto frame = [&] {
        const FrameActions actions = readControls(window);
        updateTuningBar(actions);
        return actions;
    };
    const bool before = celShadingOn;
    noteKeyEvent(GLFW_KEY_F7, GLFW_PRESS); // pressed and released between two frames
    noteKeyEvent(GLFW_KEY_F7, GLFW_RELEASE);
    frame();
    EXPECT_NE(celShadingOn, before);
    for (int i = 0; i < 50; ++i) { // held: the window reports repeats only
        noteKeyEvent(GLFW_KEY_F7, GLFW_REPEAT);
        frame();
    }
    EXPECT_NE(celShadingOn, before);
    noteKeyEvent(GLFW_KEY_F7, GLFW_PRESS);
    noteKeyEvent(GLFW_KEY_F2, GLFW_PRESS);
    noteKeyEvent(GLFW_KEY_A, GLFW_PRESS); // not a function key
    EXPECT_FALSE(frame().playAgain);
    EXPECT_EQ(celShadingOn, before);
    EXPECT_TRUE(showFps);
    noteKeyEvent(GLFW_KEY_ENTER, GLFW_PRESS);
    noteKeyEvent(GLFW_KEY_ESCAPE, GLFW_PRESS);
    const FrameActions enter = frame();
    EXPECT_TRUE(enter.playAgain && enter.quit);
    const FrameActions next = frame();
    EXPECT_FALSE(next.playAgain || next.quit) << "a press counts in one frame";

    applySprint(true);
    EXPECT_FLOAT_EQ(moveSpeed, 20.0f);
    EXPECT_FLOAT_EQ(footstepInterval, 0.2f);
    EXPECT_FLOAT_EQ(sounds.breathingVolume, 1.0f);
    EXPECT_TRUE(sprinting);
    applySprint(false);
    EXPECT_FLOAT_EQ(moveSpeed, 10.0f);
    EXPECT_FLOAT_EQ(footstepInterval, 0.4f);
    EXPECT_FLOAT_EQ(sounds.breathingVolume, 0.5f);
    EXPECT_FALSE(sprinting);
}

TEST_F(Bar, KeysAfterTheBarsAreDeleted) {
    deleteTuningBars();
    EXPECT_EQ(ui::findBar("Player"), nullptr);
    EXPECT_EQ(ui::barCount(), 0);
    act(Keys().with(&FunctionKeys::f2).with(&FunctionKeys::f9).with(&FunctionKeys::f11));
    EXPECT_TRUE(showFps);
    EXPECT_FALSE(transparencyOn);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FLOAT_EQ(level.darkness->speed, 0.0f);
    EXPECT_EQ(tuningBar.barHeight, 115 + 30 - 15);
    EXPECT_EQ(ui::barCount(), 0);
    ui::drawBars();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A notice (the end picture's time, "Making the maze ...") shows in a box across the top of the
// frame, drawn with the bars, also after the bars are gone, until an empty notice replaces it.
TEST_F(Bar, ANoticeShowsAcrossTheFrameUntilReplaced) {
    deleteTuningBars(); // as at the end of a game
    const auto bandLight = [] {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, screenWidth, screenHeight);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ui::drawBars();
        // The band 30 to 130 pixels below the top, across the middle third.
        std::vector<unsigned char> pixels(size_t(screenWidth / 3) * 100 * 4);
        glReadPixels(screenWidth / 3, screenHeight - 130, screenWidth / 3, 100, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        double sum = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) sum += pixels[i] + pixels[i + 1] + pixels[i + 2];
        return sum / (3.0 * 255.0 * double(pixels.size() / 4));
    };
    EXPECT_LT(bandLight(), 0.001) << "nothing drawn without a notice";
    ui::showNotice({"Maze 2 of the run, seed 42", "Time 31.4 s, best 29.0 s"}, 0.05f);
    bandLight(); // a box that sizes itself to its text shows from the second frame
    const double shown = bandLight();
    EXPECT_GT(shown, 0.02) << "the notice's box and letters light the band";
    ui::showNotice({}, 0.0f);
    bandLight();
    EXPECT_LT(bandLight(), 0.001) << "an empty notice takes it away";
}
