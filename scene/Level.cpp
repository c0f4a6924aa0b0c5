// Level loader: the level's four models, then the description file read by readLevelText and
// built into the player, the darkness and the enemies.
#include "scene/Scene.h"
#include "state/State.h"
#include "content/Content.h"
#include "maze/Maze.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>
#include <string>
#include <utility>
#include <vector>

namespace brelt {

std::vector<scene::Mesh*> loadMeshes(const std::string& path, btDiscreteDynamicsWorld* world,
                                     std::vector<scene::Mesh*> list, bool drawn) {
    const glm::mat4 identity(1.0f);
    for (const aiMesh* mesh : loadTriangleMeshes(path)) list.push_back(new scene::Mesh(mesh, identity, world, drawn));
    return list;
}

namespace {
template <typename List>
void deleteAll(List& list) {
    for (auto* element : list) delete element;
    list.clear();
}
} // namespace

void unloadLevel(World& world) {
    LevelRecord& level = world.level;
    // Every body leaves the world before its owner goes.
    std::vector<scene::SceneObject*> owners;
    for (const auto* list : {&level.wallMeshes, &level.floorMeshes, &level.crateMeshes}) owners.insert(owners.end(), list->begin(), list->end());
    owners.insert(owners.end(), level.enemies.begin(), level.enemies.end());
    if (level.player) owners.push_back(level.player);
    for (scene::SceneObject* owner : owners) owner->detach(world.physics.dynamicsWorld);
    level.fixedBodies.clear();
    deleteAll(level.wallMeshes);
    deleteAll(level.floorMeshes);
    deleteAll(level.crateMeshes);
    deleteAll(level.enemies);
    deleteAll(level.fallingEnemies); // out of the world since they were shot
    delete level.player;
    level.player = nullptr;
    delete level.darkness;
    level.darkness = nullptr;
    delete level.finishMesh;
    level.finishMesh = nullptr;
    delete level.ghostMesh;
    level.ghostMesh = nullptr;
    delete level.gunMesh;
    level.gunMesh = nullptr;
    // The meshes copied what they needed from the imports into GL buffers and bodies.
    releaseImporters();
}

namespace {
// The figures every level shows, beside its own four models.
constexpr const char* ghostModel = "Brelt/OBJ/ghost.obj";
constexpr const char* gunModel = "Brelt/OBJ/gun.obj";
constexpr const char* sphereModel = "Brelt/OBJ/sphere.obj";
constexpr const char* enemyModel = "Brelt/OBJ/enemy.obj";
constexpr const char* eyesModel = "Brelt/OBJ/eyes.obj";
constexpr const char* darknessModel = "Brelt/OBJ/Darkness.obj";
} // namespace

std::vector<std::string> levelModelFiles(const std::string& levelFile) {
    std::vector<std::string> files;
    for (const char* name : maze::levelModelNames) files.push_back(maze::levelModelPrefix(levelFile) + name);
    for (const char* figure : {ghostModel, gunModel, sphereModel, enemyModel, eyesModel, darknessModel}) files.push_back(figure);
    return files;
}

std::string levelPath(int levelNumber) {
    return "Brelt/level" + std::to_string(levelNumber) + ".blt";
}

void loadLevel(World& world, const std::string& path) {
    LevelRecord& level = world.level;
    btDiscreteDynamicsWorld* const bodies = world.physics.dynamicsWorld;
    const std::string prefix = maze::levelModelPrefix(path);
    level.file = path;
    std::string text;
    if (!readWholeFile(path, text)) fatalError("Failed to open level file " + path);

    // Walls and floor make the level: a model without a triangle mesh (an empty or broken file)
    // is fatal. Crates are optional: a level may have none.
    for (const auto& [name, meshes] : {std::pair{"walls.obj", &level.wallMeshes}, std::pair{"floor.obj", &level.floorMeshes}}) {
        *meshes = loadMeshes(prefix + name, bodies, *meshes, !level.unseen);
        if (meshes->empty()) fatalError("Model " + prefix + name + " has no triangle mesh");
    }
    level.crateMeshes = loadMeshes(prefix + "crates.obj", bodies, level.crateMeshes, !level.unseen);
    for (const auto* list : {&level.wallMeshes, &level.floorMeshes, &level.crateMeshes})
        for (const scene::Mesh* mesh : *list)
            if (mesh->staticBody && mesh->staticBody->body) level.fixedBodies.push_back(mesh->staticBody->body.get());
    // What only shows is not read for a level played unseen.
    const auto shown = [&level](const std::string& model) { return level.unseen ? nullptr : loadFirstMesh(model); };
    const glm::mat4 identity(1.0f);
    level.finishMesh = new scene::Mesh(shown(prefix + "finish.obj"), identity);
    level.ghostMesh = level.unseen ? nullptr : new scene::Mesh(shown(ghostModel), identity);
    level.gunMesh = level.unseen ? nullptr : new scene::Mesh(shown(gunModel), identity);

    LevelDescription description;
    std::string error;
    if (!readLevelText(path, text, description, error)) fatalError(error);

    // In the file's order: the physics world pairs bodies by the order they were made.
    auto buildPlayer = [&] {
        level.playerStart = description.player;
        level.player = new scene::Player(description.player.x, description.player.y, description.player.z,
                                         bodies);
        // The contact callback finds the World a touch happened in through the player's capsule.
        level.player->ghostObject()->setUserPointer(&world);
    };
    auto buildEnemies = [&] {
        if (description.enemies.empty()) return;
        // Every enemy is the same figure with the same sphere: one import of each model and one
        // set of GL buffers serve them all.
        const SharedGeometry sphere = shareGeometry(shown(sphereModel));
        const SharedGeometry figure = shareGeometry(shown(enemyModel));
        const SharedGeometry eyes = shareGeometry(shown(eyesModel));
        for (size_t i = 0; i < description.enemies.size(); ++i) {
            const glm::vec3 mark = description.enemies[i];
            const glm::vec3 at(mark.x, float(double(mark.y) - double(enemyBodyBelowMark)), mark.z);
            level.enemies.push_back(new scene::Enemy(figure, eyes, sphere, int(i), at, bodies));
        }
    };
    if (description.enemiesFirst) buildEnemies();
    buildPlayer();
    if (!description.enemiesFirst) buildEnemies();
    if (!std::isnan(description.horizontalAngle)) world.horizontalAngle = description.horizontalAngle;
    if (!std::isnan(description.verticalAngle)) world.verticalAngle = description.verticalAngle;
    level.darkness = new scene::Darkness(shown(darknessModel), identity, description.darkness.x,
                                         description.darkness.y, description.darkness.z, darknessMovingSpeed);
}

} // namespace brelt
