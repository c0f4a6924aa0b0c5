// The renderer's records and their life: start-up in one fixed order, shut-down in reverse, and
// what the frame applies first (the flashlight's place, the bar's options). GL errors are
// reported from here.
#include "render/Render.h"
#include "render/Records.h"

#include "content/Content.h"
#include "scene/Scene.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <iostream>

namespace brelt {

// Holds the renderer's two global records and fills, updates and empties them. startRenderer needs
// a current GL context and comes first; stopRenderer frees what it made. In between,
// applyRenderOptions passes changed picture choices on to GL and the textures, and sendFlashlight
// copies the lamp into the flashlight record and the shaders. lightViewProjection reads that same
// record, so the lamp must be sent before the matrix is asked for. The end pictures wait for
// loadEndPictures.
GraphicsRecord graphics;
TextureRecord textures;

// Hands out the live record, not a copy: a caller that keeps the reference sees later changes.
const GraphicsRecord& graphicsState() {
    return graphics;
}

const TextureRecord& textureState() {
    return textures;
}

// Each row ties a path to the TextureRecord member that owns the texture, so loading, options and
// release are loops over this table. The flag decides two things: true is loaded by startRenderer
// and follows the sampling and mipmap options, false is loaded by loadEndPictures and keeps its
// own settings.
const TextureFile textureFiles[11] = {
    {"Brelt/TEX/wall.jpg", &TextureRecord::wallTexture, true},
    {"Brelt/TEX/floor.jpg", &TextureRecord::floorTexture, true},
    {"Brelt/TEX/crate.jpg", &TextureRecord::crateTexture, true},
    {"Brelt/TEX/black.bmp", &TextureRecord::blackTexture, true},
    {"Brelt/TEX/enemy.jpg", &TextureRecord::enemyTexture, true},
    {"Brelt/TEX/finish.jpg", &TextureRecord::finishTexture, true},
    {"Brelt/TEX/gun.jpg", &TextureRecord::gunTexture, true},
    {"Brelt/TEX/pics/win.jpg", &TextureRecord::winPicture, false},
    {"Brelt/TEX/pics/lose.jpg", &TextureRecord::losePicture, false},
    {"Brelt/TEX/pics/lose-enemies.jpg", &TextureRecord::loseToEnemiesPicture, false},
    {"Brelt/TEX/pics/lose-fall.jpg", &TextureRecord::loseByFallPicture, false},
};

// Maps clip coordinates from -1..1 to the 0..1 of a texture lookup: -1 gives 0.5 * -1 + 0.5 = 0,
// and 1 gives 1. GLM takes its values column by column, so the last row written here is the
// translation.
const glm::mat4 biasMatrix(0.5f, 0.0f, 0.0f, 0.0f, //
                           0.0f, 0.5f, 0.0f, 0.0f, //
                           0.0f, 0.0f, 0.5f, 0.0f, //
                           0.5f, 0.5f, 0.5f, 1.0f);

namespace {

// The mesh shader's light besides the flashlight: a faint grey highlight.
const float specularColor[3] = {0.1f, 0.1f, 0.1f};
constexpr float shininess = 5.0f;
// A fresh context may hold a few errors from GLEW's probing; a lost one reports forever.
constexpr int maxStartUpGlErrors = 64;

} // namespace

// The picture is still null if loadEndPictures has not run.
Texture* losePictureFor(LossCause cause) {
    switch (cause) {
    case LossCause::Enemies: return textures.loseToEnemiesPicture;
    case LossCause::Fall: return textures.loseByFallPicture;
    default: return textures.losePicture;
    }
}

void startRenderer() {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glViewport(0, 0, screenWidth, screenHeight);

    graphics.meshShader = new ShaderProgram("Brelt/Shader/meshShader.vert", "Brelt/Shader/meshShader.frag");
    const GLuint mesh = graphics.meshShader->program;
    // glUniform calls act on the program in use, so this one must stay current until the last
    // light value below is sent.
    glUseProgram(mesh);
    glUniformMatrix4fv(glGetUniformLocation(mesh, "projectionMatrix"), 1, GL_FALSE, glm::value_ptr(graphics.projectionMatrix));
    glUniform3fv(glGetUniformLocation(mesh, "specularColor"), 1, specularColor);
    glUniform1f(glGetUniformLocation(mesh, "shininess"), shininess);

    for (const TextureFile& file : textureFiles)
        if (file.followsBar) textures.*file.slot = new Texture(file.path);
    graphics.drewAFrame = false;

    const LampPlace lamp; // placed by every frame
    // The values follow the member order of SpotLight. Its target receives a direction, not a
    // point, and its two angles receive cosines.
    graphics.flashlight = new SpotLight{{lamp.position.x, lamp.position.y, lamp.position.z},
                                        {lamp.direction.x, lamp.direction.y, lamp.direction.z},
                                        {1.0f, 1.0f, 1.0f},
                                        flashlightPower,
                                        flashlightExponent,
                                        flashlightInnerCosine,
                                        flashlightOuterCosine};
    // Sent as three single floats, so the shader must declare a float[3]; specularColor above goes
    // to a vec3.
    glUniform1fv(glGetUniformLocation(mesh, "lightColor"), 3, graphics.flashlight->color);
    glUniform1f(glGetUniformLocation(mesh, "lightPower"), graphics.flashlight->power);
    glUniform1f(glGetUniformLocation(mesh, "lightExponent"), graphics.flashlight->exponent);
    glUniform1f(glGetUniformLocation(mesh, "lightInnerAngle"), graphics.flashlight->innerAngle);
    glUniform1f(glGetUniformLocation(mesh, "lightOuterAngle"), graphics.flashlight->outerAngle);
    // The mask shader writes stencil values itself, which needs this extension. Without it
    // coneMaskShader is not created, and code using it must check for null.
    if (GLEW_ARB_shader_stencil_export) {
        graphics.coneMaskShader = new ShaderProgram("Brelt/Shader/meshShader.vert", "Brelt/Shader/coneMaskShader.frag");
        const GLuint mask = graphics.coneMaskShader->program;
        glUseProgram(mask);
        glUniform1f(glGetUniformLocation(mask, "lightOuterAngle"), graphics.flashlight->outerAngle);
        glUniform1i(glGetUniformLocation(mask, "litMark"), litStencilMark);
    }
    // Comes after both programs exist, so that each gets the lamp's place.
    sendFlashlight(lamp);

    graphics.depthShader = new ShaderProgram("Brelt/Shader/depthShader.vert", "Brelt/Shader/depthShader.frag");
    graphics.simpleShader = new ShaderProgram("Brelt/Shader/simpleShader.vert", "Brelt/Shader/simpleShader.frag");
    createShadowTarget();
    graphics.quadBuffer = createQuadBuffer();
    graphics.blurShader = new ShaderProgram("Brelt/Shader/blurShader.vert", "Brelt/Shader/blurShader.frag");
    forgetPreviousFrame();
    createSceneTarget();
    graphics.quadBuffer2 = createQuadBuffer();
    graphics.aimMarkBuffer = createAimMark();
    graphics.sparkBuffer = createSpark();
    glBindFramebuffer(GL_FRAMEBUFFER, graphics.sceneFramebuffer);
    graphics.celShader = new ShaderProgram("Brelt/Shader/celShader.vert", "Brelt/Shader/celShader.frag");
    glUseProgram(graphics.celShader->program);
    graphics.lineShader = new ShaderProgram("Brelt/Shader/lineShader.vert", "Brelt/Shader/lineShader.frag");
    graphics.ghostShader = new ShaderProgram("Brelt/Shader/ghostShader.vert", "Brelt/Shader/ghostShader.frag");
}

// Can be called again at no cost: a slot that already holds a picture is skipped.
void loadEndPictures() {
    for (const TextureFile& file : textureFiles)
        if (!file.followsBar && !(textures.*file.slot)) textures.*file.slot = new Texture(file.path);
}

void stopRenderer() {
    release(graphics.ghostShader);
    release(graphics.lineShader);
    release(graphics.celShader);
    releaseRenderTargets();
    release(graphics.blurShader);
    release(graphics.simpleShader);
    release(graphics.depthShader);
    release(graphics.coneMaskShader);
    delete graphics.flashlight;
    // The null makes a later sendFlashlight return early instead of writing to the freed light.
    graphics.flashlight = nullptr;
    for (const TextureFile& file : textureFiles) release(textures.*file.slot);
    release(graphics.meshShader);
    // Forgets what the freed textures were given. After a restart the first applyRenderOptions
    // then finds a difference and sets up the new textures.
    graphics.appliedSampling.clear();
    graphics.appliedMipMapping.clear();
}

void sendFlashlight(const LampPlace& lamp) {
    if (!graphics.flashlight || !graphics.meshShader) return;
    SpotLight& light = *graphics.flashlight;
    for (int i = 0; i < 3; ++i) {
        light.position[i] = lamp.position[i];
        light.target[i] = lamp.direction[i];
    }
    // The caller's program is remembered and put back at the end, so the lamp can be sent in the
    // middle of drawing.
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    for (const ShaderProgram* shader : {graphics.meshShader, graphics.coneMaskShader}) {
        if (!shader) continue;
        glUseProgram(shader->program);
        glUniform1fv(glGetUniformLocation(shader->program, "lightPosition"), 3, light.position);
        glUniform1fv(glGetUniformLocation(shader->program, "lightTarget"), 3, light.target);
    }
    glUseProgram(GLuint(current));
}

namespace {
// The vignette begins with the darkness this far and is whole where it takes the player. In
// shares of the way from the screen's middle to its corners: the clear middle reaches this far at
// the start and shrinks to nothing, the shade deepens over this band beyond it, and the edges are
// this dark at the start and black when whole.
constexpr float vignetteFar = 50.0f;
constexpr float vignetteClearAtStart = 0.45f, vignetteBand = 0.3f, vignetteEdgeAtStart = 0.8f;
} // namespace

// Runs from 0 at a distance of 50 or more to 1 at darknessReach or nearer, and is 0.5 midway.
// darknessReach must stay below vignetteFar, or the division loses its meaning.
float vignetteStrength(float darknessDistance) {
    return std::clamp((vignetteFar - darknessDistance) / (vignetteFar - darknessReach), 0.0f, 1.0f);
}

// Returns where the shade begins, where it is full, and how dark the edge is. Strength 0.5 gives
// 0.225, 0.525 and 0.9; strength 1 gives 0, 0.3 and 1.
glm::vec3 vignetteShape(float strength) {
    // Written as a negation so that NaN also ends here. All zeros stand for no vignette; the
    // smallest positive strength already starts near 0.45, 0.75 and 0.8.
    if (!(strength > 0.0f)) return glm::vec3(0.0f);
    const float clearTo = vignetteClearAtStart * (1.0f - strength);
    return glm::vec3(clearTo, clearTo + vignetteBand, vignetteEdgeAtStart + (1.0f - vignetteEdgeAtStart) * strength);
}

glm::vec3 vignetteNow(const World& world) {
    const LevelRecord& level = world.level;
    if (!graphics.choices.darknessVignette || !level.darkness || !level.player) return glm::vec3(0.0f);
    return vignetteShape(vignetteStrength(pointDistance(level.darkness->position, level.player->position)));
}

// Call it after startRenderer. With empty texture slots it would still record the choices as
// applied, and textures loaded later would miss them until the next change.
void applyRenderOptions(const PictureSwitches& switches) {
    graphics.switches = switches;
    if (graphics.switches.transparency) glEnable(GL_BLEND);
    else glDisable(GL_BLEND);
    // Blending is set on each call, but textures are touched only when a choice differs from the
    // one last applied.
    const bool samplingChanged = graphics.appliedSampling != graphics.switches.textureSampling;
    const bool mipMappingChanged = graphics.appliedMipMapping != graphics.switches.mipMapping;
    if (!samplingChanged && !mipMappingChanged) return;
    for (const TextureFile& file : textureFiles) {
        Texture* texture = textures.*file.slot;
        if (!file.followsBar || !texture) continue;
        if (samplingChanged) texture->setTextureSampling(graphics.switches.textureSampling);
        if (mipMappingChanged) texture->setMipMapping(graphics.switches.mipMapping);
    }
    graphics.appliedSampling = graphics.switches.textureSampling;
    graphics.appliedMipMapping = graphics.switches.mipMapping;
}

// Making both matrices equal leaves no difference between this frame and the last, so nothing
// appears to have moved.
void forgetPreviousFrame() {
    graphics.viewProjectionMatrix = graphics.previousViewProjectionMatrix = glm::mat4(1.0f);
}

// Needs a live flashlight, as the pointer is not checked. The light must not point straight up or
// down, because lookAt cannot build a side axis when the direction is parallel to its up vector.
glm::mat4 lightViewProjection() {
    const glm::mat4 lightProjection = glm::perspective(glm::radians(graphics.shadowFovy), graphics.shadowAspect,
                                                       graphics.nearPlaneDistance, graphics.farPlaneDistance);
    const glm::vec3 eye(graphics.flashlight->position[0], graphics.flashlight->position[1], graphics.flashlight->position[2]);
    const glm::vec3 direction(graphics.flashlight->target[0], graphics.flashlight->target[1], graphics.flashlight->target[2]);
    // lookAt wants a point to look at, so the direction is added to the eye.
    return lightProjection * glm::lookAt(eye, eye + direction, glm::vec3(0.0f, 1.0f, 0.0f));
}

// Takes one error per call; further ones stay queued in GL for the next call.
void reportGlError() {
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) std::cerr << glErrorMessage(error) << std::endl;
}

// Stops at the first clean answer or after 64 reads, so a lost context cannot hang it.
void discardGlErrors() {
    for (int i = 0; i < maxStartUpGlErrors && glGetError() != GL_NO_ERROR; ++i) {}
}

// The texts are literals, so the caller frees nothing.
const char* glErrorMessage(GLenum code) {
    switch (code) {
    case GL_INVALID_ENUM: return "GL: enum argument out of range.";
    case GL_INVALID_VALUE: return "GL: Numeric argument out of range.";
    case GL_INVALID_OPERATION: return "GL: Operation illegal in current state.";
    case GL_OUT_OF_MEMORY: return "GL: Not enough memory left to execute command.";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL: Framebuffer object is not complete.";
    default: return "GL: Unknown error.";
    }
}

} // namespace brelt
