// Meshes and model import: per-corner buffers, appending import, triangulation, skipped line
// meshes, fatal import failures, and the physics debug line drawer.
#include "support/TestSupport.h"

#include "app/App.h"
#include "gpu/Gpu.h"
#include "gameplay/Gameplay.h"
#include "render/Render.h"
#include "scene/Scene.h"
#include "ui/Ui.h"

#include <assimp/scene.h>
#include <btBulletDynamicsCommon.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <thread>

using namespace brelt;
using testing_support::testWorld;
using testing_support::GameFolder;
using testing_support::GameWorld;
namespace fs = std::filesystem;

namespace {
GLint bufferSize(GLenum target, GLuint buffer) {
    GLint size = 0;
    glBindBuffer(target, buffer);
    glGetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
    glBindBuffer(target, 0);
    return size;
}

std::string threeTriangles(const std::string& prefix, int first) {
    std::string text;
    for (int i = 0; i < 3; ++i) {
        const int x = first + i;
        text += "o " + prefix + std::to_string(i) + "\n";
        text += "v " + std::to_string(x) + " 0 0\nv " + std::to_string(x + 1) + " 0 0\nv " + std::to_string(x) +
                " 0 1\n";
        text += "f -3 -2 -1\n";
    }
    return text;
}
// An off-screen target of one texture, `attachment` (colour or depth), bound with its viewport set
// while it lives.
struct TextureTarget {
    GLuint framebuffer = 0, texture = 0;
    TextureTarget(GLenum internalFormat, GLenum format, GLenum type, GLenum attachment, int width, int height) {
        glGenFramebuffers(1, &framebuffer);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), width, height, 0, format, type, nullptr);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, 0);
        glViewport(0, 0, width, height);
    }
    ~TextureTarget() {
        releaseFramebuffer(framebuffer);
        releaseTextureName(texture);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
};
} // namespace

