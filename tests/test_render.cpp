// The frame renderer on small purpose-built levels: the flashlight's cone and shadows, the end
// pictures, the debug inset, the finish's transparency, cel shading and motion blur, read back
// from real frames.
#include "support/TestSupport.h"

#include "app/App.h"
#include "app/Controls.h"
#include "gpu/Gpu.h"
#include "gameplay/Gameplay.h"
#include "render/Render.h"
#include "scene/Scene.h"
#include "ui/Ui.h"

#include <FreeImage.h>
#include <btBulletDynamicsCommon.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <chrono>
#include <fstream>
#include <set>
#include <utility>

using namespace brelt;
using testing_support::testSession;
using testing_support::testWorld;
using testing_support::boxObj;
using testing_support::GameFolder;
using testing_support::GameWorld;

namespace {

// The tuning bar's switches the frames below are drawn with; a test that changes one puts it back.
PictureSwitches switches;

using Frame = std::vector<unsigned char>; // 1024 x 768 RGB, bottom row first

// Test levels are built around (10, 0, 10), away from the world's origin, so that the hand-placed
// probes below do not coincide with the origin by chance.
const glm::vec3 O(10, 0, 10);

std::string box(glm::vec3 lo, glm::vec3 hi, const char* name) {
    return boxObj(lo.x + O.x, lo.y, lo.z + O.z, hi.x + O.x, hi.y, hi.z + O.z, name);
}

// A level of a back wall at z 15..16, a floor, and the given crates and finish, seen by a player at
// (0, 5, 0) looking along +z (all relative to O); the darkness waits far behind. The gun in the
// player's hand is put aside (these pictures are of the scene) until holdGun.
struct RenderLevel {
    GameFolder folder;
    std::unique_ptr<GameWorld> world;
    std::unique_ptr<scene::Mesh> gunAside;

    // meshVertexSource, when given, replaces the mesh shader's vertex stage; levelLines are added to
    // the level file (enemies).
    RenderLevel(const std::string& crates, const std::string& finish, const std::string& meshVertexSource = "",
                const std::string& levelLines = "") {
        if (!meshVertexSource.empty()) folder.write("Brelt/Shader/meshShader.vert", meshVertexSource);
        folder.write("Brelt/OBJ/Level1/level1_walls.obj", box({-30, 0, 15}, {30, 12, 16}, "wall"));
        folder.write("Brelt/OBJ/Level1/level1_floor.obj", box({-30, -1, -7}, {30, 0, 30}, "floor"));
        folder.write("Brelt/OBJ/Level1/level1_crates.obj", crates);
        folder.write("Brelt/OBJ/Level1/level1_finish.obj", finish);
        folder.write("Brelt/level1.blt",
                     "playerpos\n10\n5\n10\nhAngle\n0\nvAngle\n0\ndarknesspos\n10\n5\n-90\n" + levelLines);
        world = std::make_unique<GameWorld>(true);
        switches = PictureSwitches{}; // each test's pictures start from the bar's start values
        deleteTuningBars(); // the bar is not part of these pictures
        gunAside.reset(std::exchange(testWorld().level.gunMesh, nullptr));
        look(0.0f);
    }

    void holdGun() { testWorld().level.gunMesh = gunAside.release(); }

    // Turns the view to the left by that many radians.
    void look(float left) {
        turnView(testWorld(), {left, 0.0f});
        glUseProgram(graphicsState().meshShader->program);
        placeFlashlight(testWorld());
        glUseProgram(graphicsState().simpleShader->program); // as the previous frame's last pass leaves it
    }

    Frame render(double frameSeconds = 1.0 / 60.0, const GhostStand& ghost = {}) {
        testWorld().deltaTime = frameSeconds;
        // As the frame loop does: the window's buffers are cleared before the frame.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glClear(GL_DEPTH_BUFFER_BIT);
        renderFrame(testWorld(), testSession().settings, switches, ghost);
        Frame frame(1024 * 768 * 3);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 1024, 768, GL_RGB, GL_UNSIGNED_BYTE, frame.data());
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return frame;
    }
};

glm::ivec2 pixelOf(glm::vec3 relative) {
    const glm::vec3 w = glm::project(relative + O, cameraView(*testWorld().level.player), graphicsState().projectionMatrix, glm::vec4(0, 0, 1024, 768));
    return glm::ivec2(int(w.x), int(w.y));
}

// The same by hand, without the game's camera: the player stands at O + (0, 5, 0) looking along +z,
// so a point d ahead and (dx, dy) off the axis lands at the centre plus its offset over d, scaled
// by the focal lengths of a 60 degree vertical field of view at 4:3 (x grows to the left of the
// view here: +z forward with y up puts world +x on the screen's left).
glm::ivec2 handPixelOf(glm::vec3 relative) {
    const float d = relative.z, dx = relative.x, dy = relative.y - 5.0f;
    const float focalY = 384.0f / std::tan(glm::radians(30.0f));
    const float focalX = 512.0f / (std::tan(glm::radians(30.0f)) * 4.0f / 3.0f);
    return glm::ivec2(int(512.0f - focalX * dx / d), int(384.0f + focalY * dy / d));
}

// Mean brightness (0..1) of a small square around a pixel.
double brightness(const Frame& f, glm::ivec2 p, int radius = 4) {
    double sum = 0;
    int n = 0;
    for (int y = p.y - radius; y <= p.y + radius; ++y)
        for (int x = p.x - radius; x <= p.x + radius; ++x, ++n) {
            const size_t i = size_t(3 * (y * 1024 + x));
            sum += (f[i] + f[i + 1] + f[i + 2]) / (3.0 * 255.0);
        }
    return sum / n;
}

// Saves a frame as a PNG when BRELT_DUMP_FRAMES names a folder (for looking at failures).
void dump(const Frame& f, const std::string& name) {
    const char* folder = std::getenv("BRELT_DUMP_FRAMES");
    if (!folder) return;
    FIBITMAP* image = FreeImage_Allocate(1024, 768, 24);
    for (int y = 0; y < 768; ++y) {
        BYTE* line = FreeImage_GetScanLine(image, y);
        for (int x = 0; x < 1024; ++x) {
            const size_t i = size_t(3 * (y * 1024 + x));
            line[3 * x + FI_RGBA_RED] = f[i];
            line[3 * x + FI_RGBA_GREEN] = f[i + 1];
            line[3 * x + FI_RGBA_BLUE] = f[i + 2];
        }
    }
    FreeImage_Save(FIF_PNG, image, (std::string(folder) + "/" + name + ".png").c_str(), 0);
    FreeImage_Unload(image);
}

double meanDifference(const Frame& a, const Frame& b, int x0 = 0, int y0 = 0, int x1 = 1024, int y1 = 768) {
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < 3; ++c) {
                const size_t i = size_t(3 * (y * 1024 + x) + c);
                sum += std::abs(int(a[i]) - int(b[i]));
            }
    return sum / (3.0 * (x1 - x0) * (y1 - y0) * 255.0);
}

const std::string pole = box({-0.3f, 3.5f, 3}, {0.3f, 6.5f, 3.6f}, "pole");
const std::string lowFinish = box({-4, -3, -4}, {-3, -2, -3}, "finish"); // out of sight

