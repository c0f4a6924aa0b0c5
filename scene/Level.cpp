// Level loader: the level's four models, then the description file read by readLevelText and
// built into the player, the darkness and the enemies.
#include "scene/Scene.h"
#include "state/State.h"
#include "content/Content.h"

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace brelt {

std::vector<scene::Mesh*> loadMeshes(const std::string& path, ShaderProgram* shader, btDiscreteDynamicsWorld* world,
                                     std::vector<scene::Mesh*> list) {
    const glm::mat4 identity(1.0f);
    for (const aiMesh* mesh : loadTriangleMeshes(path)) list.push_back(new scene::Mesh(mesh, identity, shader, world));
    return list;
}

namespace {
template <typename List>
void deleteAll(List& list) {
    for (auto* element : list) delete element;
    list.clear();
}
} // namespace

void unloadLevel() {
    // Every body leaves the world before its owner goes.
    std::vector<scene::SceneObject*> owners;
    for (const auto* list : {&wallMeshes, &floorMeshes, &crateMeshes}) owners.insert(owners.end(), list->begin(), list->end());
    owners.insert(owners.end(), enemies.begin(), enemies.end());
    if (player) owners.push_back(player);
    for (scene::SceneObject* owner : owners) owner->detach(physics.dynamicsWorld);
    deleteAll(wallMeshes);
    deleteAll(floorMeshes);
    deleteAll(crateMeshes);
    deleteAll(enemies);
    delete player;
    player = nullptr;
    delete darkness;
    darkness = nullptr;
    delete finishMesh;
    finishMesh = nullptr;
    // The meshes copied what they needed from the imports into GL buffers and bodies.
    releaseImporters();
}

void loadLevel(int levelNumber) {
    const std::string number = std::to_string(levelNumber);
    std::string path = "Brelt/level" + number + ".blt";
    std::string prefix = "Brelt/OBJ/Level" + number + "/level" + number + "_";
    if (!levelFile.empty()) { // chosen on the command line: its models lie beside it
        path = levelFile;
        const std::string::size_type slash = path.rfind('/');
        prefix = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "OBJ/Level1/level1_";
    }
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) fatalError("Failed to open level file " + path);

    // Walls and floor make the level: a model without a triangle mesh (an empty or broken file)
    // is fatal. Crates are optional: a level may have none.
    for (const auto& [name, meshes] : {std::pair{"walls.obj", &wallMeshes}, std::pair{"floor.obj", &floorMeshes}}) {
        *meshes = loadMeshes(prefix + name, graphics.meshShader, physics.dynamicsWorld, *meshes);
        if (meshes->empty()) fatalError("Model " + prefix + name + " has no triangle mesh");
    }
    crateMeshes = loadMeshes(prefix + "crates.obj", graphics.meshShader, physics.dynamicsWorld, crateMeshes);
    const glm::mat4 identity(1.0f);
    finishMesh = new scene::Mesh(loadFirstMesh(prefix + "finish.obj"), identity, graphics.meshShader);

    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    file.close();
    LevelDescription level;
    std::string error;
    if (!readLevelText(path, text, level, error)) fatalError(error);

    // In the file's order: the physics world pairs bodies by the order they were made.
    auto buildPlayer = [&] {
        player = new scene::Player(level.player.x, level.player.y, level.player.z);
        scene::setUpPlayerPhysics();
    };
    auto buildEnemies = [&] {
        if (level.enemies.empty()) return;
        // Every enemy is the same figure with the same sphere: one import of each model and one
        // set of GL buffers serve them all.
        const scene::SharedGeometry sphere = scene::shareGeometry(loadFirstMesh("Brelt/OBJ/sphere.obj"), graphics.meshShader);
        const scene::SharedGeometry figure = scene::shareGeometry(loadFirstMesh("Brelt/OBJ/enemy.obj"), graphics.meshShader);
        for (size_t i = 0; i < level.enemies.size(); ++i) {
            const glm::vec3 at = level.enemies[i];
            enemies.push_back(new scene::Enemy(identity, identity, figure, sphere, graphics.meshShader, int(i)));
            scene::Enemy* enemy = enemies.back();
            enemy->setUp(graphics.projectionMatrix);
            enemy->createBody(at.x, float(double(at.y) - double(enemyBodyBelowMark)), at.z, physics.dynamicsWorld);
        }
    };
    if (level.enemiesFirst) buildEnemies();
    buildPlayer();
    if (!level.enemiesFirst) buildEnemies();
    if (!std::isnan(level.horizontalAngle)) horizontalAngle = level.horizontalAngle;
    if (!std::isnan(level.verticalAngle)) verticalAngle = level.verticalAngle;
    darkness = new scene::Darkness(loadFirstMesh("Brelt/OBJ/Darkness.obj"), identity, graphics.meshShader, level.darkness.x,
                                   level.darkness.y, level.darkness.z, darknessMovingSpeed);
}

} // namespace brelt
