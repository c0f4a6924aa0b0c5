// The verifier: a run's bytes read and checked, the level it names found or made again file by file,
// and its frames replayed by gameplay's step alone in a World of its own.
#include "verify/Verify.h"
#include "gameplay/Gameplay.h"
#include "maze/Maze.h"
#include "scene/Scene.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <unistd.h>

#ifndef BRELT_VERSION
#define BRELT_VERSION "unknown"
#endif
#ifndef BRELT_DATA_DIR
#define BRELT_DATA_DIR "/usr/local/share/brelt"
#endif

namespace brelt {

namespace fs = std::filesystem;

namespace {

// A level's file (its description or a model) larger than this is no level's: a run that names one
// is not read further than this.
constexpr std::uintmax_t largestLevelFile = 64u << 20;

std::string fileBytes(const std::string& path) {
    std::string bytes;
    readWholeFile(path, bytes);
    return bytes;
}

bool holdsContent(const fs::path& folder) {
    std::error_code error;
    return fs::is_directory(folder / "Brelt", error);
}

} // namespace

const char* gameVersion() {
    return BRELT_VERSION;
}

std::string findGameContent() {
    std::error_code error;
    const fs::path here = fs::current_path(error);
    const fs::path beside = fs::read_symlink("/proc/self/exe", error).parent_path();
    // Installed: the data folder chosen at build time, or the same place relative to the
    // executable when the installed tree was moved (a package unpacked elsewhere).
    const fs::path installed = BRELT_DATA_DIR;
    const fs::path relocated = beside.empty() ? fs::path() : beside.parent_path() / "share" / "brelt";
    std::string looked;
    for (const fs::path& folder : {here, beside, installed, relocated}) {
        if (folder.empty()) continue;
        if (holdsContent(folder)) {
            if (chdir(folder.c_str()) != 0) continue;
            return "";
        }
        looked += "\n  " + (folder / "Brelt").string();
    }
    return "Cannot find the game's content (a folder named Brelt). Looked in:" + looked;
}

std::string todayInUtc() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
    return text;
}

std::uint64_t daySeed(const std::string& day) {
    std::uint64_t seed = 0;
    for (char c : day)
        if (c >= '0' && c <= '9') seed = seed * 10 + std::uint64_t(c - '0');
    return seed;
}

std::string dayOfSeed(std::uint64_t seed) {
    const unsigned year = unsigned(seed / 10000), month = unsigned(seed / 100 % 100), day = unsigned(seed % 100);
    if (seed < firstDaySeed || seed > lastDaySeed || month < 1 || month > 12 || day < 1 || day > 31) return "";
    char text[16];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", year, month, day);
    return daySeed(text) == seed ? text : "";
}

std::string mazesFolder() {
    const std::string cache = playerFolder("XDG_CACHE_HOME", ".cache");
    return cache.empty() ? (fs::temp_directory_path() / "brelt-mazes").string() : cache + "/mazes";
}

std::array<std::string, levelFileCount> levelFiles(const std::string& levelFile) {
    const std::string prefix = maze::levelModelPrefix(levelFile);
    std::array<std::string, levelFileCount> files{levelFile};
    for (std::size_t i = 1; i < levelFileCount; ++i) files[i] = prefix + maze::levelModelNames[i - 1];
    return files;
}

std::array<FileDigest, levelFileCount> levelDigests(const std::string& levelFile) {
    std::array<FileDigest, levelFileCount> digests{};
    const std::array<std::string, levelFileCount> files = levelFiles(levelFile);
    for (std::size_t i = 0; i < levelFileCount; ++i) {
        std::error_code error;
        const std::uintmax_t size = fs::file_size(files[i], error);
        digests[i] = error ? missingFileDigest : size > largestLevelFile ? oversizedFileDigest : bytesDigest(fileBytes(files[i]));
    }
    return digests;
}

std::string readRunBytes(const std::string& bytes, RunRecording& run) {
    const std::string fault = readRun(bytes, run);
    if (fault.rfind("recorded by an older version", 0) == 0) return "it was " + fault;
    if (!fault.empty()) return "it is no run this game can play: " + fault;
    if (run.version != gameVersion())
        return "it was recorded by version " + run.version + " of the game; this is version " + gameVersion();
    return "";
}

std::string readRunFile(const std::string& path, RunRecording& run) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) return "cannot read it: " + error.message();
    if (size > largestRunFile) return "it is too large to be a run";
    return readRunBytes(fileBytes(path), run);
}