// A pixel shows the ghost when the three channels together change by more than this, and the
// ghost passing the player may show in at most this share of the view's pixels.
constexpr int ghostSeenChange = 24;
constexpr double ghostMostOfView = 0.05;

} // namespace

TEST(Render, FlashlightLightsItsConeAndTheCrateCastsAShadow) {
    RenderLevel scene(pole, lowFinish);
    const Frame frame = scene.render();
    dump(frame, "cone");
    // The light sits 0.8 to the player's right (world -x) and aims at the pole under the aiming
    // mark, so the pole's shadow falls to world +x on the wall, at x 1.7 .. 4.7, with the cone's
    // light on the wall beyond it.
    // One probe placed by hand, so that a camera that is consistently wrong shows too.
    const glm::ivec2 shadowPixel = handPixelOf({3.2f, 7, 15});
    EXPECT_LE(std::abs(shadowPixel.x - pixelOf({3.2f, 7, 15}).x), 1);
    EXPECT_LE(std::abs(shadowPixel.y - pixelOf({3.2f, 7, 15}).y), 1);
    const double shadow = brightness(frame, shadowPixel);
    const double lit = brightness(frame, pixelOf({6.5f, 7, 15}));
    const double outside = brightness(frame, pixelOf({-10.5f, 7, 15}));
    EXPECT_GT(lit, 0.2);
    EXPECT_LT(shadow, 0.5 * lit);
    EXPECT_LT(outside, 0.01);
    EXPECT_GT(brightness(frame, pixelOf({0.0f, 1.0f, 15})), 0.1); // the foot of the wall is lit too
}

TEST(Render, EndPicturesHideEverythingElse) {
    RenderLevel scene(pole, lowFinish);
    const auto picture = [](const char* path) {
        FIBITMAP* bitmap = FreeImage_Load(FIF_JPEG, path, 0);
        Frame pixels(1024 * 768 * 3);
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x) {
                RGBQUAD c;
                FreeImage_GetPixelColor(bitmap, unsigned(x), unsigned(y), &c);
                const size_t i = size_t(3 * (y * 1024 + x));
                pixels[i] = c.rgbRed;
                pixels[i + 1] = c.rgbGreen;
                pixels[i + 2] = c.rgbBlue;
            }
        FreeImage_Unload(bitmap);
        return pixels;
    };
    testWorld().pace.sprinting = switches.celShading = testWorld().rules.showDebugInfo = true;
    testWorld().level.player->position.x = 243.5f; // beyond the win line
    testWorld().game.phase = GamePhase::Won;
    const Frame won = scene.render();
    EXPECT_LT(meanDifference(won, picture("Brelt/TEX/pics/win.jpg")), 0.004);
    testWorld().game.phase = GamePhase::Lost;
    // The lose picture names what happened; each differs from the others.
    const struct {
        LossCause cause;
        const char *picture, *other;
    } losses[] = {{LossCause::Darkness, "Brelt/TEX/pics/lose.jpg", "Brelt/TEX/pics/lose-enemies.jpg"},
                  {LossCause::Enemies, "Brelt/TEX/pics/lose-enemies.jpg", "Brelt/TEX/pics/lose-fall.jpg"},
                  {LossCause::Fall, "Brelt/TEX/pics/lose-fall.jpg", "Brelt/TEX/pics/lose.jpg"}};
    for (const auto& loss : losses) {
        testWorld().game.lossCause = loss.cause;
        const Frame lost = scene.render();
        dump(lost, std::string("lost-") + std::to_string(int(loss.cause)));
        EXPECT_LT(meanDifference(lost, picture(loss.picture)), 0.004) << loss.picture;
        EXPECT_GT(meanDifference(lost, picture(loss.other)), 0.02) << loss.picture;
    }
    testWorld().game = PhaseRecord{};
    testWorld().level.player->position.x = 243.0f; // exactly on the line is not won
    decidePhase(testWorld());
    testWorld().rules.showDebugInfo = testWorld().pace.sprinting = switches.celShading = false;
    EXPECT_GT(meanDifference(scene.render(), picture("Brelt/TEX/pics/win.jpg")), 0.05);
}

// Up against a wall, the wall ahead is lit where the player aims: the lamp (beside and below the
// eye) turns to the surface under the aiming mark, so its spot is centred on the mark at arm's
// length and a few steps away. Aimed along the view, at 1.1 its spot fell off the lower right
// and the centre was black.
TEST(Render, TheLampsSpotLiesAroundTheAimingMarkCloseUp) {
    for (const float distance : {1.1f, 3.0f, 6.0f}) {
        RenderLevel scene(box({-12, 0, distance}, {12, 12, distance + 0.5f}, "near"), lowFinish);
        const Frame frame = scene.render();
        dump(frame, "spot-" + std::to_string(int(distance * 10)));
        // The aiming mark stands in the spot's core: about as bright as the brightest patch.
        double brightest = 0.0;
        for (int y = 40; y < 768 - 40; y += 32)
            for (int x = 40; x < 1024 - 40; x += 32) brightest = std::max(brightest, brightness(frame, {x, y}, 20));
        const double atMark = brightness(frame, {512, 384}, 20);
        EXPECT_GT(atMark, 0.3) << distance;
        EXPECT_GT(atMark, 0.8 * brightest) << distance;
    }
    // Far away the lamp shines along the view, as it always has.
    const glm::vec3 eye(0, 5, 0), view(0, 0, 1), lamp(-0.8f, 4.5f, 0);
    for (const float far : {-1.0f, flashlightAimFar, 40.0f})
        EXPECT_EQ(flashlightDirection(eye, view, lamp, far), view) << far;
    EXPECT_LT(glm::distance(flashlightDirection(eye, view, lamp, 2.0f), glm::normalize(glm::vec3(0, 5, 2) - lamp)), 1e-6f);
}

// A crate face at arm's length in the lamp's cone keeps its texture: not a white disc.
TEST(Render, TheLampKeepsTheTextureOfAFaceAtArmsLength) {
    RenderLevel scene(box({-3, 0, 1.6f}, {3, 10, 2.2f}, "near"), lowFinish);
    const Frame frame = scene.render();
    dump(frame, "arm");
    // Over the lit disc (the lamp sits beside and below the eye, so the disc is off the centre):
    // how many pixels are near white, and how much of the wood's colour is left (red over blue).
    double colour = 0;
    int white = 0, n = 0;
    for (size_t i = 0; i < frame.size(); i += 3) {
        if (frame[i] + frame[i + 1] + frame[i + 2] < 3 * 77) continue;
        ++n;
        colour += (frame[i] - frame[i + 2]) / 255.0;
        white += frame[i] > 235 && frame[i + 1] > 235 && frame[i + 2] > 235;
    }
    colour /= std::max(n, 1);
    EXPECT_GT(n, 1024 * 768 / 10); // a disc of light
    EXPECT_LT(white, n / 50);      // not washed out
    EXPECT_GT(colour, 0.25);       // the wood's colour
}

