// The frame renderer: shadow pass, lit scene pass into the off-screen target, end pictures or
// debug inset with the physics debug view, post-processing into the window, the aiming mark.
#include "render/Render.h"
#include "render/Records.h"
#include "state/State.h"
#include "gpu/Gpu.h"
#include "scene/Scene.h"

#include <btBulletDynamicsCommon.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <algorithm>
#include <iostream>

namespace brelt {

namespace {

const float quadVertices[18] = {
    -1.0f, -1.0f, 0.0f, 1.0f, -1.0f, 0.0f, -1.0f, 1.0f, 0.0f,
    -1.0f, 1.0f,  0.0f, 1.0f, -1.0f, 0.0f, 1.0f,  1.0f, 0.0f,
};

// Uniform locations of the mesh shader, looked up once per program instead of per object. Keyed
// by the program's serial: a new program may get the GL name of a released one.
struct MeshUniforms {
    unsigned serial = 0;
    GLint viewMatrix, inverseLightDir, shadowMap, nearPlane, farPlane, alpha, colorTexture;
    GLint depthBiasMVP, mvp, modelMatrix, normalMatrix, vignette, screenSize, glow, flashAt, flashLight, flashReach;
    GLint lampShare, ownLight;

    void refresh(const ShaderProgram& shader) {
        if (shader.serial == serial) return;
        serial = shader.serial;
        const GLuint p = shader.program;
        viewMatrix = glGetUniformLocation(p, "viewMatrix");
        inverseLightDir = glGetUniformLocation(p, "inverseLightDir");
        shadowMap = glGetUniformLocation(p, "shadowMap");
        nearPlane = glGetUniformLocation(p, "nearPlane");
        farPlane = glGetUniformLocation(p, "farPlane");
        alpha = glGetUniformLocation(p, "alpha");
        colorTexture = glGetUniformLocation(p, "colorTexture");
        depthBiasMVP = glGetUniformLocation(p, "depthBiasMVP");
        mvp = glGetUniformLocation(p, "MVP");
        modelMatrix = glGetUniformLocation(p, "modelMatrix");
        normalMatrix = glGetUniformLocation(p, "normalMatrix");
        vignette = glGetUniformLocation(p, "vignette");
        screenSize = glGetUniformLocation(p, "screenSize");
        glow = glGetUniformLocation(p, "glow");
        flashAt = glGetUniformLocation(p, "flashAt");
        flashLight = glGetUniformLocation(p, "flashLight");
        flashReach = glGetUniformLocation(p, "flashReach");
        lampShare = glGetUniformLocation(p, "lampShare");
        ownLight = glGetUniformLocation(p, "ownLight");
    }
};
MeshUniforms meshUniforms, maskUniforms;

void setMatrix(GLint location, const glm::mat4& m) {
    glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(m));
}

void setMatrix(GLuint program, const char* name, const glm::mat4& m) {
    setMatrix(glGetUniformLocation(program, name), m);
}

// Per-object uniforms of the scene pass, then the draw.
template <typename Draw>
void drawLit(const glm::mat4& model, const glm::mat4& viewProjection, const glm::mat4& lightVP, Draw draw) {
    setMatrix(meshUniforms.depthBiasMVP, biasMatrix * lightVP * model);
    setMatrix(meshUniforms.mvp, viewProjection * model);
    setMatrix(meshUniforms.modelMatrix, model);
    setMatrix(meshUniforms.normalMatrix, normalMatrixOf(model));
    draw();
}

// Every object that hides what lies behind it, with its model matrix and texture, in one order
// for every pass: the level's meshes, the enemies and the darkness (the finish lets the maze show
// through). Where two surfaces meet at the same depth, the first drawn is the one seen. Only what
// the pass's view (`seenFrom`) can hold is drawn: of the level's meshes the pieces in it, of the
// enemies and the darkness those in it, so a large maze or a crowd out of sight costs nothing.
template <typename Draw>
void forEachSolid(const World& world, const glm::mat4& seenFrom, Draw draw) {
    const auto level = [&](const std::vector<scene::Mesh*>& meshes, const Texture* texture) {
        for (const scene::Mesh* mesh : meshes) draw(mesh->modelMatrix, texture, [mesh, &seenFrom] { drawGeometrySeen(*mesh->geometry, seenFrom * mesh->modelMatrix); });
    };
    level(world.level.wallMeshes, textures.wallTexture);
    level(world.level.floorMeshes, textures.floorTexture);
    level(world.level.crateMeshes, textures.crateTexture);
    for (auto* enemy : world.level.enemies) {
        if (enemy->bodyMesh->mayShow(seenFrom)) draw(enemy->bodyMesh->modelMatrix, textures.enemyTexture, [enemy] { drawGeometry(*enemy->bodyMesh->geometry); });
        if (enemy->sphereMesh->mayShow(seenFrom)) draw(enemy->sphereMesh->modelMatrix, textures.enemyTexture, [enemy] { drawGeometry(*enemy->sphereMesh->geometry); });
    }
    scene::Darkness* darkness = world.level.darkness;
    if (darkness && darkness->geometry.mayShow(seenFrom * darkness->modelMatrix))
        draw(darkness->modelMatrix, textures.blackTexture, [darkness] { drawGeometry(darkness->geometry); });
}

// The creatures' eyes glow whatever the light: the mask marks them wherever they are (the lit pass
// must shade them outside the cone too), and the lit pass adds their glow, faded as the creature
// fades. `draw(model, drawEyes)` draws one pair, of those the camera's view (`seenFrom`) holds.
template <typename Draw>
void forEachEyes(const World& world, const glm::mat4& seenFrom, Draw draw) {
    for (auto* enemy : world.level.enemies)
        if (enemy->eyesMesh->mayShow(seenFrom)) draw(enemy->eyesMesh->modelMatrix, [enemy] { drawGeometry(*enemy->eyesMesh->geometry); });
}

void setGlow(const MeshUniforms& uniforms, float strength) {
    glUniform3f(uniforms.glow, enemyEyeGlowRed * strength, enemyEyeGlowGreen * strength, enemyEyeGlowBlue * strength);
}

// The gun in the hand: held right of and below the eye, ahead of it (in the view's own space: x to
// the right, y up, -z ahead), turned a little towards the aiming mark, where the lamp beside it
// lights it at a share of its light (at full, the faces nearest the lamp turn white); a faint light
// of its own on its texture keeps its dark side from vanishing into the dark. It sways as
// the player walks (a swing to each side and a bob with each step of `gunStride` units walked) and
// kicks back and up on a shot.
const glm::vec3 gunHeld(0.42f, -0.62f, -1.15f);
constexpr float gunTurnedIn = 0.1f, gunLampShare = 0.3f, gunOwnLight = 0.3f;
constexpr float gunSwing = 0.025f, gunBob = 0.018f;
constexpr float gunKickBack = 0.09f, gunKickRadians = 0.2f;
// The muzzle in the gun model's space.
const glm::vec3 muzzleInModel(0.0f, 0.035f, -0.62f);

glm::mat4 gunInView(const World& world) {
    const float phase = graphics.gun.walked * float(2.0 * M_PI) / (2.0f * gunStride);
    const float kick = world.feedback.gunKickSeconds / gunKickSeconds;
    const glm::vec3 sway(gunSwing * std::sin(phase), -gunBob * std::fabs(std::sin(phase)), gunKickBack * kick);
    const glm::mat4 held = glm::rotate(glm::translate(glm::mat4(1.0f), gunHeld + sway), gunTurnedIn, glm::vec3(0, 1, 0));
    return glm::rotate(held, gunKickRadians * kick, glm::vec3(1, 0, 0));
}

// The muzzle flash's light for this frame (none between shots): where it is and its colour.
struct MuzzleFlash {
    glm::vec3 at{0.0f}, light{0.0f};
    bool shines() const { return light != glm::vec3(0.0f); }
};
MuzzleFlash muzzleFlashNow(const World& world, const glm::mat4& view) {
    if (!(world.feedback.muzzleFlashSeconds > 0.0f)) return {};
    return {glm::vec3(glm::inverse(view) * gunInView(world) * glm::vec4(muzzleInModel, 1.0f)),
            glm::vec3(muzzleFlashRed, muzzleFlashGreen, muzzleFlashBlue)};
}

void sendMuzzleFlash(const MeshUniforms& uniforms, const MuzzleFlash& flash) {
    glUniform3f(uniforms.flashAt, flash.at.x, flash.at.y, flash.at.z);
    glUniform3f(uniforms.flashLight, flash.light.x, flash.light.y, flash.light.z);
    glUniform1f(uniforms.flashReach, flash.shines() ? muzzleFlashReach : 0.0f);
}

void bindColorTexture(const Texture* texture) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, texture->id);
    glUniform1i(meshUniforms.colorTexture, 1);
}