TEST(Mesh, PerCornerBuffersAndIndices) {
    GameFolder folder;
    GameWorld world;
    folder.write("box.obj", testing_support::boxObj(0, 0, 0, 1, 2, 3));
    const aiMesh* source = loadFirstMesh("box.obj");
    ASSERT_EQ(source->mNumFaces, 12u);
    scene::Mesh mesh(source, glm::mat4(1.0f));
    const int corners = 36;
    EXPECT_EQ(mesh.geometry->vertexCount, corners);
    EXPECT_EQ(mesh.geometry->indexCount, corners);
    EXPECT_FALSE(mesh.geometry->buffers) << "its buffers are made where it is first drawn";
    drawGeometry(*mesh.geometry);
    ASSERT_TRUE(mesh.geometry->buffers);
    const GeometryBuffers& made = *mesh.geometry->buffers;
    EXPECT_EQ(bufferSize(GL_ARRAY_BUFFER, made.position), 12 * corners);
    EXPECT_EQ(bufferSize(GL_ARRAY_BUFFER, made.uv), 8 * corners);
    EXPECT_EQ(bufferSize(GL_ARRAY_BUFFER, made.normal), 12 * corners);
    EXPECT_EQ(bufferSize(GL_ELEMENT_ARRAY_BUFFER, made.index), 4 * corners);
    for (int k = 0; k < corners; ++k) ASSERT_EQ(mesh.geometry->indices[k], unsigned(k));
    // Normals arrive as given: the first face is the -x side.
    EXPECT_FLOAT_EQ(mesh.geometry->normals[0], -1.0f);
    GLint bound = -1;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    const GLuint vertexArray = made.vertexArray, buffer = made.position;
    mesh.geometry->release();
    EXPECT_FALSE(glIsVertexArray(vertexArray));
    EXPECT_FALSE(glIsBuffer(buffer));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(Mesh, CollisionVariantAddsAStaticBody) {
    GameFolder folder;
    GameWorld world;
    folder.write("floor.obj", testing_support::boxObj(-10, -1, -10, 10, 0, 10));
    const int before = testWorld().physics.dynamicsWorld->getNumCollisionObjects();
    testWorld().level.floorMeshes = loadMeshes("floor.obj", testWorld().physics.dynamicsWorld, testWorld().level.floorMeshes);
    ASSERT_EQ(testWorld().physics.dynamicsWorld->getNumCollisionObjects(), before + 1);
    const btCollisionObject* body = testWorld().physics.dynamicsWorld->getCollisionObjectArray()[before];
    EXPECT_EQ(body->getCollisionShape()->getShapeType(), TRIANGLE_MESH_SHAPE_PROXYTYPE);
    EXPECT_TRUE(body->isStaticObject());
    EXPECT_EQ(body->getBroadphaseHandle()->m_collisionFilterGroup, int(btBroadphaseProxy::StaticFilter));
}

TEST(ModelImport, AppendsQuadsTriangulatedLinesSkipped) {
    GameFolder folder;
    GameWorld world;
    folder.write("two.obj", threeTriangles("a", 0).substr(0, threeTriangles("a", 0).find("o a2")));
    folder.write("three.obj", threeTriangles("b", 10));
    folder.write("quad.obj", "o quad\nv 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\nf 1 2 3 4\n");
    folder.write("lines.obj", "o mixed\nv 0 0 0\nv 1 0 0\nv 0 0 1\nf 1 2 3\nl 1 2\nl 2 3\n");
    folder.write("empty.obj", "# a model with nothing in it but this comment line\n# and one more\n");

    std::vector<scene::Mesh*> list;
    list = loadMeshes("two.obj", testWorld().physics.dynamicsWorld, list);
    ASSERT_EQ(list.size(), 2u);
    list = loadMeshes("three.obj", testWorld().physics.dynamicsWorld, list);
    ASSERT_EQ(list.size(), 5u);
    const float firstX[] = {0, 1, 10, 11, 12};
    for (size_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(list[i]->geometry->positions[0], firstX[i]) << i;

    const aiMesh* quad = loadFirstMesh("quad.obj");
    EXPECT_EQ(quad->mNumFaces, 2u);
    // Imported data stays valid across later imports.
    const aiMesh* again = loadFirstMesh("quad.obj");
    EXPECT_NE(quad, again);
    EXPECT_EQ(quad->mNumFaces, 2u);
    EXPECT_TRUE(quad->HasNormals());

    const size_t before = list.size();
    list = loadMeshes("lines.obj", testWorld().physics.dynamicsWorld, list);
    ASSERT_EQ(list.size(), before + 1);
    EXPECT_EQ(list.back()->geometry->vertexCount, 3);
    list = loadMeshes("empty.obj", testWorld().physics.dynamicsWorld, list);
    EXPECT_EQ(list.size(), before + 1);
    testWorld().level.wallMeshes = list; // released by tear-down
}

// A level's models read ahead on a thread of their own: the caller goes on at once while a model
// of nearly a million triangles is read, and the loads that follow are served from what was read
// (the files are gone from the disk by then).
TEST(ModelImport, ModelsReadAheadLetTheCallerGoOnAndServeTheLoads) {
    GameFolder folder;
    constexpr int side = 700; // quads a side: 980,000 triangles
    std::string grid = "o grid\n";
    grid.reserve(size_t(side + 1) * (side + 1) * 24 + size_t(side) * side * 48);
    char line[96];
    for (int i = 0; i <= side; ++i)
        for (int j = 0; j <= side; ++j) {
            std::snprintf(line, sizeof line, "v %d 0 %d\n", i, j);
            grid += line;
        }
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            const int a = i * (side + 1) + j + 1, b = a + 1, c = a + side + 1, d = c + 1;
            std::snprintf(line, sizeof line, "f %d %d %d\nf %d %d %d\n", a, b, d, a, d, c);
            grid += line;
        }
    folder.write("grid.obj", grid);
    folder.write("quad.obj", "o quad\nv 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\nf 1 2 3 4\n");
    readModelsAhead({"grid.obj", "quad.obj"});
    EXPECT_FALSE(modelsReadAhead()) << "read before the caller went on";
    int waits = 0;
    while (!modelsReadAhead()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ++waits;
    }
    EXPECT_GT(waits, 0);
    fs::remove("grid.obj");
    fs::remove("quad.obj");
    const std::vector<const aiMesh*> meshes = loadTriangleMeshes("grid.obj");
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0]->mNumFaces, unsigned(2 * side * side));
    EXPECT_EQ(loadFirstMesh("quad.obj")->mNumFaces, 2u);
    forgetModelsReadAhead();
    releaseImporters();
}

TEST(ModelImport, BrokenModelsAreFatal) {
    GameFolder folder;
    folder.write("lines.obj", "v 0 0 0\nv 1 0 0\nl 1 2\n");
    const struct {
        const char* arguments;
        const char* message;
    } cases[] = {{"first-mesh missing.obj", "Failed to import model missing.obj: "},
                 {"meshes missing.obj", "Failed to import model missing.obj: "},
                 {"first-mesh lines.obj", "Model lines.obj has no triangle mesh"}};
    for (const auto& c : cases) {
        const auto result = testing_support::probe(folder.path(), c.arguments);
        EXPECT_EQ(result.exitCode, 255) << c.arguments;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
        EXPECT_EQ(result.output.find("imported"), std::string::npos);
    }
}