// The aiming mark: a light cross around the screen centre, open in the middle, over the dark scene;
// none on the end pictures.
TEST(Render, AimMarkAtTheCentreOnlyWhilePlaying) {
    RenderLevel scene(pole, lowFinish);
    scene.look(float(M_PI / 2)); // along +x, past the wall: nothing lit ahead
    auto grey = [](const Frame& f, int x, int y) {
        const size_t i = size_t(3 * (y * 1024 + x));
        return std::max({f[i], f[i + 1], f[i + 2]}) - std::min({f[i], f[i + 1], f[i + 2]}) < 8 && f[i] > 190;
    };
    // The horizontal arm lies on the border of rows 383 and 384, the vertical one on that of
    // columns 511 and 512: either side may take it.
    auto markAt = [&](const Frame& f, int x, int y, bool alongX) {
        return alongX ? grey(f, x, y) || grey(f, x, y - 1) : grey(f, x, y) || grey(f, x - 1, y);
    };
    const Frame playing = scene.render();
    dump(playing, "aim");
    for (const int d : {4, 6, 9}) {
        EXPECT_TRUE(markAt(playing, 512 + d, 384, true)) << d;
        EXPECT_TRUE(markAt(playing, 512 - d, 384, true)) << d;
        EXPECT_TRUE(markAt(playing, 512, 384 + d, false)) << d;
        EXPECT_TRUE(markAt(playing, 512, 384 - d, false)) << d;
    }
    EXPECT_FALSE(markAt(playing, 512, 384, true)); // open in the middle
    EXPECT_FALSE(markAt(playing, 512 + 14, 384, true));
    EXPECT_LT(brightness(playing, {512, 300}, 20), 0.02); // the dark it stands on

    testWorld().game.phase = GamePhase::Lost;
    const Frame lost = scene.render();
    testWorld().game.phase = GamePhase::Won;
    const Frame won = scene.render();
    for (const Frame* end : {&lost, &won})
        for (const int d : {4, 6, 9}) EXPECT_FALSE(markAt(*end, 512 + d, 384, true)) << d;
}

// Counts the lines the physics world hands over, and draws them as the game's drawer does.
struct CountingDrawer : GLDebugDrawer {
    size_t handed = 0;
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override {
        ++handed;
        GLDebugDrawer::drawLine(from, to, color);
    }
};

TEST(Render, DebugDisplayShowsTheInsetAndTheCollisionShapesWhereTheyAre) {
    RenderLevel scene(pole, lowFinish);
    CountingDrawer drawer;
    drawer.setDebugMode(btIDebugDraw::DBG_DrawWireframe);
    testWorld().physics.dynamicsWorld->setDebugDrawer(&drawer);
    const Frame plain = scene.render();
    EXPECT_EQ(drawer.handed, 0u); // no physics lines without the debug display
    testWorld().rules.showDebugInfo = true;
    const Frame debug = scene.render();
    testWorld().physics.dynamicsWorld->setDebugDrawer(nullptr);
    dump(debug, "debug");
    EXPECT_GT(drawer.handed, 36u); // at least the pole's and the wall's triangle edges

    // The inset is the whole scene image squeezed: the lit cone shows in it.
    EXPECT_GT(meanDifference(plain, debug, 0, 0, 256, 256), 0.01);
    EXPECT_GT(brightness(debug, {128, 128}, 60), 0.05);

    // Outside the inset only lines changed: a few percent of the pixels, not a filled picture.
    size_t changed = 0;
    auto differs = [&](int x, int y) {
        const size_t i = size_t(3 * (y * 1024 + x));
        return std::abs(plain[i] - debug[i]) + std::abs(plain[i + 1] - debug[i + 1]) +
                   std::abs(plain[i + 2] - debug[i + 2]) > 60;
    };
    for (int y = 256; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) changed += differs(x, y);
    EXPECT_GT(changed, 500u);
    EXPECT_LT(changed, 1024u * 512u / 10u);

    // The pole's near vertical edges (x = +-0.3 at z = 3) carry a line along their whole height,
    // placed by hand; a column beside the pole does not.
    auto rowsWithLine = [&](float x) {
        int rows = 0;
        const glm::ivec2 low = handPixelOf({x, 4.0f, 3}), high = handPixelOf({x, 6.0f, 3});
        for (int y = low.y; y <= high.y; ++y) {
            bool line = false;
            for (int dx = -2; dx <= 2; ++dx) line = line || differs(low.x + dx, y);
            rows += line;
        }
        return double(rows) / double(high.y - low.y + 1);
    };
    EXPECT_GT(rowsWithLine(0.3f), 0.9);
    EXPECT_GT(rowsWithLine(-0.3f), 0.9);
    EXPECT_LT(rowsWithLine(1.2f), 0.2);
}

TEST(Render, FinishIsSeeThroughOnlyWithTransparency) {
    RenderLevel scene(lowFinish, box({-2, 3, 8}, {2, 7, 8.3f}, "finish"));
    const glm::ivec2 centre = pixelOf({0, 5, 8});
    const glm::mat4 placed = testWorld().level.finishMesh->modelMatrix;
    testWorld().level.finishMesh->modelMatrix = glm::translate(placed, glm::vec3(0, -500, 0));
    const double wallOnly = brightness(scene.render(), centre);
    testWorld().level.finishMesh->modelMatrix = placed;
    const Frame blended = scene.render();
    switches.transparency = false;
    glDisable(GL_BLEND);
    const Frame opaque = scene.render();
    dump(blended, "blended");
    dump(opaque, "opaque");
    const double b = brightness(blended, centre), o = brightness(opaque, centre);
    EXPECT_GT(std::fabs(b - o), 0.02);
    EXPECT_LT(std::fabs(b - wallOnly), std::fabs(o - wallOnly));
}

// The cone mask leaves the picture as it was: turned this way and that, with a post at the lamp's
// side near the eye (seen from the eye, its black side hides wall that the lamp does reach), plain
// and cel-shaded. It marks less than the whole screen, and every pixel it leaves out is black.
// So do the lamp-only programs, which light these frames (no shot, no darkness near), against
// the full ones.
TEST(Render, TheConeMaskShadesOnlyWhatTheLampReachesAndKeepsThePicture) {
    RenderLevel scene(pole + box({-2.6f, 0, 2}, {-2.0f, 12, 2.6f}, "post"), lowFinish);
    ASSERT_NE(graphicsState().coneMaskShader, nullptr) << "this driver cannot write the stencil from a shader";
    struct Case {
        float turn;
        bool cel;
    };
    for (const Case c : {Case{0.0f, false}, Case{0.35f, false}, Case{-0.5f, false}, Case{0.35f, true}}) {
        scene.look(c.turn);
        switches.celShading = c.cel;
        const Frame masked = scene.render();
        std::vector<unsigned char> marks(1024 * 768);
        if (!c.cel) glReadPixels(0, 0, 1024, 768, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, marks.data());
        EXPECT_EQ(graphicsState().frameMeshShader, graphicsState().meshShader);
        useLampOnlyPrograms(false);
        EXPECT_TRUE(scene.render() == masked) << "the full programs draw the same picture";
        EXPECT_EQ(graphicsState().frameMeshShader, graphicsState().fullMeshShader);
        useConeMask(false);
        const Frame full = scene.render();
        useLampOnlyPrograms(true);
        useConeMask(true);
        scene.look(-c.turn);
        const std::string name = "mask-" + std::to_string(c.turn) + (c.cel ? "-cel" : "");
        dump(masked, name);
        dump(full, name + "-unmasked");
        int largest = 0;
        for (size_t i = 0; i < full.size(); ++i) largest = std::max(largest, std::abs(int(masked[i]) - int(full[i])));
        EXPECT_EQ(largest, 0) << name;
        if (c.cel) continue;
        size_t marked = 0, lightOutside = 0;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x) {
                const size_t i = size_t(y * 1024 + x);
                if (marks[i] >= litStencilMark) ++marked; // the lit pass counts a drawn pixel up

                else if (std::abs(x - 512) > 12 || std::abs(y - 384) > 12) // the aiming mark
                    lightOutside += masked[3 * i] + masked[3 * i + 1] + masked[3 * i + 2] > 0;
            }
        EXPECT_GT(marked, 1024u * 768u / 5) << name;
        EXPECT_LT(marked, 1024u * 768u * 4 / 5) << name;
        EXPECT_EQ(lightOutside, 0u) << name;
    }
    switches.celShading = false;
}

