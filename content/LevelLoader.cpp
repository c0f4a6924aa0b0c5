// Level loader: the line-oriented level description file plus the level's four models.
#include "content/Content.h"
#include "app/App.h"
#include "scene/Scene.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace brelt {

namespace {

// Every position and angle of a level lies within this: far beyond any maze, and small enough
// that distances and the win line still compare sensibly in single precision.
constexpr double levelNumberLimit = 100000.0;
// The most enemies a level may have. Measured on a two-core machine without a GPU, busy with
// the test suite: loading level 1 took 2.0 s with its 12 enemies, 2.8 s with 100 (188 MB) and
// 7.0 s with 200 (239 MB); each enemy still imports its own models.
constexpr long maxEnemies = 100;

// The description file as lines: line ends may be LF, CR LF or CR alone, the last line needs
// none, a leading UTF-8 byte-order mark is not text, and blanks at a line's end are not part of
// it (so "playerpos " is the key).
std::vector<std::string> readLines(std::ifstream& file) {
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    std::vector<std::string> lines;
    std::string line;
    auto finish = [&] {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
        lines.push_back(line);
        line.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            finish();
        } else if (text[i] == '\n') {
            finish();
        } else {
            line += text[i];
        }
    }
    if (!line.empty()) finish();
    return lines;
}

// The text of a line as a message shows it: quoted, and cut short when long.
std::string quoted(const std::string& text) {
    return "\"" + (text.size() > 40 ? text.substr(0, 40) + "..." : text) + "\"";
}

class LevelReader {
public:
    LevelReader(std::string path, std::vector<std::string> lines)
        : path_(std::move(path)), lines_(std::move(lines)) {}

    bool atEnd() const { return next_ >= lines_.size(); }
    const std::string& nextLine() { return lines_[next_++]; }
    size_t linesLeft() const { return lines_.size() - next_; }
    size_t lineNumber() const { return next_; } // of the line read last, counted from 1

    // A number written whole (blanks before it allowed), finite and within the level's limit.
    float readReal(const char* key) {
        if (atEnd()) fail(std::string("\"") + key + "\" block runs past the end of the file");
        const std::string& text = nextLine();
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (end == text.c_str() || *end != '\0' || !std::isfinite(value) || std::fabs(value) > levelNumberLimit)
            fail(std::string("\"") + key + "\" needs a number from -100000 to 100000, found " + quoted(text));
        return float(value);
    }

    // A whole number from 0 to `most`, written whole.
    int readCount(const char* key, long most) {
        if (atEnd()) fail(std::string("\"") + key + "\" block runs past the end of the file");
        const std::string& text = nextLine();
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(text.c_str(), &end, 10);
        if (end == text.c_str() || *end != '\0' || errno == ERANGE || value < 0 || value > most)
            fail(std::string("\"") + key + "\" needs a whole number from 0 to " + std::to_string(most) +
                 ", found " + quoted(text));
        return int(value);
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
    // Walls and floor make the level: a model without a triangle mesh (an empty or broken file)
    // is fatal. Crates are optional: a level may have none.
    for (const auto& [name, meshes] : {std::pair{"walls.obj", &wallMeshes}, std::pair{"floor.obj", &floorMeshes}}) {
        *meshes = loadMeshes(prefix + name, meshShader, dynamicsWorld, *meshes);
        if (meshes->empty()) fatalError("Model " + prefix + name + " has no triangle mesh");
    }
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
            enemyCount = reader.readCount("enemycount", maxEnemies);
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
