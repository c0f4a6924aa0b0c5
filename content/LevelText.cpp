// The level description file's text read into a plain description: no GL, no physics, no game
// state, so that it can be tested and fuzzed on its own. Errors name the file and the line.
#include "content/Content.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace brelt {

namespace {

// Every position and angle of a level lies within this: far beyond any maze, and small enough
// that distances and the win line still compare sensibly in single precision.
constexpr double levelNumberLimit = 100000.0;

// The text as lines: line ends may be LF, CR LF or CR alone, the last line needs none, a leading
// UTF-8 byte-order mark is not text, and blanks at a line's end are not part of it (so
// "playerpos " is the key).
std::vector<std::string> splitLines(const std::string& text) {
    const size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    std::vector<std::string> lines;
    std::string line;
    auto finish = [&] {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
        lines.push_back(line);
        line.clear();
    };
    for (size_t i = start; i < text.size(); ++i) {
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

// Walks the lines; the first error is kept and every read after it fails.
class LineReader {
public:
    LineReader(const std::string& path, const std::string& text) : path_(path), lines_(splitLines(text)) {}

    bool atEnd() const { return next_ >= lines_.size() || !error.empty(); }
    const std::string& nextLine() { return lines_[next_++]; }
    size_t linesLeft() const { return lines_.size() - next_; }

    // A number written whole (blanks before it allowed), finite and within the level's limit.
    float real(const char* key) {
        if (!enter(key)) return 0.0f;
        const std::string& text = nextLine();
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (end == text.c_str() || *end != '\0' || !std::isfinite(value) || std::fabs(value) > levelNumberLimit)
            fail(std::string("\"") + key + "\" needs a number from -100000 to 100000, found " + quoted(text));
        return float(value);
    }

    // A whole number from 0 to `most`, written whole.
    int count(const char* key, long most) {
        if (!enter(key)) return 0;
        const std::string& text = nextLine();
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(text.c_str(), &end, 10);
        if (end == text.c_str() || *end != '\0' || errno == ERANGE || value < 0 || value > most) {
            fail(std::string("\"") + key + "\" needs a whole number from 0 to " + std::to_string(most) +
                 ", found " + quoted(text));
            return 0;
        }
        return int(value);
    }

    glm::vec3 position(const char* key) {
        const float x = real(key), y = real(key), z = real(key);
        return {x, y, z};
    }

    void fail(const std::string& what) {
        if (error.empty()) error = "Level file " + path_ + " line " + std::to_string(next_) + ": " + what;
    }

    std::string error;

private:
    bool enter(const char* key) {
        if (!error.empty()) return false;
        if (next_ < lines_.size()) return true;
        fail(std::string("\"") + key + "\" block runs past the end of the file");
        return false;
    }

    std::string path_;
    std::vector<std::string> lines_;
    size_t next_ = 0;
};

} // namespace

bool readLevelText(const std::string& path, const std::string& text, LevelDescription& level, std::string& error) {
    level = LevelDescription();
    LineReader reader(path, text);
    int enemyCount = 0;
    bool seenPlayer = false, seenDarkness = false, seenEnemies = false;
    while (!reader.atEnd()) {
        const std::string& key = reader.nextLine();
        if (key == "playerpos") {
            if (seenPlayer) reader.fail("second \"playerpos\"");
            seenPlayer = true;
            level.player = reader.position("playerpos");
        } else if (key == "hAngle") {
            level.horizontalAngle = reader.real("hAngle");
        } else if (key == "vAngle") {
            level.verticalAngle = reader.real("vAngle");
        } else if (key == "darknesspos") {
            if (seenDarkness) reader.fail("second \"darknesspos\"");
            seenDarkness = true;
            level.darkness = reader.position("darknesspos");
        } else if (key == "enemycount") {
            enemyCount = reader.count("enemycount", maxLevelEnemies);
        } else if (key == "enemypos") {
            if (seenEnemies) reader.fail("second \"enemypos\"");
            seenEnemies = true;
            level.enemiesFirst = !seenPlayer;
            // Checked before anything is read, so a count larger than the file says so at once.
            if (size_t(enemyCount) * 3 > reader.linesLeft())
                reader.fail("\"enemypos\" block of " + std::to_string(enemyCount) +
                            " enemies runs past the end of the file");
            for (int i = 0; i < enemyCount && reader.error.empty(); ++i)
                level.enemies.push_back(reader.position("enemypos"));
        }
        // "lightcount", "lightpos" and unknown lines change nothing.
    }
    if (reader.error.empty() && !seenPlayer) reader.error = "Level file " + path + ": no \"playerpos\"";
    if (reader.error.empty() && !seenDarkness) reader.error = "Level file " + path + ": no \"darknesspos\"";
    error = reader.error;
    return error.empty();
}

} // namespace brelt