TEST(Render, CelShadingFlattensColours) {
    RenderLevel scene(pole, lowFinish);
    auto colours = [](const Frame& f) {
        std::set<unsigned> distinct;
        for (size_t i = 0; i < f.size(); i += 3) distinct.insert(unsigned(f[i]) << 16 | unsigned(f[i + 1]) << 8 | f[i + 2]);
        return distinct.size();
    };
    const size_t plain = colours(scene.render());
    switches.celShading = true;
    const Frame celFrame = scene.render();
    dump(celFrame, "cel");
    const size_t cel = colours(celFrame);
    EXPECT_GT(plain, 2000u);
    EXPECT_LT(cel * 5, plain);
    // The brick keeps its hue: of the pixels that are clearly red in the plain frame, hardly any
    // turn green or yellow (green at least red) in the cel frame; the outlines' black is no hue.
    switches.celShading = false;
    const Frame plainFrame = scene.render();
    size_t red = 0, shifted = 0;
    for (size_t i = 0; i < plainFrame.size(); i += 3) {
        if (!(plainFrame[i] > 24 && plainFrame[i] > 1.2 * plainFrame[i + 1])) continue;
        if (celFrame[i] + celFrame[i + 1] + celFrame[i + 2] < 12) continue;
        ++red;
        shifted += celFrame[i + 1] >= celFrame[i];
    }
    EXPECT_GT(red, 20000u);
    EXPECT_LT(double(shifted), 0.02 * double(red)) << shifted << " of " << red;
    // Sprinting, with the view turning: the blurred image goes through the cel shading too.
    switches.celShading = testWorld().pace.sprinting = true;
    scene.render(); // a still frame first: the turn is the only motion
    scene.look(mouseTurn(12.0, 0.0, SettingsRecord{}).x);
    const Frame sprintingCel = scene.render();
    dump(sprintingCel, "cel-sprinting");
    switches.celShading = testWorld().pace.sprinting = false;
    EXPECT_LT(colours(sprintingCel) * 5, plain);
}

// The blur smears only a view that moved: one that stood still is drawn exactly as a standing
// player's; one that moved is drawn smaller and smeared, near the frame drawn standing.
TEST(Render, MotionBlurOnlyWhenTheViewMoves) {
    RenderLevel scene(pole, lowFinish);
    const Frame plain = scene.render();
    testWorld().pace.sprinting = true;
    const Frame still = scene.render(); // the view as the plain frame left it
    EXPECT_TRUE(plain == still) << "a sprinting view that stood still is drawn as a standing one: "
                                << meanDifference(plain, still);
    scene.look(mouseTurn(12.0, 0.0, SettingsRecord{}).x); // a turn of 0.06 rad
    const Frame blurred = scene.render();
    testWorld().pace.sprinting = false;
    const Frame turnedPlain = scene.render(); // the same view, standing: nothing to smear
    testWorld().pace.sprinting = true;
    EXPECT_GT(meanDifference(turnedPlain, blurred), 0.004);
    EXPECT_EQ(graphicsState().previousViewProjectionMatrix, graphicsState().viewProjectionMatrix);
    // A step sideways smears by each pixel's depth. Read as the far plane everywhere, the depth
    // would give almost no smear; read as the near plane (a comparison's 0), the longest smear
    // everywhere (measured 0.026 against 0.016 for the true depths, the lamp aimed at the pole).
    scene.render();
    testWorld().level.player->position.x += 0.4f;
    scene.look(mouseTurn(12.0, 0.0, SettingsRecord{}).x);
    const Frame steppedBlurred = scene.render();
    testWorld().pace.sprinting = false;
    const Frame steppedPlain = scene.render();
    testWorld().pace.sprinting = true;
    const double stepSmear = meanDifference(steppedPlain, steppedBlurred);
    EXPECT_GT(stepSmear, 0.004);
    EXPECT_LT(stepSmear, 0.021);
    // The smear follows the frame's time: the same turn in a frame twice as long smears further.
    const auto smearOfTurn = [&](double frameSeconds) {
        testWorld().pace.sprinting = true;
        scene.render(frameSeconds);
        scene.look(mouseTurn(6.0, 0.0, SettingsRecord{}).x);
        const Frame blurred = scene.render(frameSeconds);
        testWorld().pace.sprinting = false;
        return meanDifference(scene.render(), blurred);
    };
    const double at60 = smearOfTurn(1.0 / 60.0), at30 = smearOfTurn(1.0 / 30.0);
    EXPECT_GT(at30, at60 * 1.3) << at60 << " at 60 frames a second";
}

// Sprinting into a wall moves the view nowhere, so the blur smears nothing: the player held by the
// wall sees it as a player standing there does, whatever the frame rate, also when the sprint
// starts again after a look around without it (the blur measures from the frame before, not from
// the last frame that was blurred).
TEST(Render, APlayerSprintingIntoAWallSeesItUnblurred) {
    RenderLevel scene(box({20, 0, -5}, {21, 1, -4}, "aside"), lowFinish);
    FrameActions forward;
    forward.moveForward = 1.0f;
    const auto frame = [&](double seconds, bool sprint) {
        testWorld().deltaTime = seconds;
        updateScene(testWorld(), testSession());
        turnView(testWorld(), {0.0f, 0.0f});
        applyMovement(testWorld(), forward);
        applySprint(testWorld(), sprint);
        return scene.render();
    };
    for (double frameSeconds : {1.0 / 60.0, 1.0 / 20.0}) {
        for (int i = 0; i < 90; ++i) frame(frameSeconds, true); // into the wall 15 ahead, and on pressing
        ASSERT_GT(testWorld().level.player->position.z, 10.0f + 12.0f) << "the player reached the wall";
        // A look along the wall without sprinting, then the sprint again.
        for (float turn : {0.2f, 0.2f, 0.1f}) {
            scene.look(turn);
            frame(frameSeconds, false);
        }
        const Frame held = frame(frameSeconds, true);
        applySprint(testWorld(), false);
        const Frame standing = scene.render();
        dump(held, "held-by-wall");
        dump(standing, "standing-at-wall");
        // A smear shows at the edges (the floor's, the lamp's spot): colours more than a few levels
        // apart (measured: 0 to 3 for a still view, over 300 for one smeared from the last sprint).
        int apart = 0;
        for (size_t i = 0; i < held.size(); ++i) apart += std::abs(int(held[i]) - int(standing[i])) > 12;
        EXPECT_LT(apart, 50) << "at " << 1.0 / frameSeconds << " frames a second";
        scene.look(-0.5f);
    }
}