// The depth of every solid and, in the stencil, whether the lamp's cone holds each pixel's nearest
// surface (or lies within a muzzle flash's reach); then the lit pass is set to draw only there, at
// exactly those depths (the same vertex shader makes them), each pixel shaded once. The finish, seen through, is drawn after it all as before.
void markLitPixels(const World& world, const glm::mat4& viewProjection, const MuzzleFlash& flash, bool full) {
    const ShaderProgram& mask = full ? *graphics.fullMaskShader : *graphics.coneMaskShader;
    glUseProgram(mask.program);
    maskUniforms.refresh(mask);
    sendMuzzleFlash(maskUniforms, flash);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    const auto mark = [&](const glm::mat4& model, auto draw) {
        setMatrix(maskUniforms.mvp, viewProjection * model);
        setMatrix(maskUniforms.modelMatrix, model);
        draw();
    };
    forEachSolid(world, viewProjection, [&](const glm::mat4& model, const Texture*, auto draw) { mark(model, draw); });
    setGlow(maskUniforms, 1.0f);
    forEachEyes(world, viewProjection, mark);
    setGlow(maskUniforms, 0.0f);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // A drawn pixel leaves the mark: of two surfaces at the same depth only the first is drawn, as
    // without the mask.
    glStencilFunc(GL_EQUAL, litStencilMark, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
}

void endMask() {
    glDisable(GL_STENCIL_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
}

// Shot enemies fall and fade: blended whatever the transparency switch says, leaving the depth to
// what stands behind them.
void drawFallingEnemies(const World& world, const glm::mat4& viewProjection, const glm::mat4& lightVP) {
    if (world.level.fallingEnemies.empty()) return;
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    bindColorTexture(textures.enemyTexture);
    for (scene::Enemy* enemy : world.level.fallingEnemies) {
        const float left = 1.0f - enemy->fallen();
        glUniform1f(meshUniforms.alpha, left);
        drawLit(enemy->bodyMesh->modelMatrix, viewProjection, lightVP, [enemy] { drawGeometry(*enemy->bodyMesh->geometry); });
        drawLit(enemy->sphereMesh->modelMatrix, viewProjection, lightVP, [enemy] { drawGeometry(*enemy->sphereMesh->geometry); });
        setGlow(meshUniforms, left);
        drawLit(enemy->eyesMesh->modelMatrix, viewProjection, lightVP, [enemy] { drawGeometry(*enemy->eyesMesh->geometry); });
        setGlow(meshUniforms, 0.0f);
    }
    glUniform1f(meshUniforms.alpha, 1.0f);
    glDepthMask(GL_TRUE);
    if (!graphics.switches.transparency) glDisable(GL_BLEND);
}

// The share of the view's height a figure of the ghost's height stands at that distance.
float ghostViewShare(float away) {
    return away > 0.0f ? ghostHeight * graphics.projectionMatrix[1][1] / (2.0f * away) : 1.0f;
}

// The ghost of the best run: a pale, see-through figure with a faint light of its own, so that it
// shows in the dark; drawn with a program of its own that weighs no light, it leaves the depth to
// what stands behind it and casts no shadow.
void drawGhost(const World& world, const glm::mat4& viewProjection) {
    const GhostStand& ghost = graphics.ghost;
    if (!ghost.present || !graphics.choices.ghost || !world.level.ghostMesh || !graphics.ghostShader) return;
    const float away = pointDistance(ghost.position, world.level.player->position);
    const float strength = ghostStrength(away);
    if (strength <= 0.0f) return;
    const glm::mat4 model =
        glm::rotate(glm::translate(glm::mat4(1.0f), ghost.position), ghost.heading, glm::vec3(0.0f, 1.0f, 0.0f));
    const GLuint p = graphics.ghostShader->program;
    glUseProgram(p);
    setMatrix(p, "MVP", viewProjection * model);
    setMatrix(p, "modelMatrix", model);
    const glm::vec3 eye = world.level.player->position;
    glUniform3f(glGetUniformLocation(p, "eye"), eye.x, eye.y, eye.z);
    glUniform3f(glGetUniformLocation(p, "glow"), ghostGlowRed, ghostGlowGreen, ghostGlowBlue);
    glUniform1f(glGetUniformLocation(p, "alpha"), ghostAlpha * strength);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    drawGeometry(*world.level.ghostMesh->geometry);
    glDepthMask(GL_TRUE);
    if (!graphics.switches.transparency) glDisable(GL_BLEND);
    glUseProgram(graphics.frameMeshShader->program);
}

} // namespace

float ghostStrength(float away) {
    return std::clamp((ghostGoneViewShare - ghostViewShare(away)) / (ghostGoneViewShare - ghostFullViewShare), 0.0f, 1.0f);
}

float ghostInFullFrom() {
    return ghostHeight * graphics.projectionMatrix[1][1] / (2.0f * ghostFullViewShare);
}

bool reportIncompleteFramebuffer() {
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
    std::cerr << "GL: Framebuffer object is not complete." << std::endl;
    return false;
}

void scenePass(const World& world, GLuint target, int shrink) {
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    graphics.sceneShrink = shrink;
    const int width = graphics.sceneSize.x / shrink, height = graphics.sceneSize.y / shrink;
    glViewport(0, 0, width, height);
    glCullFace(GL_BACK);
    const glm::mat4 view = cameraView(*world.level.player);
    // The wire frame's lines would leave the mask full of holes: it shades every fragment.
    const MuzzleFlash flash = muzzleFlashNow(world, view);
    const bool masked = coneMaskUsed() && !graphics.switches.wireFrame;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | (masked ? GL_STENCIL_BUFFER_BIT : 0));
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const glm::mat4 viewProjection = graphics.projectionMatrix * view;
    // A frame with neither a shot's flash nor the vignette is lit by the lamp-only programs.
    const glm::vec3 shade = vignetteNow(world);
    const bool full = flash.shines() || shade.z > 0.0f || !graphics.lampOnlyWanted;
    if (full) makeFullPrograms();
    if (masked) markLitPixels(world, viewProjection, flash, full);

    graphics.frameMeshShader = full ? graphics.fullMeshShader : graphics.meshShader;
    glUseProgram(graphics.frameMeshShader->program);
    meshUniforms.refresh(*graphics.frameMeshShader);
    setMatrix(meshUniforms.viewMatrix, view);

    const glm::mat4 lightVP = lightViewProjection();
    glUniform3f(meshUniforms.inverseLightDir, graphics.flashlight->target[0], graphics.flashlight->target[1], graphics.flashlight->target[2]);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, graphics.shadowDepthTexture);
    glUniform1i(meshUniforms.shadowMap, 0);
    glUniform1f(meshUniforms.nearPlane, graphics.nearPlaneDistance);
    glUniform1f(meshUniforms.farPlane, graphics.farPlaneDistance);
    glUniform1f(meshUniforms.alpha, 1.0f);
    glUniform3f(meshUniforms.vignette, shade.x, shade.y, shade.z);
    glUniform2f(meshUniforms.screenSize, float(width), float(height));
    sendMuzzleFlash(meshUniforms, flash);

    forEachSolid(world, viewProjection, [&](const glm::mat4& model, const Texture* texture, auto draw) {
        bindColorTexture(texture);
        drawLit(model, viewProjection, lightVP, draw);
    });
    bindColorTexture(textures.enemyTexture);
    setGlow(meshUniforms, 1.0f);
    forEachEyes(world, viewProjection, [&](const glm::mat4& model, auto draw) { drawLit(model, viewProjection, lightVP, draw); });
    setGlow(meshUniforms, 0.0f);
    if (masked) endMask();
    if (world.level.finishMesh) {
        glUniform1f(meshUniforms.alpha, 0.7f);
        bindColorTexture(textures.finishTexture);
        drawLit(world.level.finishMesh->modelMatrix, viewProjection, lightVP, [&world] { drawGeometry(*world.level.finishMesh->geometry); });
        glUniform1f(meshUniforms.alpha, 1.0f);
    }
    drawFallingEnemies(world, viewProjection, lightVP);
    drawGhost(world, viewProjection);
    drawSpark(world, viewProjection);
}

