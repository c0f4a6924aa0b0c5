// The verifier: the level a run names found or made again file by file, and its frames replayed by
// gameplay's step alone in a World of its own.
#include "verify/Verify.h"
#include "gameplay/Gameplay.h"
#include "maze/Maze.h"
#include "scene/Scene.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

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

std::string readRunFile(const std::string& path, RunRecording& run, std::string* bytes) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) return "cannot read it: " + error.message();
    if (size > largestRunFile) return "it is too large to be a run";
    const std::string read = fileBytes(path);
    if (bytes) *bytes = read;
    return readRunBytes(read, run);
}

std::string makeRunLevel(const RunRecording& run, const std::string& mazes, std::string& levelFile) {
    levelFile = run.place.kind == RunPlace::Kind::LevelOne ? levelPath(1) : run.place.file;
    if (run.place.kind != RunPlace::Kind::Maze) return "";
    return writeProvenMaze(run.place.seed, run.place.step, mazes, levelFile, nullptr);
}

std::string findRunLevel(const RunRecording& run, const std::string& mazes, std::string& levelFile) {
    std::string file;
    const std::string failed = makeRunLevel(run, mazes, file);
    if (!failed.empty()) return failed;
    const std::string differs = checkRunLevel(run, file);
    if (differs.empty()) levelFile = file;
    return differs;
}

std::string checkRunLevel(const RunRecording& run, const std::string& file) {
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
    return "";
}

Replayed replayRun(const RunRecording& run, const std::string& levelFile,
                   const std::function<void(const World&)>& afterEachStep) {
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
    for (std::uint64_t i = 0; i < run.frameCount && !game.over() && readRunFrame(frames, frame); ++i) {
        playActions(*world, frame.microseconds / 1e6, frame.actions, trigger);
        if (afterEachStep) afterEachStep(*world);
    }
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

} // namespace brelt