// Every shot answered on the screen: a hit turns the aiming mark into a white X at once; the enemy shot
// falls over and fades, drawn still in the first frame, tipped and half see-through midway, gone
// after half a second; a shot that strikes the wall leaves a spark there for a moment.
TEST(Render, AShotIsAnsweredOnTheScreen) {
    // An enemy 8 ahead (its head at the eye's height, under the aiming mark); the wall 15 ahead.
    RenderLevel scene(box({20, 0, -5}, {21, 1, -4}, "aside"), lowFinish, "", "enemycount\n1\nenemypos\n10\n6\n18\n");
    // The hit mark is an X: white lines across the corners round the centre, where the plain
    // cross has none.
    const auto xAtMark = [](const Frame& f) {
        int white = 0;
        for (int y = 384 - 12; y <= 384 + 12; ++y)
            for (int x = 512 - 12; x <= 512 + 12; ++x) {
                const size_t i = size_t(3 * (y * 1024 + x));
                const bool corner = std::abs(x - 512) >= 4 && std::abs(y - 384) >= 4;
                white += corner && f[i] > 235 && f[i + 1] > 235 && f[i + 2] > 235;
            }
        return white;
    };
    const auto changed = [](const Frame& a, const Frame& b) { return meanDifference(a, b, 412, 234, 612, 534); };
    testWorld().deltaTime = 1.0 / 60.0;
    updateScene(testWorld(), testSession()); // the enemy's figure where its body stands
    const Frame before = scene.render();
    EXPECT_LT(xAtMark(before), 2);
    fireShot(testWorld());
    ASSERT_TRUE(testWorld().level.enemies.empty());
    ASSERT_EQ(testWorld().level.fallingEnemies.size(), 1u);
    settleFeedback(testWorld(), muzzleFlashSeconds); // the muzzle's flash lights the whole view for a moment
    const Frame hit = scene.render();
    EXPECT_GT(xAtMark(hit), 12) << "the hit on the aiming mark";
    settleFeedback(testWorld(), hitMarkSeconds);
    const Frame falling = scene.render();
    EXPECT_LT(xAtMark(falling), 2) << "the hit mark is a moment's";
    settleFeedback(testWorld(), fallSeconds);
    EXPECT_TRUE(testWorld().level.fallingEnemies.empty()) << "gone once faded";
    const Frame gone = scene.render();
    dump(hit, "shot-hit");
    dump(falling, "shot-falling");
    dump(gone, "shot-gone");
    const double fallen = changed(hit, gone);
    EXPECT_GT(fallen, 0.01) << "the enemy stood in the view";
    EXPECT_GT(changed(hit, falling), fallen * 0.2) << "midway it has fallen and faded some";
    EXPECT_GT(changed(falling, gone), fallen * 0.2) << "midway it is still there";

    fireShot(testWorld()); // at the wall now
    EXPECT_GT(testWorld().feedback.sparkSeconds, 0.0f);
    EXPECT_NEAR(testWorld().feedback.sparkAt.z, 10.0f + 15.0f, 0.01f) << "where the shot struck the wall";
    const Frame spark = scene.render();
    settleFeedback(testWorld(), sparkSeconds);
    const Frame after = scene.render();
    dump(spark, "shot-spark");
    int bright = 0;
    for (int y = 354; y < 414; ++y)
        for (int x = 482; x < 542; ++x) {
            const size_t i = size_t(3 * (y * 1024 + x));
            bright += spark[i] > 200 && spark[i + 1] > 170 && int(spark[i]) - int(after[i]) > 40;
        }
    EXPECT_GT(bright, 15) << "a spark at the wall";
}

// A creature can be read in the dark: one standing 30 units away, outside the lamp's cone (32
// degrees off the view, where the cone ends at 28), shows by its glowing eyes, and the same view
// without it differs clearly where it stood.
TEST(Render, ACreatureInTheDarkShowsByItsEyes) {
    const float off = glm::radians(32.0f), away = 30.0f;
    const glm::vec3 at(10.0f + away * std::sin(off), 6.0f, 10.0f - away * std::cos(off));
    // The floor goes on behind the player, where the creature stands facing the player (+z).
    RenderLevel scene(box({-30, -1, -40}, {30, 0, -7}, "floor behind"), lowFinish, "",
                      "enemycount\n1\nenemypos\n" + std::to_string(at.x) + "\n" + std::to_string(at.y) + "\n" +
                          std::to_string(at.z) + "\n");
    scene.look(float(M_PI)); // along -z
    testWorld().deltaTime = 1.0 / 60.0;
    updateScene(testWorld(), testSession());
    ASSERT_EQ(testWorld().level.enemies.size(), 1u);
    const glm::vec3 eyes = testWorld().level.enemies[0]->centre() + glm::vec3(0.0f, 1.5f, 0.0f);
    EXPECT_LT(glm::dot(glm::normalize(eyes - testWorld().lamp.position), testWorld().lamp.direction), flashlightOuterCosine)
        << "outside the lamp's cone";
    const Frame with = scene.render();
    scene::Enemy* creature = testWorld().level.enemies[0];
    creature->detach(testWorld().physics.dynamicsWorld);
    delete creature;
    testWorld().level.enemies.clear();
    const Frame without = scene.render();
    dump(with, "dark-creature");
    dump(without, "dark-no-creature");
    const glm::ivec2 p = pixelOf(eyes - O);
    ASSERT_TRUE(p.x > 20 && p.x < 1004 && p.y > 20 && p.y < 748) << "in the view: " << p.x << ", " << p.y;
    int lit = 0;
    for (int y = p.y - 20; y <= p.y + 20; ++y)
        for (int x = p.x - 20; x <= p.x + 20; ++x) {
            const size_t i = size_t(3 * (y * 1024 + x));
            lit += (int(with[i]) + with[i + 1] + with[i + 2]) - (int(without[i]) + without[i + 1] + without[i + 2]) > 150;
        }
    EXPECT_GE(lit, 10) << "pixels of its eyes standing out of the dark";
}

// The ghost of the best run passing the player, ahead or beside, at every distance from 40 units
// to none (the view turned away from the back wall, into the open dark): it shows far off, fades as
// it nears, and never shows in more than ghostMostOfView of the view.
TEST(Render, TheGhostPassingThePlayerNeverFillsTheView) {
    RenderLevel scene(lowFinish, lowFinish);
    scene.look(float(M_PI)); // along -z
    testSession().settings.ghost = true;
    const Frame without = scene.render();
    const glm::vec3 eye = testWorld().level.player->position;
    double most = 0.0, farthestShare = 0.0;
    float mostAt = 0.0f;
    const float farthest = 40.0f;
    for (const float beside : {0.0f, 1.5f})
        for (float away = farthest; away >= 0.0f; away -= 0.5f) {
            const GhostStand ghost{true, glm::vec3(eye.x + beside, eye.y, eye.z - away), 0.0f}; // facing the player
            const Frame with = scene.render(1.0 / 60.0, ghost);
            std::size_t shown = 0;
            for (std::size_t i = 0; i < with.size(); i += 3) {
                const int change = std::abs(int(with[i]) - without[i]) + std::abs(int(with[i + 1]) - without[i + 1]) +
                                   std::abs(int(with[i + 2]) - without[i + 2]);
                shown += change > ghostSeenChange;
            }
            const double share = double(shown) / double(1024 * 768);
            if (away == farthest && beside == 0.0f) farthestShare = share;
            if (share > most) {
                most = share;
                mostAt = away;
            }
            if (beside == 0.0f && away == 20.0f) dump(with, "ghost-at-20");
        }
    std::printf("the ghost at most %.4f of the view, %.1f units away; %.4f at %.0f units\n", most, mostAt,
                farthestShare, farthest);
    EXPECT_GT(farthestShare, 0.002) << "the ghost shows far off";
    EXPECT_LE(most, ghostMostOfView) << mostAt << " units away";
}