namespace {

void picturePass(GLuint texture, GLsizei width, GLsizei height) {
    glViewport(0, 0, width, height);
    const GLuint p = graphics.simpleShader->program;
    glUseProgram(p);
    glUniform1f(glGetUniformLocation(p, "fovy"), graphics.shadowFovy);
    glUniform1f(glGetUniformLocation(p, "aspect"), graphics.shadowAspect);
    glUniform1f(glGetUniformLocation(p, "nearPlane"), graphics.nearPlaneDistance);
    glUniform1f(glGetUniformLocation(p, "farPlane"), graphics.farPlaneDistance);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(glGetUniformLocation(p, "texture"), 0);
    drawFullScreenQuad(graphics.quadBuffer);
}

} // namespace

void createShadowTarget() {
    glGenFramebuffers(1, &graphics.shadowFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, graphics.shadowFramebuffer);
    glGenTextures(1, &graphics.shadowDepthTexture);
    glBindTexture(GL_TEXTURE_2D, graphics.shadowDepthTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowMapSize, shadowMapSize, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // Read by comparison: one filtered look-up weighs four texels against the fragment's depth.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, graphics.shadowDepthTexture, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    reportIncompleteFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

namespace {
// A colour image that a pass draws into and the next one reads: the scene's size, read pixel for
// pixel, or smaller and read filtered, spread over the scene (`spread`: read filtered at any size).
GLuint createScreenColorTexture(int shrink = 1, bool spread = false) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, graphics.sceneSize.x / shrink, graphics.sceneSize.y / shrink, 0, GL_RGB,
                 GL_FLOAT, nullptr);
    const GLint filter = shrink == 1 && !spread ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}
} // namespace

