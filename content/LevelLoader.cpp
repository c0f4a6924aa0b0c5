// Level loader: the line-oriented level description file plus the level's four models.
#include "content/Content.h"
#include "app/App.h"
#include "scene/Scene.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace brelt {

namespace {

// The description file as lines; a carriage return before the line feed is not part of a line
// and the last line needs no line end.
std::vector<std::string> readLines(std::ifstream& file) {
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

class LevelReader {
public:
    LevelReader(std::string path, std::vector<std::string> lines)
        : path_(std::move(path)), lines_(std::move(lines)) {}

    bool atEnd() const { return next_ >= lines_.size(); }
    const std::string& nextLine() { return lines_[next_++]; }
    size_t linesLeft() const { return lines_.size() - next_; }
    size_t lineNumber() const { return next_; } // of the line read last, counted from 1

    float readReal(const char* key) {
        if (atEnd()) fail(std::string("\"") + key + "\" block runs past the end of the file");
        return float(std::atof(nextLine().c_str()));
    }

    int readInt(const char* key) {
        if (atEnd()) fail(std::string("\"") + key + "\" block runs past the end of the file");
        return std::atoi(nextLine().c_str());
    }

    [[noreturn]] void fail(const std::string& what) const {
        fatalError("Level file " + path_ + " line " + std::to_string(next_) + ": " + what);
    }

private:
    std::string path_;
    std::vector<std::string> lines_;
    size_t next_ = 0;
};

void createEnemies(LevelReader& reader, int count) {
    // Checked before anything is built, so a wild count neither allocates nor loops.
    if (size_t(count) * 3 > reader.linesLeft())
        reader.fail("\"enemypos\" block of " + std::to_string(count) +
                    " enemies runs past the end of the file");
    const glm::mat4 identity(1.0f);
    for (int i = 0; i < count; ++i) {
        const float x = reader.readReal("enemypos");
        const float y = float(double(reader.readReal("enemypos")) - 4.0);
        const float z = reader.readReal("enemypos");
        const aiMesh* sphere = loadFirstMesh("Brelt/OBJ/sphere.obj");
        const aiMesh* figure = loadFirstMesh("Brelt/OBJ/enemy.obj");
        enemies.push_back(new scene::Enemy(identity, identity, figure, sphere, meshShader, i));
        scene::Enemy* enemy = enemies.back();
        enemy->setUp(projectionMatrix);
        enemy->createBody(x, y, z, dynamicsWorld);
    }
}

} // namespace

void loadLevel(int levelNumber) {
    const std::string number = std::to_string(levelNumber);
    const std::string path = "Brelt/level" + number + ".blt";
    std::ifstream levelFile(path);
    if (!levelFile.is_open()) fatalError("Failed to open level file " + path);

    const std::string prefix = "Brelt/OBJ/Level" + number + "/level" + number + "_";
    wallMeshes = loadMeshes(prefix + "walls.obj", meshShader, dynamicsWorld, wallMeshes);
    floorMeshes = loadMeshes(prefix + "floor.obj", meshShader, dynamicsWorld, floorMeshes);
    crateMeshes = loadMeshes(prefix + "crates.obj", meshShader, dynamicsWorld, crateMeshes);
    const glm::mat4 identity(1.0f);
    finishMesh = new scene::Mesh(loadFirstMesh(prefix + "finish.obj"), identity, meshShader);

    LevelReader reader(path, readLines(levelFile));
    levelFile.close();

    int enemyCount = 0;
    bool seenPlayer = false, seenDarkness = false, seenEnemies = false;
    while (!reader.atEnd()) {
        const std::string& key = reader.nextLine();
        if (key == "playerpos") {
            if (seenPlayer) reader.fail("second \"playerpos\"");
            seenPlayer = true;
            const float x = reader.readReal("playerpos");
            const float y = reader.readReal("playerpos");
            const float z = reader.readReal("playerpos");
            player = new scene::Player(x, y, z);
            scene::setUpPlayerPhysics();
        } else if (key == "hAngle") {
            horizontalAngle = reader.readReal("hAngle");
        } else if (key == "vAngle") {
            verticalAngle = reader.readReal("vAngle");
        } else if (key == "darknesspos") {
            if (seenDarkness) reader.fail("second \"darknesspos\"");
            seenDarkness = true;
            const float x = reader.readReal("darknesspos");
            const float y = reader.readReal("darknesspos");
            const float z = reader.readReal("darknesspos");
            darkness = new scene::Darkness(loadFirstMesh("Brelt/OBJ/Darkness.obj"), identity, meshShader,
                                           x, y, z, darknessMovingSpeed);
        } else if (key == "enemycount") {
            enemyCount = reader.readInt("enemycount");
            if (enemyCount < 0) reader.fail("negative \"enemycount\" " + std::to_string(enemyCount));
        } else if (key == "enemypos") {
            if (seenEnemies) reader.fail("second \"enemypos\"");
            seenEnemies = true;
            createEnemies(reader, enemyCount);
        }
        // "lightcount", "lightpos" and unknown lines change nothing.
    }
    if (!seenPlayer) fatalError("Level file " + path + ": no \"playerpos\"");
    if (!seenDarkness) fatalError("Level file " + path + ": no \"darknesspos\"");
}

} // namespace brelt
