// The renderer's records and their life: start-up in one fixed order, shut-down in reverse, and
// what the frame applies first (the flashlight's place, the bar's options). GL errors are
// reported from here.
#include "render/Render.h"
#include "render/Records.h"

#include "gpu/Gpu.h"
#include "scene/Scene.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <iostream>

namespace brelt {

// The functions here share these two records. The accessors below return const references to the
// live records rather than copies, so a reference that is kept sees every later change.
GraphicsRecord graphics;
TextureRecord textures;

const GraphicsRecord& graphicsState() {
    return graphics;
}

const TextureRecord& textureState() {
    return textures;
}

// Each row ties a path to a pointer to member, so the loops here load, configure and free textures
// without naming them. Rows marked true load in startRenderer and take the sampling options; the
// others wait for loadEndPictures. The size is written out, so it must match the rows: a spare
// entry would hold a null member pointer, which the loops would follow.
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

// Maps clip space from -1..1 to 0..1 on each axis, as a shadow map lookup needs. glm takes
// columns, so the last row written here is the translation: x = -1 gives 0.5 * -1 + 0.5 = 0, and x
// = 1 gives 1.
const glm::mat4 biasMatrix(0.5f, 0.0f, 0.0f, 0.0f, //
                           0.0f, 0.5f, 0.0f, 0.0f, //
                           0.0f, 0.0f, 0.5f, 0.0f, //
                           0.5f, 0.5f, 0.5f, 1.0f);

namespace {

// The mesh shader's light besides the flashlight: a faint grey highlight.
const float specularColor[3] = {0.1f, 0.1f, 0.1f};
constexpr float shininess = 5.0f;
// The programs that light the scene share one vertex stage, so that the mask's depths and the lit
// pass's match exactly; the lamp-only ones are made at start-up, the full ones when first needed.
struct LitProgram {
    // Names a field of the record, not the program in it, so the table can be constant while the
    // programs come and go.
    ShaderProgram* GraphicsRecord::*slot;
    const char* fragment;
    // A mask gets only the lamp's place, outer angle and stencil mark. A full program is compiled
    // without LAMP_ONLY from the same source file as its lamp-only twin.
    bool mask, full;
};
const char* const litVertexStage = "Brelt/Shader/meshShader.vert";
const LitProgram litPrograms[4] = {{&GraphicsRecord::meshShader, "Brelt/Shader/meshShader.frag", false, false},
                                   {&GraphicsRecord::coneMaskShader, "Brelt/Shader/coneMaskShader.frag", true, false},
                                   {&GraphicsRecord::fullMeshShader, "Brelt/Shader/meshShader.frag", false, true},
                                   {&GraphicsRecord::fullMaskShader, "Brelt/Shader/coneMaskShader.frag", true, true}};
// A fresh context may hold a few errors from GLEW's probing; a lost one reports forever.
constexpr int maxStartUpGlErrors = 64;

// One program that lights the scene, with its uniforms that stay and the flashlight as it stands.
// A mask needs a driver whose shaders may write the stencil.
void makeLitProgram(const LitProgram& made) {
    // Returning here leaves the slot unfilled, so code that walks the table has to expect a
    // missing mask program.
    if (made.mask && !GLEW_ARB_shader_stencil_export) return;
    const char* const defines = made.full ? "" : "#define LAMP_ONLY\n";
    const GLuint p = (graphics.*made.slot = new ShaderProgram(litVertexStage, made.fragment, defines))->program;
    // glUniform calls write to the program in use, so this must come before them. The program
    // stays in use afterwards; a caller that minds has to restore its own.
    glUseProgram(p);
    const SpotLight& light = *graphics.flashlight;
    // A count of 3 with glUniform1fv fills an array of three floats, whereas specularColor below
    // goes out as one vec3. The shader's declarations must match, or GL rejects the call.
    glUniform1fv(glGetUniformLocation(p, "lightPosition"), 3, light.position);
    glUniform1fv(glGetUniformLocation(p, "lightTarget"), 3, light.target);
    glUniform1f(glGetUniformLocation(p, "lightOuterAngle"), light.outerAngle);
    if (made.mask) {
        glUniform1i(glGetUniformLocation(p, "litMark"), litStencilMark);
        return;
    }
    // Sent only when the program is made, so projectionMatrix must be set before startRenderer,
    // and a full program takes whatever it holds at its later creation.
    glUniformMatrix4fv(glGetUniformLocation(p, "projectionMatrix"), 1, GL_FALSE, glm::value_ptr(graphics.projectionMatrix));
    glUniform3fv(glGetUniformLocation(p, "specularColor"), 1, specularColor);
    glUniform1f(glGetUniformLocation(p, "shininess"), shininess);
    glUniform1fv(glGetUniformLocation(p, "lightColor"), 3, light.color);
    glUniform1f(glGetUniformLocation(p, "lightPower"), light.power);
    glUniform1f(glGetUniformLocation(p, "lightExponent"), light.exponent);
    glUniform1f(glGetUniformLocation(p, "lightInnerAngle"), light.innerAngle);
    glUniform1f(glGetUniformLocation(p, "lampShare"), 1.0f);
}

} // namespace

// The texture stays owned by the record. The pictures are loaded by loadEndPictures, so the result
// is of use only after that has run.
Texture* losePictureFor(LossCause cause) {
    switch (cause) {
    case LossCause::Enemies: return textures.loseToEnemiesPicture;
    case LossCause::Fall: return textures.loseByFallPicture;
    default: return textures.losePicture;
    }
}

void makeFullPrograms() {
    // The full mesh program alone tells whether this has run, since the mask may be missing on
    // some drivers. Without a flashlight there is nothing for makeLitProgram to read, so calls
    // before start-up or after shut-down do nothing.
    if (graphics.fullMeshShader || !graphics.flashlight) return;
    // This can run in the middle of a frame, so the program in use is remembered and put back
    // after the new ones have been bound to set their uniforms.
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    for (const LitProgram& made : litPrograms)
        if (made.full) makeLitProgram(made);
    glUseProgram(GLuint(current));
}

// Needs a current GL context with GLEW initialised, and pictureSize and projectionMatrix already
// set in the record.
void startRenderer() {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glViewport(0, 0, graphics.pictureSize.x, graphics.pictureSize.y);

    const LampPlace lamp; // placed by every frame
    // Must exist before the loop below, because makeLitProgram dereferences it. Braces fill the
    // fields by position, so this order must follow the struct's. The target field holds a
    // direction, not a point: lightViewProjection adds it to the position.
    graphics.flashlight = new SpotLight{{lamp.position.x, lamp.position.y, lamp.position.z},
                                        {lamp.direction.x, lamp.direction.y, lamp.direction.z},
                                        {1.0f, 1.0f, 1.0f},
                                        flashlightPower,
                                        flashlightExponent,
                                        flashlightInnerCosine,
                                        flashlightOuterCosine};
    for (const LitProgram& made : litPrograms)
        if (!made.full) makeLitProgram(made);
    // A second pointer to the same program, not a second owner; stopRenderer only sets it to null.
    graphics.frameMeshShader = graphics.meshShader;

    for (const TextureFile& file : textureFiles)
        if (file.followsBar) textures.*file.slot = new Texture(file.path);
    graphics.framesDrawn = 0;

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
    // Shares its vertex stage with simpleShader, so a change to that file affects both programs.
    graphics.brightnessShader = new ShaderProgram("Brelt/Shader/simpleShader.vert", "Brelt/Shader/brightnessShader.frag");
}

void loadEndPictures() {
    // The null test makes repeated calls harmless: a picture already loaded is neither read again
    // nor overwritten and leaked.
    for (const TextureFile& file : textureFiles)
        if (!file.followsBar && !(textures.*file.slot)) textures.*file.slot = new Texture(file.path);
}

// The GL context must still be current, since the programs, textures and queries freed here belong
// to it.
void stopRenderer() {
    release(graphics.brightnessShader);
    release(graphics.ghostShader);
    release(graphics.lineShader);
    release(graphics.celShader);
    releaseRenderTargets();
    release(graphics.blurShader);
    release(graphics.simpleShader);
    release(graphics.depthShader);
    // Covers both groups of rows, so slots that were never filled, such as end pictures not yet
    // needed, are passed to release too.
    for (const TextureFile& file : textureFiles) release(textures.*file.slot);
    for (auto made = std::rbegin(litPrograms); made != std::rend(litPrograms); ++made) release(graphics.*made->slot);
    graphics.frameMeshShader = nullptr;
    delete graphics.flashlight;
    graphics.flashlight = nullptr;
    // Forgetting the applied options makes the next applyRenderOptions after a restart send its
    // settings to the new textures, instead of taking them as already in place.
    graphics.appliedSampling.clear();
    graphics.appliedMipMapping.clear();
    graphics.window = 0;
    for (GLuint& timer : graphics.frameTimers) releaseQuery(timer);
    for (bool& pending : graphics.timerPending) pending = false;
    graphics.gpuSecondsRead = -1.0;
}

// Stores the lamp's place in the shared record, then copies it to the programs that exist. A full
// program made later reads the record, so it starts with the latest place.
void sendFlashlight(const LampPlace& lamp) {
    if (!graphics.flashlight || !graphics.meshShader) return;
    SpotLight& light = *graphics.flashlight;
    for (int i = 0; i < 3; ++i) {
        light.position[i] = lamp.position[i];
        light.target[i] = lamp.direction[i];
    }
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    for (const LitProgram& made : litPrograms) {
        const ShaderProgram* shader = graphics.*made.slot;
        // The full programs may not have been made yet, and a mask may be missing for good.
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

float vignetteStrength(float darknessDistance) {
    return std::clamp((vignetteFar - darknessDistance) / (vignetteFar - darknessReach), 0.0f, 1.0f);
}

// Returns the radius of the clear middle, the radius where the shade is complete, and the darkness
// at the edges. Strength 0.5 gives 0.45 * 0.5 = 0.225, then 0.225 + 0.3 = 0.525, and 0.8 + 0.2 *
// 0.5 = 0.9; strength 1 gives 0, 0.3 and 1.
glm::vec3 vignetteShape(float strength) {
    // Written as a negation so that NaN also ends here. The zero vector stands for no vignette.
    if (!(strength > 0.0f)) return glm::vec3(0.0f);
    const float clearTo = vignetteClearAtStart * (1.0f - strength);
    return glm::vec3(clearTo, clearTo + vignetteBand, vignetteEdgeAtStart + (1.0f - vignetteEdgeAtStart) * strength);
}

glm::vec3 vignetteNow(const World& world) {
    const LevelRecord& level = world.level;
    // Either the darkness or the player may be absent from a level, and both are dereferenced
    // below.
    if (!graphics.choices.darknessVignette || !level.darkness || !level.player) return glm::vec3(0.0f);
    return vignetteShape(vignetteStrength(pointDistance(level.darkness->position, level.player->position)));
}

// Blending is set on every call, but textures are touched only when an option differs from the one
// last applied. Call it after startRenderer: options are recorded as applied even if no texture
// was there to take them.
void applyRenderOptions(const PictureSwitches& switches) {
    graphics.switches = switches;
    if (graphics.switches.transparency) glEnable(GL_BLEND);
    else glDisable(GL_BLEND);
    const bool samplingChanged = graphics.appliedSampling != graphics.switches.textureSampling;
    const bool mipMappingChanged = graphics.appliedMipMapping != graphics.switches.mipMapping;
    if (!samplingChanged && !mipMappingChanged) return;
    for (const TextureFile& file : textureFiles) {
        Texture* texture = textures.*file.slot;
        // End pictures keep the sampling they were loaded with, whatever the bar says.
        if (!file.followsBar || !texture) continue;
        if (samplingChanged) texture->setTextureSampling(graphics.switches.textureSampling);
        if (mipMappingChanged) texture->setMipMapping(graphics.switches.mipMapping);
    }
    graphics.appliedSampling = graphics.switches.textureSampling;
    graphics.appliedMipMapping = graphics.switches.mipMapping;
}

void forgetPreviousFrame() {
    // With both matrices equal, a comparison of this frame with the previous one finds no camera
    // movement.
    graphics.viewProjectionMatrix = graphics.previousViewProjectionMatrix = glm::mat4(1.0f);
}

// Valid only between startRenderer and stopRenderer, as it dereferences the flashlight. The
// direction must be neither zero nor parallel to the up vector (0, 1, 0), or lookAt has no
// sideways axis to build from.
glm::mat4 lightViewProjection() {
    const glm::mat4 lightProjection = glm::perspective(glm::radians(graphics.shadowFovy), graphics.shadowAspect,
                                                       graphics.nearPlaneDistance, graphics.farPlaneDistance);
    const glm::vec3 eye(graphics.flashlight->position[0], graphics.flashlight->position[1], graphics.flashlight->position[2]);
    const glm::vec3 direction(graphics.flashlight->target[0], graphics.flashlight->target[1], graphics.flashlight->target[2]);
    return lightProjection * glm::lookAt(eye, eye + direction, glm::vec3(0.0f, 1.0f, 0.0f));
}

void reportGlError() {
    // Takes one error per call; if GL holds several, the rest wait for later calls.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) std::cerr << glErrorMessage(error) << std::endl;
}

void discardGlErrors() {
    // The count is tested first, so glGetError runs at most 64 times, and the loop ends early at
    // the first GL_NO_ERROR.
    for (int i = 0; i < maxStartUpGlErrors && glGetError() != GL_NO_ERROR; ++i) {}
}

// Returns string literals, so the caller never frees them. Codes without a case, GL_NO_ERROR
// included, get the unknown text, which is why reportGlError tests for it beforehand.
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