std::string findRunLevel(const RunRecording& run, const std::string& mazes, std::string& levelFile) {
    std::string file = run.place.file;
    if (run.place.kind == RunPlace::Kind::Maze) {
        const std::string failed = writeProvenMaze(run.place.seed, run.place.step, mazes, file, nullptr);
        if (!failed.empty()) return failed;
    } else if (run.place.kind == RunPlace::Kind::LevelOne) {
        file = levelPath(1);
    }
    // Every file the level is built from, as the run names it; the first that differs is named.
    const std::array<std::string, levelFileCount> files = levelFiles(file);
    const std::array<FileDigest, levelFileCount> digests = levelDigests(file);
    for (std::size_t i = 0; i < levelFileCount; ++i) {
        if (digests[i] == run.place.digests[i]) continue;
        const std::string what = i == 0 ? "the level file " + files[i] : "the model " + files[i];
        if (digests[i] == missingFileDigest) return what + " the run was played on is not there";
        if (digests[i] == oversizedFileDigest) return what + " is too large to be a level's";
        if (run.place.kind == RunPlace::Kind::LevelOne)
            return "level 1 of this game is not the one the run was played on: " + what + " differs";
        if (run.place.kind == RunPlace::Kind::Maze)
            return "the maze made again from seed " + std::to_string(run.place.seed) +
                   " is not the one the run was played on: " + what + " differs";
        return what + " has changed since the run was played";
    }
    levelFile = file;
    return "";
}

Replayed replayRun(const RunRecording& run, const std::string& levelFile) {
    // The game as a window plays it, without the window: a World of its own, the level unseen.
    OwnWorld world;
    world->game.difficulty = run.difficulty;
    world->level.unseen = true;
    loadLevel(*world, levelFile);
    startSeenMap(*world);
    RunReader frames{run.frames};
    RunFrame frame;
    TriggerAfterPause trigger;
    const PhaseRecord& game = world->game;
    // Gameplay's step alone, from the recorded actions: nothing of the window, the sound or the bar.
    for (std::uint64_t i = 0; i < run.frameCount && !game.over() && readRunFrame(frames, frame); ++i)
        playActions(*world, frame.microseconds / 1e6, frame.actions, trigger);
    Replayed replayed;
    replayed.end = game.phase;
    replayed.cause = game.lossCause;
    replayed.seconds = game.seconds;
    replayed.practice = game.practice;
    replayed.finished = game.phase == GamePhase::Won || game.phase == GamePhase::Lost;
    replayed.asRecorded = endedAsRecorded(game, run);
    return replayed;
}

bool endedAsRecorded(const PhaseRecord& game, const RunRecording& run) {
    return game.phase == run.end && (run.end == GamePhase::Won || game.lossCause == run.cause) &&
           game.seconds == run.seconds;
}

std::string secondsText(double seconds) {
    // One rounding for every time shown: to the millisecond, as the records keep it, then to the
    // hundredth, half up; a time shown at the end of a game reads the same when the records show it.
    const long long milliseconds = std::llround(seconds * 1000.0);
    const long long hundredths = (milliseconds + (milliseconds < 0 ? -5 : 5)) / 10;
    char text[32];
    std::snprintf(text, sizeof text, "%s%lld.%02lld s", hundredths < 0 ? "-" : "", std::llabs(hundredths) / 100,
                  std::llabs(hundredths) % 100);
    return text;
}

std::string boardKey(const RunPlace& place, Difficulty difficulty) {
    std::string key;
    if (place.kind == RunPlace::Kind::LevelOne) key = "level-1";
    if (place.kind == RunPlace::Kind::Maze) {
        const std::string day = place.step == 0 ? dayOfSeed(place.seed) : "";
        key = !day.empty() ? "maze-of-the-day-" + day
                           : "maze-" + std::to_string(place.seed) + "-step-" + std::to_string(place.step);
    }
    if (key.empty() || difficulty == Difficulty::Standard) return key;
    return key + "-" + difficultyName(difficulty);
}

std::string boardKey(const RunRecording& run) {
    return boardKey(run.place, run.difficulty);
}

std::string practiceText(unsigned practice) {
    std::string text;
    if (practice & practiceCannotLose) text = "the player could not lose";
    if (practice & practiceDarknessStopped) text += std::string(text.empty() ? "" : " and ") + "the darkness was stopped";
    return text;
}

std::string endText(GamePhase end, LossCause cause, double seconds) {
    const std::string time = secondsText(seconds);
    if (end == GamePhase::Won) return "won in " + time;
    const char* why = cause == LossCause::Darkness ? "the darkness caught the player"
                      : cause == LossCause::Enemies ? "the creatures got the player"
                      : cause == LossCause::Fall    ? "the player fell"
                                                    : "lost";
    return std::string("lost after ") + time + " (" + why + ")";
}

std::string runLevelName(const RunRecording& run) {
    std::string name = run.place.kind == RunPlace::Kind::Maze ? "maze " + std::to_string(run.place.seed) + ", step " +
                                                                    std::to_string(run.place.step)
                       : run.place.kind == RunPlace::Kind::File ? run.place.file
                                                                : "level 1";
    return name + " (" + difficultyName(run.difficulty) + ")";
}

} // namespace brelt