namespace {
// A scene drawn smaller than the picture, with the gun and its stencil, to be spread over the
// window. Without it the scene is drawn at the picture's size.
void createScaledFrameTarget() {
    graphics.frameColorTexture = createScreenColorTexture(1, true);
    glGenRenderbuffers(1, &graphics.frameDepthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, graphics.frameDepthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, graphics.sceneSize.x, graphics.sceneSize.y);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &graphics.frameFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, graphics.frameFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, graphics.frameColorTexture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, graphics.frameDepthBuffer);
    if (reportIncompleteFramebuffer()) return;
    releaseFramebuffer(graphics.frameFramebuffer);
    releaseTextureName(graphics.frameColorTexture);
    releaseRenderbuffer(graphics.frameDepthBuffer);
    graphics.sceneSize = graphics.pictureSize;
}
} // namespace

void createSceneTarget() {
    glGenFramebuffers(1, &graphics.postFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, graphics.postFramebuffer);
    graphics.postColorTexture = createScreenColorTexture();
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, graphics.postColorTexture, 0);
    reportIncompleteFramebuffer();

    glGenFramebuffers(1, &graphics.blurFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, graphics.blurFramebuffer);
    graphics.blurColorTexture = createScreenColorTexture(blurShrink);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, graphics.blurColorTexture, 0);
    reportIncompleteFramebuffer();

    glGenFramebuffers(1, &graphics.sceneFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, graphics.sceneFramebuffer);
    graphics.sceneColorTexture = createScreenColorTexture();

    glGenTextures(1, &graphics.sceneDepthTexture);
    glBindTexture(GL_TEXTURE_2D, graphics.sceneDepthTexture);
    // With a stencil for the cone mask; read as a texture, it gives the depth.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, graphics.sceneSize.x, graphics.sceneSize.y, 0, GL_DEPTH_STENCIL,
                 GL_UNSIGNED_INT_24_8, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_INTENSITY);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);

    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, graphics.sceneColorTexture, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, graphics.sceneDepthTexture, 0);
    const GLenum drawBuffers[1] = {GL_COLOR_ATTACHMENT0};
    glDrawBuffers(1, drawBuffers);
    reportIncompleteFramebuffer();

    if (graphics.sceneSize != graphics.pictureSize) createScaledFrameTarget();
    glBindFramebuffer(GL_FRAMEBUFFER, graphics.window);
    if (graphics.depthReadSampler) return;
    glGenSamplers(1, &graphics.depthReadSampler);
    glSamplerParameteri(graphics.depthReadSampler, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    glSamplerParameteri(graphics.depthReadSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(graphics.depthReadSampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(graphics.depthReadSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(graphics.depthReadSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

GLuint createQuadBuffer() {
    return uploadBuffer(GL_ARRAY_BUFFER, sizeof quadVertices, quadVertices);
}

void drawFullScreenQuad(GLuint buffer) {
    glEnableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glDisableVertexAttribArray(0);
}

GLuint createAimMark() {
    // Four arms of a cross around the screen centre, open in the middle so the mark does not hide
    // what it points at; in window pixels, turned into clip coordinates.
    const float gap = 3.0f, arm = 10.0f;
    const float sx = 2.0f / float(graphics.pictureSize.x), sy = 2.0f / float(graphics.pictureSize.y);
    const float lines[8][3] = {{gap * sx, 0, 0},  {arm * sx, 0, 0},  {-gap * sx, 0, 0}, {-arm * sx, 0, 0},
                               {0, gap * sy, 0},  {0, arm * sy, 0},  {0, -gap * sy, 0}, {0, -arm * sy, 0}};
    return uploadBuffer(GL_ARRAY_BUFFER, sizeof lines, lines);
}

namespace {
// Lines of the line program from a buffer of positions, in one colour.
void drawLines(GLuint buffer, GLsizei ends, const glm::mat4& matrix, glm::vec3 colour) {
    const GLuint p = graphics.lineShader->program;
    glUseProgram(p);
    setMatrix(p, "viewProjection", matrix);
    glEnableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDisableVertexAttribArray(1);
    glVertexAttrib3f(1, colour.x, colour.y, colour.z);
    glDrawArrays(GL_LINES, 0, ends);
    glDisableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}
} // namespace

void drawAimMark(const World& world) {
    if (!graphics.aimMarkBuffer || !graphics.lineShader) return;
    // On the window at its own size, however small the scene was drawn: the mark stays sharp.
    glBindFramebuffer(GL_FRAMEBUFFER, graphics.window);
    glViewport(0, 0, graphics.pictureSize.x, graphics.pictureSize.y);
    glDisable(GL_DEPTH_TEST);
    if (!(world.feedback.hitSeconds > 0.0f)) {
        drawLines(graphics.aimMarkBuffer, 8, glm::mat4(1.0f), glm::vec3(aimMarkColor));
    } else {
        // The cross turned a quarter of a right angle in window pixels (clip units are not square)
        // and larger: an X, whatever colour the creature under it.
        const glm::vec3 toPixels(float(graphics.pictureSize.x) / 2.0f, float(graphics.pictureSize.y) / 2.0f, 1.0f);
        const glm::mat4 turned = glm::scale(glm::mat4(1.0f), 1.0f / toPixels) *
                                 glm::rotate(glm::mat4(1.0f), float(M_PI / 4), glm::vec3(0.0f, 0.0f, 1.0f)) *
                                 glm::scale(glm::mat4(1.0f), toPixels * hitMarkScale);
        drawLines(graphics.aimMarkBuffer, 8, turned, glm::vec3(hitMarkColor));
    }
    glEnable(GL_DEPTH_TEST);
}

GLuint createSpark() {
    // Three axes and a slant through the middle: a star from any side.
    const float s = 0.5f, d = 0.35f;
    const float lines[8][3] = {{-s, 0, 0}, {s, 0, 0}, {0, -s, 0}, {0, s, 0}, {0, 0, -s}, {0, 0, s}, {-d, -d, d}, {d, d, -d}};
    return uploadBuffer(GL_ARRAY_BUFFER, sizeof lines, lines);
}

void drawSpark(const World& world, const glm::mat4& viewProjection) {
    if (!(world.feedback.sparkSeconds > 0.0f) || !graphics.sparkBuffer || !graphics.lineShader) return;
    // As large on the screen near or far: up against a wall a spark is a spark, not a web of lines.
    const float across = std::min(sparkSize, sparkAngle * pointDistance(world.level.player->position, world.feedback.sparkAt));
    const float size = across * (0.4f + 0.6f * world.feedback.sparkSeconds / sparkSeconds);
    const glm::mat4 model = glm::scale(glm::translate(glm::mat4(1.0f), world.feedback.sparkAt), glm::vec3(size));
    drawLines(graphics.sparkBuffer, 8, viewProjection * model, glm::vec3(1.0f, 0.9f, 0.5f));
}

void releaseSizedTargets() {
    releaseFramebuffer(graphics.frameFramebuffer);
    releaseTextureName(graphics.frameColorTexture);
    releaseRenderbuffer(graphics.frameDepthBuffer);
    releaseFramebuffer(graphics.sceneFramebuffer);
    releaseTextureName(graphics.sceneColorTexture);
    releaseFramebuffer(graphics.postFramebuffer);
    releaseTextureName(graphics.postColorTexture);
    releaseFramebuffer(graphics.blurFramebuffer);
    releaseTextureName(graphics.blurColorTexture);
    releaseTextureName(graphics.sceneDepthTexture);
    releaseBuffer(graphics.aimMarkBuffer);
}

void releaseRenderTargets() {
    releaseSizedTargets();
    releaseFramebuffer(graphics.shadowFramebuffer);
    releaseTextureName(graphics.shadowDepthTexture);
    releaseSampler(graphics.depthReadSampler);
    releaseBuffer(graphics.quadBuffer);
    releaseBuffer(graphics.quadBuffer2);
    releaseBuffer(graphics.sparkBuffer);
    meshUniforms = maskUniforms = MeshUniforms();
}

void shadowPass(const World& world) {
    glBindFramebuffer(GL_FRAMEBUFFER, graphics.shadowFramebuffer);
    glViewport(0, 0, shadowMapSize, shadowMapSize);
    glCullFace(GL_BACK);
    glClear(GL_DEPTH_BUFFER_BIT);
    const GLuint p = graphics.depthShader->program;
    glUseProgram(p);
    const glm::mat4 lightVP = lightViewProjection();
    const GLint depthMVP = glGetUniformLocation(p, "depthMVP");
    glPolygonOffset(1.1f, 4.0f);
    glEnable(GL_POLYGON_OFFSET_FILL);
    auto cast = [&](const glm::mat4& model, const Texture*, auto draw) {
        setMatrix(depthMVP, lightVP * model);
        draw();
    };
    forEachSolid(world, lightVP, cast);
    if (world.level.finishMesh) cast(world.level.finishMesh->modelMatrix, nullptr, [&world] { drawGeometry(*world.level.finishMesh->geometry); });
    glDisable(GL_POLYGON_OFFSET_FILL);
}

namespace {
// The smear is as long as the view moved in a frame at 60 frames a second: the same sprint smears
// alike at any frame rate.
float smearScale(const World& world) {
    return float(60.0 * world.deltaTime);
}

// How many of the frame's pixels the view's move since the frame before carries what stands
// smearTestDistance ahead, at the screen's corners and middle: the longest smear the blur could
// draw, but for surfaces nearer than a player stands to a wall.
float viewSmearPixels(const World& world) {
    const glm::mat4 back = glm::inverse(graphics.viewProjectionMatrix);
    float longest = 0.0f;
    for (const glm::vec2& at : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(-1, 1), glm::vec2(1, 1), glm::vec2(0, 0)}) {
        const glm::vec4 nearest = back * glm::vec4(at, -1.0f, 1.0f), farthest = back * glm::vec4(at, 1.0f, 1.0f);
        const glm::vec3 from = glm::vec3(nearest) / nearest.w, to = glm::vec3(farthest) / farthest.w;
        const glm::vec4 before = graphics.previousViewProjectionMatrix * glm::vec4(from + smearTestDistance * glm::normalize(to - from), 1.0f);
        if (!(before.w > 0.0f)) return float(graphics.sceneSize.x); // it stood behind the last view: a jump
        const glm::vec2 moved = (at - glm::vec2(before) / before.w) * 0.5f * glm::vec2(graphics.sceneSize);
        longest = std::max(longest, glm::length(moved));
    }
    return longest * smearScale(world);
}
} // namespace

void motionBlurPass(const World& world, GLuint source) {
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    const glm::mat4 view = cameraView(*world.level.player);
    const glm::mat4 blurMVP = graphics.projectionMatrix * view * world.level.player->modelMatrix;
    glBindFramebuffer(GL_FRAMEBUFFER, graphics.blurFramebuffer);
    const glm::ivec2 smeared = graphics.sceneSize / blurShrink;
    glViewport(0, 0, smeared.x, smeared.y);
    const GLuint p = graphics.blurShader->program;
    glUseProgram(p);
    const glm::mat4 inverseViewProjection = glm::inverse(graphics.viewProjectionMatrix);
    const float blurScale = smearScale(world);
    setMatrix(p, "blurMVP", blurMVP);
    glUniform1f(glGetUniformLocation(p, "nearPlane"), graphics.nearPlaneDistance);
    glUniform1f(glGetUniformLocation(p, "farPlane"), graphics.farPlaneDistance);
    glUniform1f(glGetUniformLocation(p, "mblurScale"), blurScale);
    glUniform1i(glGetUniformLocation(p, "nSamples"), 14);
    glUniform1f(glGetUniformLocation(p, "sourceShare"), 1.0f / float(graphics.sceneShrink));
    setMatrix(p, "uInverseViewProj", inverseViewProjection);
    setMatrix(p, "uPrevViewProj", graphics.previousViewProjectionMatrix);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, graphics.sceneDepthTexture);
    glUniform1i(glGetUniformLocation(p, "uTexLinearDepth"), 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, source);
    glUniform1i(glGetUniformLocation(p, "blurTexture"), 1);
    // The depth is read once per pixel as a value, not searched for through comparisons.
    glBindSampler(0, graphics.depthReadSampler);
    drawFullScreenQuad(graphics.quadBuffer2);
    glBindSampler(0, 0);
    // Spread over the frame filtered, so that no step of two pixels shows along a smear's edges.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, graphics.blurFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(target));
    glBlitFramebuffer(0, 0, smeared.x, smeared.y, 0, 0, graphics.sceneSize.x, graphics.sceneSize.y, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
}

void celShadingPass(const World& world, GLuint source) {
    const glm::mat4 normal = normalMatrixOf(world.level.player->modelMatrix);
    const GLuint p = graphics.celShader->program;
    glUseProgram(p);
    glViewport(0, 0, graphics.sceneSize.x, graphics.sceneSize.y);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source);
    glUniform1i(glGetUniformLocation(p, "texture"), 0);
    glUniform3fv(glGetUniformLocation(p, "lightDir"), 1, graphics.flashlight->target);
    setMatrix(p, "normalMatrix", normal);
    drawFullScreenQuad(graphics.quadBuffer2);
}

void brightnessPass() {
    const float brightness = graphics.choices.brightness;
    const bool spread = graphics.frameFramebuffer != 0, asMade = std::fabs(brightness - 1.0f) < 1e-3f;
    if ((!spread && asMade) || !graphics.brightnessShader) return;
    if (spread && asMade) {
        // No curve to draw it through: spread over the window by the driver's own filtered copy.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, graphics.frameFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, graphics.window);
        glBlitFramebuffer(0, 0, graphics.sceneSize.x, graphics.sceneSize.y, 0, 0, graphics.pictureSize.x,
                          graphics.pictureSize.y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, graphics.window);
        glViewport(0, 0, graphics.pictureSize.x, graphics.pictureSize.y);
        return;
    }
    glActiveTexture(GL_TEXTURE0);
    if (spread) {
        // The smaller scene spread over the window, filtered, with the curve.
        glBindTexture(GL_TEXTURE_2D, graphics.frameColorTexture);
    } else {
        // The finished picture, copied from the window, drawn back over it with the curve.
        glBindFramebuffer(GL_FRAMEBUFFER, graphics.window);
        glBindTexture(GL_TEXTURE_2D, graphics.postColorTexture);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, graphics.sceneSize.x, graphics.sceneSize.y);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, graphics.window);
    const GLuint p = graphics.brightnessShader->program;
    glUseProgram(p);
    glViewport(0, 0, graphics.pictureSize.x, graphics.pictureSize.y);
    glUniform1i(glGetUniformLocation(p, "picture"), 0);
    glUniform1f(glGetUniformLocation(p, "brightness"), std::clamp(brightness, 0.5f, 2.0f));
    drawFullScreenQuad(graphics.quadBuffer2);
}

void plainCopyPass(GLuint source) {
    glUseProgram(graphics.simpleShader->program);
    glViewport(0, 0, graphics.sceneSize.x, graphics.sceneSize.y);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source);
    drawFullScreenQuad(graphics.quadBuffer2);
}

size_t physicsDebugView(const World& world) {
    auto* lines = dynamic_cast<GLDebugDrawer*>(world.physics.dynamicsWorld->getDebugDrawer());
    if (!lines || !graphics.lineShader) return 0;
    world.physics.dynamicsWorld->debugDrawWorld();
    return lines->drawCollected(graphics.lineShader->program, graphics.projectionMatrix * cameraView(*world.level.player));
}

GLuint sceneImage() {
    return graphics.sceneColorTexture;
}

void useConeMask(bool wanted) {
    graphics.coneMaskWanted = wanted;
}

void useLampOnlyPrograms(bool wanted) {
    graphics.lampOnlyWanted = wanted;
}

bool coneMaskUsed() {
    return graphics.coneMaskShader != nullptr && graphics.coneMaskWanted;
}

void keepViewForBlur() {
    graphics.previousViewProjectionMatrix = graphics.viewProjectionMatrix;
}

namespace {

// The gun's sway follows the distance the player has walked since the last frame.
void noteGunSway(const World& world) {
    if (!world.level.player) return;
    const glm::vec3 at = world.level.player->position;
    const glm::vec3 last = graphics.gun.lastAt;
    if (graphics.gun.placed) graphics.gun.walked += glm::length(glm::vec2(at.x - last.x, at.z - last.z));
    graphics.gun.lastAt = at;
    graphics.gun.placed = true;
}

// The gun in the player's hand, drawn into the frame's target over everything else, lit by the lamp.
void drawGun(const World& world) {
    // In the hand only while the game is played: never under a menu, a pause or the title.
    if (world.game.phase != GamePhase::Playing) return;
    if (!world.level.gunMesh || !world.level.player || !textures.gunTexture) return;
    // Over everything the scene drew (its depth cleared, so that no wall it stands in hides it),
    // after the passes that read the scene's image and depth: the gun is not smeared by the blur.
    glBindFramebuffer(GL_FRAMEBUFFER, frameTarget());
    const glm::vec2 size(graphics.sceneSize);
    glViewport(0, 0, graphics.sceneSize.x, graphics.sceneSize.y);
    const glm::mat4 view = cameraView(*world.level.player);
    const glm::mat4 held = gunInView(world);
    // Only where the gun can stand on the screen: the box round its corners' places there.
    const MeshGeometry& gun = *world.level.gunMesh->geometry;
    glm::vec2 low = size, high{0.0f};
    for (int k = 0; k < gun.vertexCount; ++k) {
        const glm::vec4 clip = graphics.projectionMatrix * held * glm::vec4(glm::make_vec3(gun.positions + 3 * k), 1.0f);
        const glm::vec2 at = (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * size;
        low = glm::min(low, at);
        high = glm::max(high, at);
    }
    low = glm::clamp(glm::floor(low) - 1.0f, glm::vec2(0.0f), size);
    high = glm::clamp(glm::ceil(high) + 1.0f, glm::vec2(0.0f), size);
    if (high.x <= low.x || high.y <= low.y) return;
    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(low.x), GLint(low.y), GLsizei(high.x - low.x), GLsizei(high.y - low.y));
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glUseProgram(graphics.frameMeshShader->program);
    meshUniforms.refresh(*graphics.frameMeshShader);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, graphics.shadowDepthTexture);
    bindColorTexture(textures.gunTexture);
    glUniform1f(meshUniforms.lampShare, gunLampShare);
    glUniform1f(meshUniforms.ownLight, gunOwnLight);
    drawLit(glm::inverse(view) * held, graphics.projectionMatrix * view, lightViewProjection(),
            [&world] { drawGeometry(*world.level.gunMesh->geometry); });
    glUniform1f(meshUniforms.lampShare, 1.0f);
    glUniform1f(meshUniforms.ownLight, 0.0f);
    glDisable(GL_SCISSOR_TEST);
}

// A driver makes its code for a program and a way of drawing when first drawn so: on a software
// renderer that takes a quarter of a second for the full programs, which the first shot (the
// first frame that needs them) would stand still for. An early frame draws the scene and the gun
// with them once, under its own scene: over the title, or before a player has moved.
void warmFullPrograms(const World& world, GLuint target) {
    const bool wanted = graphics.lampOnlyWanted;
    graphics.lampOnlyWanted = false;
    scenePass(world, target, 1);
    drawGun(world);
    graphics.lampOnlyWanted = wanted;
}

} // namespace