TEST(DebugDrawer, CollectsLinesUntilDrawnThroughTheViewAndWarnsVerbatim) {
    testing_support::glContext();
    TextureTarget target(GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, GL_COLOR_ATTACHMENT0, 64, 64);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    ShaderProgram lines("Brelt/Shader/lineShader.vert", "Brelt/Shader/lineShader.frag");
    GLDebugDrawer drawer;
    EXPECT_EQ(drawer.getDebugMode(), 0);
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    // Nothing is drawn while the world hands lines over; one call draws them all, once.
    drawer.drawLine(btVector3(0, 0, 0), btVector3(2, 0, 0), btVector3(1, 0, 0));
    drawer.drawLine(btVector3(5, 5, 0), btVector3(6, 6, 0), btVector3(0, 1, 0)); // off the view
    glEndQuery(GL_PRIMITIVES_GENERATED);
    GLuint primitives = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
    EXPECT_EQ(primitives, 0u);
    // The view halves x: the red line from x 0 to 2 ends at the right edge of the view.
    const glm::mat4 halfX = glm::scale(glm::mat4(1.0f), glm::vec3(0.5f, 1.0f, 1.0f));
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    EXPECT_EQ(drawer.drawCollected(lines.program, halfX), 2u);
    EXPECT_EQ(drawer.drawCollected(lines.program, halfX), 0u);
    glEndQuery(GL_PRIMITIVES_GENERATED);
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
    EXPECT_EQ(primitives, 2u);

    // The line runs along y = 0, the border between the two middle rows.
    unsigned char pixels[64 * 64 * 3];
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 64, 64, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    int red = 0, other = 0;
    for (int i = 0; i < 64 * 64; ++i) {
        const unsigned char* p = pixels + 3 * i;
        if (p[0] > 200 && p[1] < 50 && p[2] < 50) ++red;
        else if (p[0] + p[1] + p[2] > 0) ++other;
    }
    EXPECT_GE(red, 30); // the right half of the middle row
    EXPECT_LE(red, 33);
    EXPECT_EQ(other, 0);

    drawer.setDebugMode(1);
    EXPECT_EQ(drawer.getDebugMode(), 1);
    EXPECT_EQ(testing_support::captureStdout([&] { drawer.reportErrorWarning("100% sure %s %d\n"); }),
              "100% sure %s %d\n");

    glDeleteQueries(1, &query);
    glEnable(GL_DEPTH_TEST);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A level's meshes are drawn piece by piece, each pass only the pieces its view can hold: level 1's
// walls come in several pieces of the ground's squares, a view into the start room draws a part
// of them and leaves the depth it makes exactly as drawing them whole does; a view away from the
// level draws none. Models (the finish seen through) stay whole, in the file's order.
TEST(Mesh, ALevelsMeshIsDrawnOnlyWhereItsViewReaches) {
    GameFolder folder;
    GameWorld world(true);
    const scene::Mesh& walls = *testWorld().level.wallMeshes.at(0);
    const MeshGeometry& pieces = *walls.geometry;
    ASSERT_GE(pieces.pieces.size(), 4u);
    GLsizei counted = 0;
    std::size_t shortPieces = 0;
    for (const MeshGeometry::Piece& piece : pieces.pieces) {
        EXPECT_EQ(piece.firstIndex, counted);
        counted += piece.indexCount;
        if (piece.high.x - piece.low.x <= 2 * pieceSide && piece.high.z - piece.low.z <= 2 * pieceSide) ++shortPieces;
    }
    EXPECT_GE(shortPieces, pieces.pieces.size() / 2) << "the long merged faces in pieces of their own";
    EXPECT_EQ(counted, pieces.indexCount);
    EXPECT_EQ(testWorld().level.finishMesh->geometry->pieces.size(), 1u);

    // Whether a box can show through a view from the origin along +z (far plane 100).
    const glm::mat4 view = glm::perspective(glm::radians(60.0f), 4.0f / 3.0f, 0.1f, 100.0f) *
                           glm::lookAt(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 1.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    const struct {
        glm::vec3 low, high;
        bool shows;
    } boxes[] = {{{-1, -1, 10}, {1, 1, 12}, true},      // ahead
                 {{-1, -1, -12}, {1, 1, -10}, false},   // behind
                 {{-60, -1, 10}, {-50, 1, 12}, false},  // beside, out of the view's width
                 {{-60, -1, 10}, {60, 1, 12}, true},    // across the whole view, corners all outside
                 {{-1, -1, 150}, {1, 1, 160}, false},   // beyond the far plane
                 {{-1, -1, -5}, {1, 1, 500}, true}};    // from behind the eye to beyond the far plane
    for (const auto& box : boxes)
        EXPECT_EQ(boxMayShow(view, box.low, box.high), box.shows) << box.low.x << " " << box.low.z;

    // Depth only, into a target of its own: the start view drawn whole and piece by piece.
    TextureTarget target(GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, GL_DEPTH_ATTACHMENT, 256, 192);
    glDrawBuffer(GL_NONE); // the target's own, gone with it
    const GLuint program = graphicsState().depthShader->program;
    glUseProgram(program);
    GLuint query = 0;
    glGenQueries(1, &query);
    const auto drawn = [&](const glm::mat4& viewProjection, bool whole, std::vector<float>& depths) {
        glUniformMatrix4fv(glGetUniformLocation(program, "depthMVP"), 1, GL_FALSE, &viewProjection[0][0]);
        glClear(GL_DEPTH_BUFFER_BIT);
        glBeginQuery(GL_PRIMITIVES_GENERATED, query);
        if (whole) drawGeometry(*walls.geometry);
        else drawGeometrySeen(*walls.geometry, viewProjection * walls.modelMatrix);
        glEndQuery(GL_PRIMITIVES_GENERATED);
        GLuint primitives = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
        depths.assign(256 * 192, 0.0f);
        glReadPixels(0, 0, 256, 192, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
        return primitives;
    };
    const glm::vec3 eye = testWorld().level.player->position;
    const glm::mat4 startView = glm::perspective(glm::radians(45.0f), 4.0f / 3.0f, 0.1f, 100.0f) *
                                glm::lookAt(eye, eye + glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    std::vector<float> whole, seen;
    const GLuint all = drawn(startView, true, whole), some = drawn(startView, false, seen);
    EXPECT_EQ(all, GLuint(pieces.indexCount / 3));
    EXPECT_GT(some, 0u);
    EXPECT_LT(some, all * 3 / 4);
    EXPECT_TRUE(seen == whole) << "the same depth to the bit";
    EXPECT_LT(*std::min_element(seen.begin(), seen.end()), 1.0f) << "walls in view";
    const glm::mat4 away = glm::perspective(glm::radians(45.0f), 4.0f / 3.0f, 0.1f, 100.0f) *
                           glm::lookAt(glm::vec3(0.0f, 500.0f, 0.0f), glm::vec3(0.0f, 600.0f, 0.0f), glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(drawn(away, false, seen), 0u);

    glDeleteQueries(1, &query);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The enemies and the darkness are drawn in a pass only when its view can hold them: a frame at
// level 1's start with every one of them moved far out of sight makes exactly the triangles of a
// frame without them (none of their thousands of corners shaded in any pass), and one standing
// ahead in the lamp's light adds its own.
TEST(Mesh, ModelsOutOfEveryViewCostNoTriangles) {
    GameFolder folder;
    GameWorld world(true);
    LevelRecord& level = testWorld().level;
    ASSERT_GE(level.enemies.size(), 2u);
    ASSERT_NE(level.darkness, nullptr);
    turnView(testWorld(), {0.0f, 0.0f}); // the view and the lamp as the first frame has them
    placeFlashlight(testWorld());
    GLuint query = 0;
    glGenQueries(1, &query);
    const auto frameTriangles = [&] {
        glBeginQuery(GL_PRIMITIVES_GENERATED, query);
        renderFrame(testWorld(), testing_support::testSession().settings, pictureSwitches());
        glEndQuery(GL_PRIMITIVES_GENERATED);
        GLuint primitives = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
        return primitives;
    };
    const auto moveBy = [](scene::SceneObject& object, glm::vec3 by) { object.modelMatrix = glm::translate(glm::mat4(1.0f), by) * object.modelMatrix; };
    const glm::vec3 away(0.0f, -5000.0f, 0.0f);
    for (scene::Enemy* enemy : level.enemies)
        for (scene::Mesh* part : {enemy->bodyMesh, enemy->sphereMesh, enemy->eyesMesh}) moveBy(*part, away);
    moveBy(*level.darkness, away);
    frameTriangles(); // the frames that load and make what start-up left for later
    frameTriangles();
    frameTriangles();
    const GLuint outOfSight = frameTriangles();
    std::vector<scene::Enemy*> enemies;
    std::swap(enemies, level.enemies);
    scene::Darkness* darkness = std::exchange(level.darkness, nullptr);
    const GLuint without = frameTriangles();
    EXPECT_EQ(outOfSight, without);
    // One creature ten units ahead of the player, in the lamp's light.
    level.enemies = {enemies.front()};
    scene::Enemy& ahead = *enemies.front();
    const glm::vec3 to = level.player->position + 10.0f * glm::normalize(testWorld().lamp.direction);
    const glm::vec3 by = to - glm::vec3(ahead.bodyMesh->modelMatrix[3]);
    for (scene::Mesh* part : {ahead.bodyMesh, ahead.sphereMesh, ahead.eyesMesh}) moveBy(*part, by);
    EXPECT_GT(frameTriangles(), without + 300) << "the creature ahead is drawn";
    level.enemies = enemies;
    level.darkness = darkness;
    glDeleteQueries(1, &query);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