// Brightness lifts the darks of the finished picture by its curve (blacks and whites stay), and
// leaves the scene as drawn: the scene image the passes read is the same at any brightness.
TEST(Render, BrightnessLiftsTheDarksOfTheFinishedPicture) {
    RenderLevel scene(pole, lowFinish);
    switches.celShading = true; // the scene drawn into an image of its own, then passed on
    const auto sceneImageNow = [] {
        std::vector<unsigned char> image(1024 * 768 * 4);
        glBindTexture(GL_TEXTURE_2D, sceneImage());
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
        return image;
    };
    testSession().settings.brightness = 1.0f;
    const Frame plain = scene.render();
    const std::vector<unsigned char> plainScene = sceneImageNow();
    testSession().settings.brightness = 1.6f;
    const Frame bright = scene.render();
    const std::vector<unsigned char> brightScene = sceneImageNow();
    testSession().settings.brightness = 1.0f;
    switches.celShading = false;
    dump(bright, "brightness-1.6");
    EXPECT_EQ(plainScene, brightScene) << "the scene image changed";
    int dark = 0, onTheCurve = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        if (plain[i] < 8 || plain[i] > 80) continue;
        ++dark;
        const double expected = 255.0 * std::pow(plain[i] / 255.0, 1.0 / 1.6);
        onTheCurve += std::fabs(bright[i] - expected) <= 3.0;
    }
    ASSERT_GT(dark, 10000) << "a picture with darks to lift";
    EXPECT_GT(onTheCurve, dark * 95 / 100);
    EXPECT_GT(meanDifference(plain, bright), 0.02);
}

namespace {
// The point of the level a pixel of the frame shows, from the depth its target holds there.
glm::vec3 pointShownAt(GLuint target, glm::ivec2 pixel, glm::ivec2 size) {
    float depth = 1.0f;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
    glReadPixels(pixel.x, pixel.y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return glm::unProject(glm::vec3(glm::vec2(pixel) + 0.5f, depth), cameraView(*testWorld().level.player),
                          graphicsState().projectionMatrix, glm::vec4(0, 0, size.x, size.y));
}
} // namespace

// The picture at any window's shape: the view keeps its height and widens, so that the middle of a
// wider picture is the 4:3 one and two creatures beside the 4:3 view (their eyes glowing in the
// dark) show only on the wider ones; and at every shape and render scale the pixel under the
// aiming mark shows what a shot strikes (on the pole, and just beside it on the wall behind).
TEST(Render, TheViewWidensWithTheScreenAndTheShotStrikesWhatTheMiddleShows) {
    // 13 ahead, 12 to each side: beyond a 4:3 view's half width there (10.0), within 16:9's (13.3).
    RenderLevel scene(pole, lowFinish, "",
                      "enemycount\n2\nenemypos\n22\n6\n23\n-2\n6\n23\n");
    testWorld().deltaTime = 1.0 / 60.0;
    updateScene(testWorld(), testSession()); // the figures where their bodies stand
    const Frame narrow = scene.render();
    const struct Shape {
        int width, height;
        float scale;
        bool beside; // the creatures in sight
    } shapes[] = {{1024, 768, 1.0f, false}, {1365, 768, 1.0f, true}, {1792, 768, 1.0f, true}, {1920, 1080, 0.6f, true},
                  {1024, 768, 0.5f, false}};
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(std::to_string(shape.width) + " x " + std::to_string(shape.height) + " at " + std::to_string(shape.scale));
        testing_support::StandInWindow window(shape.width, shape.height, shape.scale);
        renderFrame(testWorld(), testSession().settings, switches);
        const std::vector<unsigned char> wide = window.pixels();
        const glm::ivec2 drawn = graphicsState().sceneSize;
        EXPECT_EQ(drawn, glm::ivec2(glm::round(glm::vec2(shape.width, shape.height) * shape.scale)));
        if (shape.height == 768 && shape.scale == 1.0f) {
            // The middle 1024 columns against the 4:3 frame, row by row.
            const int margin = (shape.width - 1024) / 2;
            double sum = 0;
            for (int y = 0; y < 768; ++y)
                for (int x = 0; x < 1024 * 3; ++x)
                    sum += std::abs(int(wide[size_t(y * shape.width * 3 + margin * 3 + x)]) - int(narrow[size_t(y * 1024 * 3 + x)]));
            EXPECT_LT(sum / (768.0 * 1024 * 3 * 255), 0.004) << "the middle is the 4:3 view";
        }
        // The eyes' red glow beyond the 4:3 part (its width at this height) on each side.
        const int fourThirds = shape.height * 4 / 3, side = (shape.width - fourThirds) / 2;
        int glowing[2] = {0, 0};
        for (int y = 0; y < shape.height; ++y)
            for (int x = 0; x < shape.width; ++x) {
                if (x >= side && x < shape.width - side) continue;
                const size_t i = size_t(3 * (y * shape.width + x));
                glowing[x < side] += wide[i] > 120 && wide[i] > 2 * wide[i + 2];
            }
        EXPECT_EQ(glowing[0] > 3 && glowing[1] > 3, shape.beside) << glowing[0] << " and " << glowing[1] << " glowing pixels";
        for (const float aside : {0.0f, 0.15f}) {
            scene.look(aside);
            renderFrame(testWorld(), testSession().settings, switches);
            const glm::vec3 shown = pointShownAt(frameTarget(), drawn / 2, drawn);
            fireShot(testWorld());
            ASSERT_GT(testWorld().feedback.sparkSeconds, 0.0f) << "the shot struck the level";
            EXPECT_LT(glm::distance(shown, testWorld().feedback.sparkAt), 0.05f)
                << "shown " << shown.z << ", struck " << testWorld().feedback.sparkAt.z;
            EXPECT_NEAR(testWorld().feedback.sparkAt.z - O.z, aside == 0.0f ? 3.0f : 15.0f, 0.01f) << "the pole, or the wall";
            settleFeedback(testWorld(), shotCooldown);
            scene.look(-aside);
        }
    }
}