void renderFrame(const World& world, const SettingsRecord& settings, const PictureSwitches& switches,
                 const GhostStand& ghost) {
    graphics.choices = PictureChoices{settings.fieldOfView, settings.brightness, settings.motionBlur,
                                      settings.darknessVignette, settings.ghost};
    graphics.ghost = ghost;
    if (graphics.framesDrawn > 0 || world.game.over()) loadEndPictures();
    const bool warming = graphics.framesDrawn == warmingFrame;
    graphics.framesDrawn = std::min(graphics.framesDrawn + 1, warmingFrame + 1);
    applyRenderOptions(switches);
    sendFlashlight(world.lamp);
    // Full-screen passes cover every pixel and each stands on its own: no depth test between them.
    if (world.game.over()) {
        // The picture's art as large as the window holds it, on black: no scene is drawn under it.
        glDisable(GL_DEPTH_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, graphics.window);
        glViewport(0, 0, graphics.pictureSize.x, graphics.pictureSize.y);
        glClear(GL_COLOR_BUFFER_BIT);
        const Texture* picture =
            world.game.phase == GamePhase::Lost ? losePictureFor(world.game.lossCause) : textures.winPicture;
        const glm::ivec4 art = fittedImage(graphics.pictureSize.x, graphics.pictureSize.y, picture->shape());
        glViewport(art.x, art.y, art.z, art.w);
        picturePass(picture->id, art.z, art.w);
        glViewport(0, 0, graphics.pictureSize.x, graphics.pictureSize.y);
        glEnable(GL_DEPTH_TEST);
        keepViewForBlur();
        return;
    }
    // The player's field of view, as the settings have it now.
    graphics.projectionMatrix =
        buildProjectionMatrix(graphics.choices.fieldOfView, float(graphics.pictureSize.x) / float(graphics.pictureSize.y));
    // Every frame notes its view, blurred or not: the blur smears by how far the view really moved
    // since the frame before, never from a view of the last time the player sprinted.
    graphics.viewProjectionMatrix = graphics.projectionMatrix * cameraView(*world.level.player);
    // A sprinting view that moved smears, and its scene is drawn smaller: the smear has no fine
    // detail to lose (the debug inset shows the scene whole). A view that stood still is drawn as
    // a standing player's is.
    const bool blurred =
        world.pace.sprinting && graphics.choices.motionBlur && viewSmearPixels(world) >= stillSmearPixels;
    const int sceneShrink = blurred && !world.rules.showDebugInfo ? blurShrink : 1;
    // A frame that no pass after the scene reads (no blur, no cel shading, no debug inset) is drawn
    // straight into the frame's target: no scene image, no copy of it.
    const bool postProcessed = blurred || graphics.switches.celShading || world.rules.showDebugInfo;
    // The wire frame is a view of the scene: the shadow and scene passes draw lines, while the
    // full-screen passes and the bar stay filled (as lines they would show two triangle edges).
    glPolygonMode(GL_FRONT_AND_BACK, graphics.switches.wireFrame ? GL_LINE : GL_FILL);
    shadowPass(world);
    if (warming) warmFullPrograms(world, postProcessed ? graphics.sceneFramebuffer : frameTarget());
    scenePass(world, postProcessed ? graphics.sceneFramebuffer : frameTarget(), sceneShrink);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (world.rules.showDebugInfo) physicsDebugView(world);

    glDisable(GL_DEPTH_TEST);
    if (postProcessed) {
        // The post-processing chain: each pass reads the image the one before it made, the last
        // draws into the frame. Two passes at most, so one image between them is enough.
        void (*passes[2])(const World& world, GLuint source) = {};
        int count = 0;
        if (blurred) passes[count++] = motionBlurPass;
        if (graphics.switches.celShading) passes[count++] = celShadingPass;
        if (count == 0) passes[count++] = [](const World&, GLuint source) { plainCopyPass(source); };
        GLuint image = graphics.sceneColorTexture;
        for (int i = 0; i < count; ++i) {
            glBindFramebuffer(GL_FRAMEBUFFER, i == count - 1 ? frameTarget() : graphics.postFramebuffer);
            passes[i](world, image);
            image = graphics.postColorTexture;
        }
        // The debug view's inset: the scene as it was drawn, in the lower left corner.
        if (world.rules.showDebugInfo) picturePass(graphics.sceneColorTexture, 256, 256);
    }
    noteGunSway(world);
    drawGun(world);
    glDisable(GL_DEPTH_TEST);
    brightnessPass();
    drawAimMark(world);
    glEnable(GL_DEPTH_TEST);
    keepViewForBlur();
}

} // namespace brelt
