// Public face of rendering: the renderer's records (programs, targets, textures, the flashlight)
// with its start-up and shut-down, the frame renderer with its render targets, shadow mapping,
// post-processing and the physics debug line drawer. No other folder of the game calls GL but
// content's records and the bar layer's back end; the frame loop hands the renderer the World to
// draw, read and never written, with the settings and switches it is drawn with.
#pragma once

#include "state/State.h"

#include <GL/glew.h>
#include <LinearMath/btIDebugDraw.h>
#include <glm/glm.hpp>
#include <vector>

namespace brelt {

struct ShaderProgram;
struct Texture;

// The flashlight: 13 consecutive floats, sent to the mesh shader field by field.
struct SpotLight {
    float position[3];
    float target[3];
    float color[3];
    float power;
    float exponent;
    float innerAngle;
    float outerAngle;
};

// What the player chose of the picture, as the settings handed to the frame have it.
struct PictureChoices {
    float fieldOfView = defaultFieldOfView;
    float brightness = 1.0f;
    bool motionBlur = true, darknessVignette = true, ghost = true;
};

// The frame, counted from 0, that first draws its scene with the full mesh and mask programs, so
// that the driver has made their code before a shot needs it (the end pictures load with frame 1).
constexpr int warmingFrame = 2;

// GL programs, render targets, the full-screen quads, the camera's matrices and the flashlight.
struct GraphicsRecord {
    ShaderProgram *meshShader = nullptr, *depthShader = nullptr, *simpleShader = nullptr,
                  *blurShader = nullptr, *celShader = nullptr, *lineShader = nullptr, *ghostShader = nullptr,
                  *brightnessShader = nullptr;
    // Marks the pixels inside the flashlight's cone before the lit pass (see scenePass). Made only
    // where a shader may write the stencil (GL_ARB_shader_stencil_export, as Mesa's drivers); null
    // elsewhere, and every pixel is shaded.
    ShaderProgram* coneMaskShader = nullptr;
    // The mesh and mask programs above are made lamp only: most frames have neither a shot's
    // muzzle flash nor the darkness's vignette, and a software renderer pays for every line of a
    // program at every pixel. These full forms light the frames that have either; made when first
    // needed (makeFullPrograms), by a shot or at the latest by the warming frame. The mask's is
    // null where the lamp-only one is.
    ShaderProgram *fullMeshShader = nullptr, *fullMaskShader = nullptr;
    // The mesh program the frame being drawn lights with (see scenePass).
    const ShaderProgram* frameMeshShader = nullptr;
    bool coneMaskWanted = true; // see useConeMask
    bool lampOnlyWanted = true; // see useLampOnlyPrograms
    // As the frame being drawn was handed them.
    GhostStand ghost;
    PictureChoices choices;
    PictureSwitches switches;
    // How far the player has walked, for the gun's sway, and where the player was last frame.
    struct GunSway {
        float walked = 0.0f;
        glm::vec3 lastAt{0.0f};
        bool placed = false;
    } gun;
    GLuint shadowFramebuffer = 0, shadowDepthTexture = 0;
    GLuint sceneFramebuffer = 0, sceneColorTexture = 0, sceneDepthTexture = 0;
    // How many times smaller each way the last scene pass drew (into its target's corner).
    int sceneShrink = 1;
    // Between two full-screen passes of a frame: the first writes here, the next reads it.
    GLuint postFramebuffer = 0, postColorTexture = 0;
    // The motion blur's smear, drawn at half the frame's width and height and spread over the
    // frame: a smear has no fine detail to lose, and a quarter of the pixels cost a quarter.
    GLuint blurFramebuffer = 0, blurColorTexture = 0;
    // Reads the scene depth as plain values (the texture itself carries a comparison).
    GLuint depthReadSampler = 0;
    GLuint quadBuffer = 0, quadBuffer2 = 0, aimMarkBuffer = 0, sparkBuffer = 0;
    // The picture's size (the window's framebuffer, or the stand-in it was given, `window`) and the
    // scene's within it, the render scale's share of it: every target is made for these.
    glm::ivec2 pictureSize{screenWidth, screenHeight}, sceneSize{screenWidth, screenHeight};
    GLuint window = 0;
    // A scene drawn smaller than the picture is drawn with the gun into this target of its size,
    // then spread over the window filtered; a scene of the picture's size goes to the window itself
    // and this is not made (see frameTarget).
    GLuint frameFramebuffer = 0, frameColorTexture = 0, frameDepthBuffer = 0;
    // The frames' timer queries in turn, whether each is waiting to be read, the one of the frame
    // being drawn, and the latest cost read.
    GLuint frameTimers[4] = {};
    bool timerPending[4] = {};
    int timerAt = 0;
    double gpuSecondsRead = -1.0;
    glm::mat4 projectionMatrix = buildProjectionMatrix(defaultFieldOfView);
    glm::mat4 viewProjectionMatrix{1.0f};
    glm::mat4 previousViewProjectionMatrix{1.0f};
    float shadowFovy = shadowFieldOfView, shadowAspect = 1.0f;
    float nearPlaneDistance = nearPlane, farPlaneDistance = farPlane;
    SpotLight* flashlight = nullptr;
    // The bar's filter modes as last put onto the textures (empty: none yet).
    std::string appliedSampling, appliedMipMapping;
    // Frames drawn since the renderer started, counted up to warmingFrame and no further.
    int framesDrawn = 0;
};
// The renderer's records as they stand, to read.
const GraphicsRecord& graphicsState();

// The images the game draws with.
struct TextureRecord {
    Texture *wallTexture = nullptr, *floorTexture = nullptr, *crateTexture = nullptr,
            *blackTexture = nullptr, *enemyTexture = nullptr, *finishTexture = nullptr, *gunTexture = nullptr,
            *winPicture = nullptr, *losePicture = nullptr, *loseToEnemiesPicture = nullptr,
            *loseByFallPicture = nullptr;
};
const TextureRecord& textureState();
// Every texture's file, in load order; `followsBar`: a level texture, to which the bar's sampling
// and mipmap modes apply. The others are the end pictures: they keep their load-time filters and
// are loaded once the first frame has been drawn (see loadEndPictures).
struct TextureFile {
    const char* path;
    Texture* TextureRecord::*slot;
    bool followsBar;
};
extern const TextureFile textureFiles[11];
// The lose picture for what ended the game (the darkness's own for none given).
Texture* losePictureFor(LossCause cause);

// ---- Start-up and shut-down ----
// The fixed GL state, the six programs (the mesh shader with its fixed uniforms), the textures,
// the flashlight at `lamp` with the cone mask's program where the driver allows it, the shadow and
// scene targets, the quads and the aiming mark. Leaves
// the scene target bound and the cel shader current. A failure is fatal.
void startRenderer();
// The end pictures are needed only when a game ends, and loading them costs a fifth of a second
// here (llvmpipe prepares large mipmapped images slowly), so the first picture does not wait for
// them: every frame after the first loads any not loaded yet, as does a frame that ends a game.
void loadEndPictures();
// Frees everything startRenderer made, in reverse; safe on a half-made renderer.
void stopRenderer();

// ---- What other folders ask of the renderer ----
// Puts the flashlight where `lamp` says and sends its place and light to the mesh shader (the
// current program stays current). Every frame does it first.
void sendFlashlight(const LampPlace& lamp);
// The darkness seen coming: how strongly the screen's edges darken for the darkness that far (0
// from 50 units out, 1 where it takes the player, 12), the shape the mesh shader darkens by
// (clear to x, shading to the darkness z by y, in shares of the way to the screen's corners), and
// the shape for the darkness where it is now (none when the setting is off); the scene pass gives
// it to the mesh shader.
float vignetteStrength(float darknessDistance);
glm::vec3 vignetteShape(float strength);
glm::vec3 vignetteNow(const World& world);
// The options the bar switches, onto the GL state and the textures: blending, and the texture
// filter modes when they changed. Every frame does it first with the switches it is handed.
void applyRenderOptions(const PictureSwitches& switches);
// A new game: the motion blur forgets the last frame's view.
void forgetPreviousFrame();
// Reports one pending OpenGL error on standard error, if any.
void reportGlError();
// Drops the errors a fresh context may hold (bounded: a lost context reports forever).
void discardGlErrors();
// Text for one OpenGL error code, as the frame loop reports it.
const char* glErrorMessage(GLenum code);

// The flashlight's view and projection, for the shadow map.
glm::mat4 lightViewProjection();
// Maps clip coordinates to texture coordinates (0..1) for the shadow look-up.
extern const glm::mat4 biasMatrix;

// Collects the physics world's collision shapes as coloured lines and draws them in one call,
// in the camera's perspective, for the debug view.
class GLDebugDrawer : public btIDebugDraw {
public:
    GLDebugDrawer() = default;
    ~GLDebugDrawer() override;
    GLDebugDrawer(const GLDebugDrawer&) = delete;
    GLDebugDrawer& operator=(const GLDebugDrawer&) = delete;

    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override;
    void drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar distance,
                          int lifeTime, const btVector3& color) override;
    void reportErrorWarning(const char* warningString) override;
    void draw3dText(const btVector3& location, const char* textString) override;
    void setDebugMode(int mode) override;
    int getDebugMode() const override;