// A scene drawn at a render scale is spread over the whole picture, filtered: the same view, a
// little softer; the aiming mark stays drawn at the picture's own size.
TEST(Render, ASceneAtARenderScaleIsSpreadOverThePicture) {
    RenderLevel scene(pole, lowFinish);
    testing_support::StandInWindow window(1920, 1080);
    renderFrame(testWorld(), testSession().settings, switches);
    const std::vector<unsigned char> full = window.pixels();
    window.fit(0.6f);
    renderFrame(testWorld(), testSession().settings, switches);
    const std::vector<unsigned char> scaled = window.pixels();
    EXPECT_EQ(graphicsState().sceneSize, glm::ivec2(1152, 648));
    double sum = 0, litFull = 0, litScaled = 0;
    for (size_t i = 0; i < full.size(); ++i) {
        sum += std::abs(int(full[i]) - int(scaled[i]));
        litFull += full[i];
        litScaled += scaled[i];
    }
    const double mean = sum / (double(full.size()) * 255);
    EXPECT_GT(mean, 0.0) << "drawn smaller";
    EXPECT_LT(mean, 0.02) << "but the same view over the whole picture";
    EXPECT_NEAR(litScaled / litFull, 1.0, 0.03) << "as light";
    // The mark's arms: the same pixels at either scale.
    int markSame = 0, markPixels = 0;
    for (int y = 540 - 12; y <= 540 + 12; ++y)
        for (int x = 960 - 12; x <= 960 + 12; ++x) {
            const size_t i = size_t(3 * (y * 1920 + x));
            if (full[i] < 200 || full[i + 1] < 200 || full[i + 2] < 200) continue; // the mark's grey, not the lit pole

            ++markPixels;
            markSame += std::abs(int(full[i]) - int(scaled[i])) < 8;
        }
    EXPECT_GT(markPixels, 20);
    EXPECT_EQ(markSame, markPixels) << "the mark drawn sharp";
}

// What the game's own render scale is chosen by: the GPU's time for each frame, read from timer
// queries a few frames later, near what the frame takes when waited for (none before the first
// is read).
TEST(Render, AFramesCostIsTimedOnTheGpu) {
    RenderLevel scene(pole, lowFinish);
    double waited = 1e9, longest = 0.0;
    for (int frame = 0; frame < 8; ++frame) {
        glFinish();
        const auto start = std::chrono::steady_clock::now();
        startFrameTiming();
        renderFrame(testWorld(), testSession().settings, switches);
        endFrameTiming();
        glFinish();
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        waited = std::min(waited, took);
        longest = std::max(longest, took);
    }
    startFrameTiming(); // reads what the frames before left
    endFrameTiming();
    const double timed = frameGpuSeconds();
    EXPECT_GT(timed, 0.0);
    EXPECT_LT(timed, 2.0 * longest + 0.005) << "waited " << waited << " to " << longest;
    EXPECT_GT(timed, 0.1 * waited) << "waited " << waited << " to " << longest;
}

// The render scale the game chooses itself, fed frames of known cost 100 a second on a display of
// 60: it steps down a step a second while they do not fit, back up while a step larger would fit
// with room to spare, never above 1, never below the lowest, and stands where the frames fit.
TEST(Render, TheAutomaticRenderScaleStepsAtMostOnceASecond) {
    const double budget = 1.0 / 60.0;
    AutoRenderScale chooser;
    int frame = 0;
    // Frames of a cost that grows with the pixels drawn, `full` at scale 1, for that many seconds
    // and the frame that ends the last of them (hundredths of seconds counted whole, so that each
    // second ends on its frame).
    const auto play = [&](int seconds, double full) {
        for (const int end = frame + 100 * seconds; frame <= end; ++frame)
            chooser.noteFrame(full * double(chooser.share() * chooser.share()), frame / 100.0, budget);
        --frame;
    };
    play(3, 0.012);
    EXPECT_FLOAT_EQ(chooser.share(), 1.0f) << "frames that fit keep the whole size";
    play(1, 0.05);
    EXPECT_NEAR(chooser.share(), 0.9f, 1e-6f) << "one step for a second too slow";
    for (const int end = frame + 50; frame < end; ++frame) chooser.noteFrame(0.05, frame / 100.0, budget);
    EXPECT_NEAR(chooser.share(), 0.9f, 1e-6f) << "not again within the second";
    play(10, 0.05);
    EXPECT_NEAR(chooser.share(), 0.5f, 1e-6f) << "down to the lowest and no further";
    // 0.05 at 1 is 0.0125 at 0.5, which fits; but a step up would take 0.018, beyond the room kept.
    play(3, 0.05);
    EXPECT_NEAR(chooser.share(), 0.5f, 1e-6f);
    play(1, 0.02);
    EXPECT_NEAR(chooser.share(), 0.6f, 1e-6f) << "quicker frames: a step up";
    play(10, 0.02);
    // 0.02 at 1 costs 0.0128 at 0.8; at 0.9 it would cost 0.0162, more than the room kept.
    EXPECT_NEAR(chooser.share(), 0.8f, 1e-6f) << "up to the largest that fits with room";
    play(10, 0.005);
    EXPECT_FLOAT_EQ(chooser.share(), 1.0f) << "never above the whole size";
    // Seconds without a frame measured do not move it.
    for (const int end = frame + 300; frame < end; ++frame) chooser.noteFrame(-1.0, frame / 100.0, budget);
    EXPECT_FLOAT_EQ(chooser.share(), 1.0f);
}

// The gun is in the hand only while the game is played: a paused game (the pause menu, the
// title) shows the scene without it.
TEST(Render, TheGunShowsOnlyInPlay) {
    RenderLevel scene(lowFinish, lowFinish);
    const Frame noGun = scene.render();
    scene.holdGun();
    const Frame playing = scene.render();
    testWorld().game.phase = GamePhase::Paused;
    const Frame paused = scene.render();
    testWorld().game.phase = GamePhase::Playing;
    EXPECT_GT(meanDifference(noGun, playing, 640, 0, 960, 300), 0.01) << "no gun in play";
    EXPECT_EQ(meanDifference(noGun, paused, 640, 0, 960, 300), 0.0) << "the gun over a pause";
}

