// The player's records: the best time of each level and maze and the longest run, kept in a small
// text file in the player's data folder, written whole into a new file renamed over the old one.
#include "app/App.h"
#include "ui/Ui.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <system_error>
#include <vector>

namespace brelt {

namespace fs = std::filesystem;

namespace {

constexpr const char* recordsHeading = "# B.R;E.L.T. records: best times in seconds with the day they were set, the longest run of levels won";
// The end notice stands in the empty band above the end pictures' own words.
constexpr float noticeTop = 0.05f;
// A records file longer than this is not one the game wrote.
constexpr std::uintmax_t largestRecordsFile = 1 << 20;

struct RecordsBook {
    std::map<std::string, BestTime> best; // by level key: "level 1", "maze 42 step 0", a level file
    int longestRun = 0;
    bool warned = false; // a failure to read or write is told once a game
    std::vector<std::string> endNotice; // of the game that ended last
};
RecordsBook records;

void warnOnce(const std::string& message) {
    if (records.warned) return;
    records.warned = true;
    std::cerr << message << std::endl;
}

// A date as the records write it: YYYY-MM-DD.
constexpr std::size_t dateLength = 10;
bool isDate(const std::string& text) {
    if (text.size() != dateLength) return false;
    for (std::size_t i = 0; i < dateLength; ++i)
        if ((i == 4 || i == 7) ? text[i] != '-' : !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// False at the first line that is not a record, naming it in `why`.
bool parseRecords(const std::string& text, RecordsBook& book, std::string& why) {
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "best") {
            // "best SECONDS DATE KEY"; a file written before dates were kept has none.
            double seconds = 0;
            std::string key;
            if ((words >> seconds) && seconds > 0 && seconds < 1e7 && std::getline(words >> std::ws, key) && !key.empty()) {
                std::string date;
                if (isDate(key.substr(0, std::min(key.size(), dateLength))) && key.size() > dateLength + 1 && key[dateLength] == ' ') {
                    date = key.substr(0, dateLength);
                    key.erase(0, dateLength + 1);
                }
                book.best[key] = BestTime{key, seconds, date};
                continue;
            }
        } else if (kind == "run") {
            int run = 0;
            std::string rest;
            if ((words >> run) && run >= 0 && !(words >> rest)) {
                book.longestRun = run;
                continue;
            }
        }
        why = "line " + std::to_string(number) + " is not a record";
        return false;
    }
    return true;
}

std::string recordsText(const RecordsBook& book) {
    std::ostringstream text;
    text << recordsHeading << "\n";
    for (const auto& [key, best] : book.best) {
        char number[32];
        std::snprintf(number, sizeof number, "%.3f", best.seconds);
        text << "best " << number << " " << (best.date.empty() ? "" : best.date + " ") << key << "\n";
    }
    text << "run " << book.longestRun << "\n";
    return text.str();
}

// A file that cannot be read as records goes aside under another name, so nothing is lost and
// the next record starts a good file.
void setAside(const std::string& path, const std::string& why) {
    std::error_code error;
    const std::string aside = setFileAside(path, ".damaged", error);
    warnOnce("The records file " + path + " cannot be read (" + why + "); " +
             (error ? "it could not be moved aside (" + error.message() + ")"
                    : "it was set aside as " + aside + " and a new one is started"));
}

} // namespace

std::string recordsPath() {
    const std::string data = playerFolder("XDG_DATA_HOME", ".local/share");
    return data.empty() ? "" : data + "/records.txt";
}

void readRecords() {
    records = RecordsBook{};
    const std::string path = recordsPath();
    std::error_code error;
    if (path.empty() || !fs::exists(path, error)) return; // a first game
    if (!fs::is_regular_file(path, error)) return setAside(path, "it is not a file");
    if (fs::file_size(path, error) > largestRecordsFile) return setAside(path, "it is too large");
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    if (!file.is_open() || file.bad()) return setAside(path, std::strerror(errno));
    RecordsBook book;
    std::string why;
    if (!parseRecords(text.str(), book, why)) return setAside(path, why);
    records.best = book.best;
    records.longestRun = book.longestRun;
}

bool writeRecords() {
    const std::string path = recordsPath();
    if (path.empty()) return false;
    const std::string why = replaceFileWhole(path, recordsText(records));
    if (why.empty()) return true;
    warnOnce("Cannot keep the records in " + path + ": " + why);
    return false;
}

double bestTime(const std::string& key) {
    const auto found = records.best.find(key);
    return found == records.best.end() ? 0.0 : found->second.seconds;
}

std::vector<BestTime> bestTimes() {
    std::vector<BestTime> all;
    for (const auto& [key, best] : records.best) all.push_back(best);
    return all;
}

int longestRun() {
    return records.longestRun;
}

void keepTime(const std::string& key, double seconds, int run) {
    const double before = bestTime(key);
    const bool better = before <= 0.0 || seconds < before;
    const bool longer = run > records.longestRun;
    if (better) records.best[key] = BestTime{key, seconds, todayInUtc()};
    if (longer) records.longestRun = run;
    if (better || longer) writeRecords();
}

std::string levelKey() {
    // Times are kept per difficulty; the standard game's keys are as they always were.
    const std::string difficulty =
        game.difficulty == Difficulty::Standard ? "" : std::string(", ") + difficultyName(game.difficulty);
    if (mazeRun.mazes && !mazeRun.day.empty()) return "maze of the day " + mazeRun.day + difficulty;
    if (mazeRun.mazes)
        return "maze " + std::to_string(mazeRun.seed) + " step " + std::to_string(mazeRun.number - 1) + difficulty;
    if (levelFile.empty()) return "level 1" + difficulty;
    return levelFile + difficulty;
}

namespace {
// A path under the home folder as ~/...
std::string homeShortened(const std::string& path) {
    const char* home = std::getenv("HOME");
    const std::string prefix = home && *home ? std::string(home) + "/" : "";
    return !prefix.empty() && path.rfind(prefix, 0) == 0 ? "~/" + path.substr(prefix.size()) : path;
}

} // namespace

std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

void tellEndOfGame() {
    // A win shown again (the player walked back over the line and on again) keeps no second time.
    std::vector<std::string>& lines = records.endNotice;
    if (game.ended) return ui::showNotice(lines, noticeTop);
    game.ended = true;
    lines.clear();
    std::string named;
    if (mazeRun.mazes && !mazeRun.day.empty()) named = "Maze of the day, " + mazeRun.day + ", seed " + std::to_string(mazeRun.seed);
    else if (mazeRun.mazes) named = "Maze " + std::to_string(mazeRun.number) + " of the run, seed " + std::to_string(mazeRun.seed);
    else if (levelFile.empty()) named = "Level 1";
    else named = "Your level";
    lines.push_back(named + " (" + difficultyName(game.difficulty) + ")");
    const std::string key = levelKey();
    if (game.phase == GamePhase::Won) {
        ++mazeRun.won;
        const double before = bestTime(key);
        if (!playingBack()) keepTime(key, game.seconds, mazeRun.won);
        const std::string kept = keepRun(before <= 0.0 || game.seconds < before);
        std::string time = "Time " + secondsText(game.seconds);
        if (before <= 0.0) time += ", the first kept";
        else if (game.seconds < before) time += ", a new best (was " + secondsText(before) + ")";
        else time += ", best " + secondsText(before);
        lines.push_back(time);
        lines.push_back("Run: " + std::to_string(mazeRun.won) + " won, longest " + std::to_string(longestRun()));
        // The file that proves the time: `brelt --verify FILE` plays it again.
        if (!kept.empty()) lines.push_back("Kept as " + homeShortened(kept));
    } else {
        lines.push_back("Time " + secondsText(game.seconds));
        keepRun(false);
    }
    ui::showNotice(lines, noticeTop);
}

} // namespace brelt
