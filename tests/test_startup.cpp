// Start-up: the state it leaves for the first frame, and a tear-down that leaves nothing behind.
#include "support/TestSupport.h"

#include "app/App.h"
#include "render/Render.h"
#include "gpu/Gpu.h"
#include "audio/Audio.h"
#include "scene/Scene.h"
#include "ui/Ui.h"

#include <GLFW/glfw3.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>
#include <vector>

using namespace brelt;
using testing_support::testWorld;
using testing_support::GameFolder;
using testing_support::GameWorld;

TEST(StartUp, LeavesTheSceneTargetBoundAndTheCelShaderCurrent) {
    GameFolder folder;
    GLuint program = 0, scene = 0;
    {
        GameWorld world(true);
        GLint bound = 0, current = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        EXPECT_EQ(GLuint(bound), graphicsState().sceneFramebuffer);
        EXPECT_EQ(GLuint(current), graphicsState().celShader->program);
        EXPECT_EQ(glfwGetInputMode(testing_support::glContext(), GLFW_CURSOR), GLFW_CURSOR_HIDDEN);
        EXPECT_EQ(tuningBarState().enemyText, "none selected");
        EXPECT_EQ(graphicsState().previousViewProjectionMatrix, glm::mat4(1.0f));
        // The flashlight starts at the player, and the mesh shader has its fixed uniforms.
        EXPECT_EQ(glm::vec3(graphicsState().flashlight->position[0], graphicsState().flashlight->position[1], graphicsState().flashlight->position[2]),
                  testWorld().level.player->position);
        EXPECT_FLOAT_EQ(graphicsState().flashlight->power, 100.0f);
        EXPECT_FLOAT_EQ(graphicsState().flashlight->outerAngle, 0.88f);
        const auto hasFixedUniforms = [](const ShaderProgram* mesh) {
            ASSERT_NE(mesh, nullptr);
            float shininess = 0, power = 0, specular[3] = {0, 0, 0};
            glGetUniformfv(mesh->program, glGetUniformLocation(mesh->program, "shininess"), &shininess);
            glGetUniformfv(mesh->program, glGetUniformLocation(mesh->program, "lightPower"), &power);
            glGetUniformfv(mesh->program, glGetUniformLocation(mesh->program, "specularColor"), specular);
            EXPECT_FLOAT_EQ(shininess, 5.0f);
            EXPECT_FLOAT_EQ(power, 100.0f);
            EXPECT_FLOAT_EQ(specular[1], 0.1f);
        };
        hasFixedUniforms(graphicsState().meshShader);
        // The full programs (a shot's flash, the darkness's vignette) are not made before the
        // first picture.
        EXPECT_EQ(graphicsState().fullMeshShader, nullptr);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        for (const Texture* t : {textureState().wallTexture, textureState().floorTexture, textureState().crateTexture, textureState().blackTexture, textureState().enemyTexture, textureState().finishTexture})
            EXPECT_TRUE(glIsTexture(t->id));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // The end pictures do not hold up the first picture: they come with the frame after it.
        const auto endPictures = [] {
            return std::vector<const Texture*>{textureState().winPicture, textureState().losePicture,
                                               textureState().loseToEnemiesPicture, textureState().loseByFallPicture};
        };
        for (const Texture* t : endPictures()) EXPECT_EQ(t, nullptr);
        renderFrame(testWorld(), testing_support::testSession().settings, pictureSwitches());
        for (const Texture* t : endPictures()) EXPECT_EQ(t, nullptr);
        renderFrame(testWorld(), testing_support::testSession().settings, pictureSwitches());
        for (const Texture* t : endPictures()) {
            ASSERT_NE(t, nullptr);
            EXPECT_TRUE(glIsTexture(t->id));
        }
        // The warming frame makes the full programs and draws its scene with them first, leaving no
        // trace of it: its picture is the next one's.
        const auto picture = [] {
            renderFrame(testWorld(), testing_support::testSession().settings, pictureSwitches());
            std::vector<unsigned char> pixels(size_t(screenWidth) * screenHeight * 4);
            glReadPixels(0, 0, screenWidth, screenHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            return pixels;
        };
        ASSERT_EQ(graphicsState().framesDrawn, warmingFrame);
        const std::vector<unsigned char> warming = picture(), after = picture();
        EXPECT_TRUE(warming == after);
        hasFixedUniforms(graphicsState().fullMeshShader);
        EXPECT_EQ(graphicsState().frameMeshShader, graphicsState().meshShader);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        program = graphicsState().celShader->program;
        scene = graphicsState().sceneColorTexture;
    }
    // Tear-down released the programs, targets and objects, and emptied the lists.
    glFinish();
    EXPECT_FALSE(glIsProgram(program));
    EXPECT_FALSE(glIsTexture(scene));
    EXPECT_EQ(testWorld().level.player, nullptr);
    EXPECT_EQ(testWorld().physics.dynamicsWorld, nullptr);
    EXPECT_TRUE(testWorld().level.enemies.empty());
    EXPECT_TRUE(testWorld().level.wallMeshes.empty());
    EXPECT_EQ(graphicsState().sceneFramebuffer, 0u);
}

// Enter on the end picture: the level afresh in the same process, as start-up made it, whatever
// the game before changed.
TEST(StartUp, PlayAgainBuildsEverythingAfresh) {
    GameFolder folder;
    testing_support::captureMixTo(folder.path(), folder.path() + "/mix.wav"); // a device that plays
    GameWorld world(true);
    const std::string startValues = testing_support::describePlayValues();
    const size_t enemyCount = testWorld().level.enemies.size();
    const int bodies = testWorld().physics.dynamicsWorld->getNumCollisionObjects();
    const glm::vec3 playerStart = testWorld().level.player->position, darknessStart = testWorld().level.darkness->position;
    // A game played and lost: an enemy shot, health gone, the darkness at the player, options
    // switched, the bar gone.
    testWorld().level.enemies.back()->detach(testWorld().physics.dynamicsWorld);
    delete testWorld().level.enemies.back();
    testWorld().level.enemies.pop_back();
    testWorld().level.player->setHealth(0);
    testWorld().level.darkness->position = playerStart;
    testWorld().game.phase = GamePhase::Lost;
    FrameActions keys; // cel shading, the frame rate's rows
    keys.toggles.f7 = keys.toggles.f2 = true;
    updateTuningBar(keys);
    testWorld().horizontalAngle = 2.0f;
    testWorld().shotEnemy = 2;
    EXPECT_NE(testing_support::describePlayValues(), startValues);
    deleteTuningBars();

    world.playAgain();
    EXPECT_EQ(testing_support::describePlayValues(), startValues);
    EXPECT_EQ(testWorld().level.enemies.size(), enemyCount);
    EXPECT_EQ(testWorld().physics.dynamicsWorld->getNumCollisionObjects(), bodies);
    EXPECT_EQ(testWorld().level.player->health, 10);
    EXPECT_EQ(testWorld().level.player->position, playerStart);
    EXPECT_EQ(testWorld().level.darkness->position, darknessStart);
    ASSERT_NE(ui::findBar("Player"), nullptr);
    EXPECT_EQ(ui::findBar("Player")->rows.size(), 5u);
    ASSERT_NE(soundState().darknessChannel, nullptr);
    EXPECT_TRUE(soundState().darknessChannel->isPlaying());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