// The gun in the player's hand: drawn in the view's lower right over the scene, also when the
// player stands up against a crate it would poke into; it sways as the player walks and kicks back
// on a shot. The shot's muzzle flash lights the back wall where the lamp's cone does not reach.
TEST(Render, TheGunInHandAndTheMuzzleFlash) {
    const auto lowerRight = [](const Frame& a, const Frame& b) { return meanDifference(a, b, 640, 0, 960, 300); };
    const auto upperLeft = [](const Frame& a, const Frame& b) { return meanDifference(a, b, 0, 400, 400, 768); };
    {
        RenderLevel scene(pole, lowFinish);
        const Frame without = scene.render();
        scene.holdGun();
        const Frame held = scene.render();
        dump(held, "gun");
        EXPECT_GT(lowerRight(without, held), 0.03) << "the gun in the lower right";
        EXPECT_LT(upperLeft(without, held), 1e-6) << "and nowhere else";
        // The gun sways with the distance walked: a frame a quarter stride aside and back walks
        // half a stride on the spot, the swing to one side; two strides on (a swing to each side
        // and back), it hangs as it did.
        const auto walkOnTheSpot = [&] {
            testWorld().level.player->position.x += gunStride / 4;
            scene.render();
            testWorld().level.player->position.x -= gunStride / 4;
            return scene.render();
        };
        const Frame swayed = walkOnTheSpot();
        EXPECT_GT(lowerRight(held, swayed), 0.002) << "the gun sways with the steps";
        for (int half = 1; half < 3; ++half) walkOnTheSpot();
        EXPECT_LT(lowerRight(held, walkOnTheSpot()), 0.002) << "two strides on, it hangs as before";
        testWorld().feedback.gunKickSeconds = gunKickSeconds;
        const Frame kicked = scene.render();
        testWorld().feedback.gunKickSeconds = 0.0f;
        EXPECT_GT(lowerRight(held, kicked), 0.002) << "a shot kicks it back";

        // The back wall right of the view's middle: outside the cone (the lamp, aimed at the pole
        // close by, shines to the left of the view), within the flash's reach.
        const auto wallEnds = [](const Frame& f) { return brightness(f, {850, 450}, 20); };
        EXPECT_LT(wallEnds(held), 0.01) << "dark outside the cone";
        testWorld().feedback.muzzleFlashSeconds = muzzleFlashSeconds;
        const Frame flash = scene.render();
        dump(flash, "gun-flash");
        settleFeedback(testWorld(), muzzleFlashSeconds);
        const Frame after = scene.render();
        EXPECT_GT(wallEnds(flash), 0.04) << "the flash lights the wall outside the cone";
        EXPECT_LT(wallEnds(after), 0.01) << "for a moment";
    }
    // Right up against a crate: the gun would stand in it, and is drawn all the same.
    RenderLevel close(box({-3, 0, 0.6f}, {3, 12, 2}, "crate"), lowFinish);
    const Frame without = close.render();
    close.holdGun();
    const Frame held = close.render();
    dump(held, "gun-at-a-crate");
    EXPECT_GT(lowerRight(without, held), 0.03) << "the gun in front of the crate it stands in";
}

// Each object's normals reach the shader through the inverse transpose of its model matrix: after
// a frame, the last object drawn (the finish) left its own in "normalMatrix".
// Renders the level with the finish scaled and shifted and returns the normal matrix the frame's
// mesh program holds afterwards (the finish is drawn last), with the program's name and the location.
struct SentNormal {
    GLuint program = 0;
    GLint location = -1;
    float matrix[16] = {};
};
SentNormal renderAndReadNormalMatrix(RenderLevel& scene) {
    testWorld().level.finishMesh->modelMatrix = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0, -50, 0)), glm::vec3(2, 1, 4));
    scene.render();
    SentNormal sent;
    sent.program = graphicsState().frameMeshShader->program;
    sent.location = glGetUniformLocation(sent.program, "normalMatrix");
    glGetUniformfv(sent.program, sent.location, sent.matrix);
    return sent;
}

// Scaling by (2, 1, 4) after a shift of -50 in y: diagonal (1/2, 1, 1/4), and the shift moves to
// the bottom row, (0, 50 * 1, 0), where it cannot touch a direction.
const float expectedNormal[16] = {0.5f, 0, 0, 0, 0, 1, 0, 50, 0, 0, 0.25f, 0, 0, 0, 0, 1};

TEST(Render, SendsEachObjectsNormalMatrix) {
    RenderLevel scene(pole, lowFinish);
    const SentNormal sent = renderAndReadNormalMatrix(scene);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(sent.matrix[i], expectedNormal[i], 1e-5) << i;
}

// The game started a second time in one process, where GL hands the new mesh program the name the
// first one had (as drivers that reuse names do; here a fresh context), with its matrices declared
// in the reverse order so at other locations: the renderer sends to the new locations.
TEST(Render, ANewMeshProgramUnderAReleasedProgramsNameGetsItsOwnUniforms) {
    SentNormal first;
    {
        testing_support::FreshContext context;
        RenderLevel scene(pole, lowFinish);
        first = renderAndReadNormalMatrix(scene);
    }
    std::ifstream file(std::string(BRELT_SOURCE_DIR) + "/Brelt/Shader/meshShader.vert");
    std::string source((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string matrices = "uniform mat4 MVP;\nuniform mat4 modelMatrix;\nuniform mat4 normalMatrix;\n"
                                 "uniform mat4 depthBiasMVP;\n";
    ASSERT_NE(source.find(matrices), std::string::npos);
    source.replace(source.find(matrices), matrices.size(),
                   "uniform mat4 depthBiasMVP;\nuniform mat4 normalMatrix;\nuniform mat4 modelMatrix;\n"
                   "uniform mat4 MVP;\n");
    testing_support::FreshContext context;
    RenderLevel scene(pole, lowFinish, source);
    const SentNormal second = renderAndReadNormalMatrix(scene);
    ASSERT_EQ(second.program, first.program) << "the name was not handed out again; the case is not shown";
    ASSERT_NE(second.location, first.location);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(second.matrix[i], expectedNormal[i], 1e-5) << i;
}

// The wire frame shows the scene as lines: the picture is neither black nor the filled one, most
// of the lit wall is now dark between the lines, and what is drawn after the scene stays filled.
TEST(Render, WireFrameDrawsTheSceneAsLines) {
    RenderLevel scene(pole, lowFinish);
    const Frame filled = scene.render();
    switches.wireFrame = true;
    const Frame lines = scene.render();
    dump(lines, "wireframe");
    const glm::ivec2 wall = handPixelOf({6.5f, 7, 15}); // lit beside the pole's shadow
    EXPECT_GT(brightness(filled, wall, 20), 0.2);
    EXPECT_LT(brightness(lines, wall, 20), 0.5 * brightness(filled, wall, 20));
    size_t lit = 0;
    for (size_t i = 0; i < lines.size(); i += 3) lit += lines[i] + lines[i + 1] + lines[i + 2] > 60;
    EXPECT_GT(lit, 500u); // the lines themselves
    GLint mode[2];
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_FILL);
}

// The player's settings: `field_of_view` takes in more of the maze (the pole ahead, which fills
// most of the view's height at 60 degrees, ends well inside it at 90), and `motion_blur = false`
// leaves a sprinting turn as sharp as a walking one.
TEST(Render, TheFieldOfViewAndTheBlurAreThePlayersToSet) {
    RenderLevel scene(pole, lowFinish);
    const Frame at60 = scene.render();
    testSession().settings.fieldOfView = 90.0f;
    const Frame at90 = scene.render();
    dump(at60, "view-60");
    dump(at90, "view-90");
    // The screen's middle column: the pole's ends (1.5 above and below the eye, 3 ahead) lie 331
    // pixels from the middle at 60 degrees and 192 at 90; 260 away it is the lit pole at 60 and the
    // dark beyond it at 90.
    for (const int side : {-1, 1}) {
        const glm::ivec2 inside(512, 384 + side * 120), between(512, 384 + side * 260);
        EXPECT_GT(brightness(at60, between), 0.3) << "the pole at 60 degrees";
        EXPECT_GT(brightness(at90, inside), 0.3) << "the pole at 90 degrees";
        EXPECT_LT(brightness(at90, between), 0.15) << "beyond the pole at 90 degrees";
    }
    testSession().settings.fieldOfView = 60.0f;

    testSession().settings.motionBlur = false;
    testWorld().pace.sprinting = true;
    scene.render();
    scene.look(mouseTurn(12.0, 0.0, SettingsRecord{}).x);
    const Frame turned = scene.render();
    testWorld().pace.sprinting = false;
    EXPECT_LT(meanDifference(turned, scene.render()), 0.0005) << "no blur";
    testSession().settings = SettingsRecord{};
}