    // Draws the lines collected since the last call with a line program (attributes 0: position,
    // 1: colour; uniform "viewProjection") and forgets them. Returns how many it drew.
    size_t drawCollected(GLuint lineProgram, const glm::mat4& viewProjection);

    int debugMode = 0;

private:
    std::vector<float> vertices; // x, y, z, r, g, b per line end
    GLuint vertexArray = 0, buffer = 0;
};

// ---- Render targets and the full-screen quad ----
// Says so on standard error when the bound framebuffer is incomplete; false then.
bool reportIncompleteFramebuffer();
void createShadowTarget();
// The scene target (colour and depth), the image that one full-screen pass leaves the next, the
// blur's and, for a scene smaller than the picture, the frame's; all of the sizes fitPicture set.
void createSceneTarget();
GLuint createQuadBuffer();
// The aiming mark: a small cross at the screen centre, where every shot goes, drawn over the
// scene and under the bar. Its grey, light enough on any wall and on the dark.
constexpr float aimMarkColor = 0.85f;
// A hit shows on it at once, for hitMarkSeconds: turned into an X, white and larger.
constexpr float hitMarkColor = 1.0f, hitMarkScale = 1.6f;
// A spark where a shot struck a wall or a crate: a little star of lines as wide as this angle seen
// from the eye (radians), at most this long (units), shrinking as its moment passes.
constexpr float sparkAngle = 0.06f, sparkSize = 1.5f;
// The stencil value the cone mask gives a pixel that the lamp reaches (others keep 0).
constexpr int litStencilMark = 1;
GLuint createAimMark();
void drawAimMark(const World& world);
GLuint createSpark();
// Into the bound target, depth-tested against the scene drawn there.
void drawSpark(const World& world, const glm::mat4& viewProjection);
void drawFullScreenQuad(GLuint buffer);
// Frees the render targets (shadow, scene, and the image between two full-screen passes) and the
// quad buffers.
void releaseRenderTargets();

