// Public face of the game's content as files: model import, the meshes' geometry with the pieces
// a view can hold, and the level file's text. No GL: a level is loaded from here without a window.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <glm/glm.hpp>

struct aiMesh;

namespace brelt {

// What the renderer made of a geometry to draw it (its GL buffers): made where it is first drawn,
// released with the geometry.
struct GeometryBuffers;

// Per-corner geometry of one imported triangle mesh, as the renderer draws it (its buffers made
// from these arrays when it is first drawn).
struct MeshGeometry {
    float* positions = nullptr;
    float* normals = nullptr;
    float* uvs = nullptr;
    std::uint32_t* indices = nullptr;
    int vertexCount = 0;
    int indexCount = 0;
    // Made by the renderer the first time it draws the geometry, which is otherwise read-only to it.
    mutable std::shared_ptr<GeometryBuffers> buffers;
    // The triangles in pieces, each with the box that holds it (in model space). Built in pieces,
    // as the level's walls, floor and crates are, a piece is the triangles whose middles stand on
    // one square of `pieceSide` of the ground (those longer than a square apart); otherwise the
    // whole is one piece, its triangles in the file's order (as for a model seen through, whose
    // triangles blend in that order).
    struct Piece {
        int firstIndex = 0, indexCount = 0;
        glm::vec3 low{0.0f}, high{0.0f};
    };
    std::vector<Piece> pieces;

    void build(const aiMesh* source, bool inPieces = false);
    // Whether any of it can show through `modelViewProjection`: a model wholly out of a pass's
    // view costs nothing in it, not even its corners' shading.
    bool mayShow(const glm::mat4& modelViewProjection) const;
    void release();
};
// The side of a piece of a level's mesh: eight cells of the maze.
constexpr float pieceSide = 64.0f;
// True when some of the box from `low` to `high` may lie inside the view `modelViewProjection`
// makes: false only when all its corners are beyond one of the view's sides.
bool boxMayShow(const glm::mat4& modelViewProjection, glm::vec3 low, glm::vec3 high);

// Geometry drawn by several objects: every enemy is the same figure and sphere, so one import and
// one set of buffers serve them all. Released with the last holder.
using SharedGeometry = std::shared_ptr<MeshGeometry>;
SharedGeometry shareGeometry(const aiMesh* source, bool inPieces = false);

// Post-processing flags of every import: tangents, triangulate, normals, sort by type, uvs.
constexpr unsigned int importFlags = 0x48029;

// Every triangle mesh of the file, in the file's order; valid until releaseImporters.
std::vector<const aiMesh*> loadTriangleMeshes(const std::string& path);
// The first triangle mesh of the file; stays valid until releaseImporters.
const aiMesh* loadFirstMesh(const std::string& path);
// Frees every importer this thread made so far (the scene of the last one included); each thread
// imports with importers of its own.
void releaseImporters();
// Imports the model files on a thread of their own (each checked as an import here would be), so
// that the window can go on answering while a large one is read; the loads that follow take them
// from there, and what could not be read is told when it is asked for. Whether that thread has
// finished; and what it read forgotten (once the level is loaded, or given up).
void readModelsAhead(const std::vector<std::string>& paths);
bool modelsReadAhead();
void forgetModelsReadAhead();

// What a level description file says. Angles the file leaves out stay unset (NaN).
struct LevelDescription {
    glm::vec3 player{0.0f};
    glm::vec3 darkness{0.0f};
    float horizontalAngle = NAN, verticalAngle = NAN;
    std::vector<glm::vec3> enemies; // positions as written (the loader lowers them by 4)
    bool enemiesFirst = false;      // "enemypos" came before "playerpos": built in that order
};
// The most enemies a level may have. All enemies share one import of their two models and one set
// of GL buffers, so what an enemy adds is its physics body and two small Meshes. Measured on a
// two-core machine without a GPU, busy with the test suite: from launch to the first frame 5.8 s
// with level 1's 12 enemies and 6.3 s with 1000 (peak memory 164 MB and 222 MB); the level load
// alone takes 0.4-0.6 s with 1000. Each enemy awake in the chase costs physics time every frame.
constexpr long maxLevelEnemies = 1000;
// Reads a level description file's text (the path only names it in messages). A broken file
// gives false and the message, with its line; every number is read whole and checked.
bool readLevelText(const std::string& path, const std::string& text, LevelDescription& level, std::string& error);


} // namespace brelt