// ---- The window ----
// The picture at the window's own size (`width` x `height` pixels of `window`: the window's
// framebuffer, 0, or a stand-in of its size), its scene drawn at `sceneScale` of that each way
// (0.5 to 1) and spread over it. The targets are made again only when a size changed; every frame
// calls it first. The view keeps its height's field of view and widens with the picture.
void fitPicture(int width, int height, float sceneScale, GLuint window = 0);
// Where a picture of this shape (width over height) lies in a window of that size, as large as
// it fits and centred: x, y, width, height. The end pictures' art is shown so.
glm::ivec4 fittedImage(int windowWidth, int windowHeight, float shape);
// What drawing a frame cost the GPU: timer queries around each frame, read a few frames later
// (never waited for). The seconds of the latest one read, or below 0 while none has been.
void startFrameTiming();
void endFrameTiming();
double frameGpuSeconds();

// The render scale the game chooses itself (`auto`): 1 while the frames fit within the display's
// refresh, a step smaller for each second whose frames did not, a step larger again once the
// frames would fit with room to spare (the cost taken as growing with the pixels drawn). It steps
// at most once a second, and not at all on a second without frames measured.
class AutoRenderScale {
public:
    // A frame that cost `seconds` (below 0: not measured), at `now` on a clock of seconds, on a
    // display that shows a frame every `budget` seconds.
    void noteFrame(double seconds, double now, double budget);
    float share() const { return share_; }

private:
    float share_ = 1.0f;
    double secondStarted_ = -1.0;
    std::vector<double> costs_;
};

// ---- The frame ----
// The frame of a World, read and never written: with the player's settings as they are now (field
// of view, blur, the darkness's vignette, the ghost shown), the tuning bar's switches, where the
// ghost of the best run stands, and the flashlight where the World's lamp hangs.
void renderFrame(const World& world, const SettingsRecord& settings, const PictureSwitches& switches,
                 const GhostStand& ghost = {});
// How strongly the ghost is drawn that far from the eye (1 in full, 0 not at all), with the field
// of view as it is now; and the nearest it is drawn in full.
float ghostStrength(float away);
float ghostInFullFrom();
// Where the frame's scene and gun are drawn (the window's framebuffer, unless the scene is drawn
// smaller than the picture), the scene's picture of the last frame drawn through it, and whether
// the scene pass masks the flashlight's cone (a driver whose shaders may write the stencil).
GLuint frameTarget();
GLuint sceneImage();
bool coneMaskUsed();
// Whether the frames to come mask the flashlight's cone where the driver allows it (the game
// always does); without, every pixel is shaded, and the picture is the same.
void useConeMask(bool wanted);
// Whether the frames to come with no shot's flash and no vignette light with the lamp-only
// programs (the game always does); without, with the full ones, and the picture is the same.
void useLampOnlyPrograms(bool wanted);
// Makes the full mesh and mask programs if they are not made yet.
void makeFullPrograms();
// Notes this frame's view as the one the next frame's blur starts from (the end of every frame).
void keepViewForBlur();
void shadowPass(const World& world);
// The lit scene into `target` (the scene image, or the frame's own target), cleared first. With
// the cone mask, the solids' depths and the mask come first and the lit pass shades only the
// nearest surface of each pixel inside the cone: the picture is the same, the work about a half.
// Drawn `shrink` times smaller each way, it fills the target's lower left corner.
void scenePass(const World& world, GLuint target, int shrink = 1);
// The full-screen passes: each reads `source` and draws into the bound framebuffer (the blur
// reads the scene image as the last scene pass drew it, and draws by way of its own half-sized
// image).
void motionBlurPass(const World& world, GLuint source);
void celShadingPass(const World& world, GLuint source);
void plainCopyPass(GLuint source);
// The finished picture with the player's brightness, when it is not 1: in place in the window,
// or as a scene drawn smaller is spread over the window (with any brightness).
void brightnessPass();
// With the debug display on: the physics world's collision shapes drawn as lines into the scene
// target, depth-tested against the scene. Returns the number of lines.
size_t physicsDebugView(const World& world);

} // namespace brelt
