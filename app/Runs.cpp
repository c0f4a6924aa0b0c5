// The runs the game keeps: every game recorded as it is played, the last game's and each level's
// best written into the player's folder of runs; a recorded run verified without a window.
#include "app/App.h"
#include "app/Runs.h"
#include "gameplay/Gameplay.h"
#include "maze/Maze.h"
#include "scene/Scene.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace brelt {

namespace fs = std::filesystem;

namespace {

// Room for ten minutes of frames at sixty a second before the recording has to grow.
constexpr std::size_t framesAhead = 10 * 60 * 60;
// A run file larger than this is no run of the game's.
constexpr std::uintmax_t largestRunFile = 256u << 20;
// A level's file (its description or a model) larger than this is no level's: a run that names one
// is not read further than this.
constexpr std::uintmax_t largestLevelFile = 64u << 20;

struct RunsRecord {
    RunRecording current;
    std::string levelKey;     // of the level recorded: its best run is kept under it
    bool recording = false;   // a game is being recorded
    bool ended = false;       // and its end noted: it may be kept as its level's best
    bool playingBack = false; // a recorded run is played back: nothing of it is kept
    RunRecording played;      // the run played back, without its frames
};
RunsRecord runs;

std::string fileBytes(const std::string& path) {
    std::string bytes;
    readWholeFile(path, bytes);
    return bytes;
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

} // namespace

std::string runFileName(std::string key) {
    for (char& c : key)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
    return key;
}

std::string runsFolder() {
    const std::string data = playerFolder("XDG_DATA_HOME", ".local/share");
    return data.empty() ? "" : data + "/runs";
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

RunPlace placeOfLevel(const World& world, const Session& session) {
    RunPlace place;
    if (session.run.mazes) {
        place.kind = RunPlace::Kind::Maze;
        place.seed = session.run.seed;
        place.step = session.run.number - 1;
    } else if (!session.levelFile.empty()) {
        place.kind = RunPlace::Kind::File;
    }
    place.file = place.kind == RunPlace::Kind::LevelOne ? levelPath(1) : world.level.file;
    if (place.kind == RunPlace::Kind::File) place.file = fs::absolute(place.file).string();
    place.digests = levelDigests(place.file);
    return place;
}

void startRecording(const World& world, const Session& session) {
    if (runs.playingBack) return;
    runs.current.start(framesAhead);
    runs.current.version = gameVersion();
    runs.current.place = placeOfLevel(world, session);
    runs.levelKey = levelKey(session, world.game.difficulty);
    runs.current.difficulty = world.game.difficulty;
    runs.recording = true;
    runs.ended = false;
}

void startPlayback(const RunRecording& run) {
    runs.recording = false;
    runs.ended = false;
    runs.playingBack = true;
    runs.played = run;
    runs.played.frames.clear();
}

const RunRecording& runPlayedBack() {
    return runs.played;
}

bool endedAsRecorded(const World& world, const RunRecording& run) {
    const PhaseRecord& game = world.game;
    return game.phase == run.end && (run.end == GamePhase::Won || game.lossCause == run.cause) &&
           game.seconds == run.seconds;
}


bool playingBack() {
    return runs.playingBack;
}

void recordFrame(std::uint32_t microseconds, const FrameActions& actions) {
    if (runs.recording) runs.current.add(microseconds, actions);
}

std::string practiceText(unsigned practice) {
    std::string text;
    if (practice & practiceCannotLose) text = "the player could not lose";
    if (practice & practiceDarknessStopped) text += std::string(text.empty() ? "" : " and ") + "the darkness was stopped";
    return text;
}

std::string bestRunFile(const std::string& key) {
    const std::string folder = runsFolder();
    return folder.empty() ? "" : folder + "/best-" + runFileName(key) + ".brun";
}

std::string keepLastRun(const World& world, std::string* notKept) {
    if (!runs.recording) return "";
    runs.recording = false; // one end a game
    RunRecording& run = runs.current;
    run.end = world.game.phase;
    run.cause = world.game.lossCause;
    run.seconds = world.game.seconds;
    runs.ended = true;
    const std::string folder = runsFolder();
    const std::string why = folder.empty() ? "the game has no folder for its runs"
                                           : replaceFileWhole(folder + "/last.brun", run.fileBytes());
    if (!why.empty()) {
        if (!folder.empty()) std::fprintf(stderr, "Cannot keep the run in %s: %s\n", folder.c_str(), why.c_str());
        if (notKept) *notKept = why;
        return "";
    }
    return folder + "/last.brun";
}

std::string stageBestRun(StagedFiles& staged) {
    if (!runs.ended) return "";
    const std::string path = bestRunFile(runs.levelKey);
    if (path.empty()) return "the game has no folder for its runs";
    const std::string why = staged.stage(path, runs.current.fileBytes());
    if (!why.empty()) {
        std::fprintf(stderr, "Cannot keep the best run in %s: %s\n", path.c_str(), why.c_str());
        return why;
    }
    return stageGhost(staged);
}

std::string loadRunLevel(const RunRecording& run, Session& session) {
    std::string file = run.place.file;
    if (run.place.kind == RunPlace::Kind::Maze) {
        const std::string failed = makeMaze(session, MazeOrder{run.place.seed, run.place.step + 1, ""});
        if (!failed.empty()) return failed;
        file = session.levelFile;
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
    if (run.place.kind == RunPlace::Kind::File) session.levelFile = file;
    return "";
}

std::string readRunFile(const std::string& path, RunRecording& run) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) return "cannot read it: " + error.message();
    if (size > largestRunFile) return "it is too large to be a run";
    const std::string fault = readRun(fileBytes(path), run);
    if (fault.rfind("recorded by an older version", 0) == 0) return "it was " + fault;
    if (!fault.empty()) return "it is no run this game can play: " + fault;
    if (run.version != gameVersion())
        return "it was recorded by version " + run.version + " of the game; this is version " + gameVersion();
    return "";
}

int verifyRun(const std::string& path) {
    // The level the run names, and the settings it is played with, are this call's alone.
    Session session;
    RunRecording run;
    const std::string unreadable = readRunFile(path, run);
    if (!unreadable.empty()) {
        std::fprintf(stderr, "brelt: %s: %s\n", path.c_str(), unreadable.c_str());
        return 2;
    }
    const std::string absolute = fs::absolute(path).string();
    const std::string missing = findContent(LaunchOptions{}, session);
    const std::string refused = missing.empty() ? loadRunLevel(run, session) : missing;
    if (!refused.empty()) {
        std::fprintf(stderr, "brelt: %s cannot be verified: %s\n", absolute.c_str(), refused.c_str());
        return 2;
    }
    // The game as a window plays it, without the window: a World of its own, the level unseen.
    OwnWorld world;
    session.settings.difficulty = world->game.difficulty = run.difficulty;
    world->level.unseen = true;
    loadLevel(*world, run.place.kind == RunPlace::Kind::LevelOne ? levelPath(1) : session.levelFile);
    startSeenMap(*world);
    RunReader frames{run.frames};
    RunFrame frame;
    TriggerAfterPause trigger;
    const PhaseRecord& game = world->game;
    // Gameplay's step alone, from the recorded actions: nothing of the window, the sound or the bar.
    for (std::uint64_t i = 0; i < run.frameCount && !game.over() && readRunFrame(frames, frame); ++i)
        playActions(*world, frame.microseconds / 1e6, frame.actions, trigger);
    const GamePhase end = game.phase;
    const LossCause cause = game.lossCause;
    const double seconds = game.seconds;
    const std::string practice = practiceText(game.practice);
    const bool asRecorded = endedAsRecorded(*world, run);

    std::string name = run.place.kind == RunPlace::Kind::Maze ? "maze " + std::to_string(run.place.seed) + ", step " +
                                                                    std::to_string(run.place.step)
                       : run.place.kind == RunPlace::Kind::File ? run.place.file
                                                                : "level 1";
    name += std::string(" (") + difficultyName(run.difficulty) + ")";
    if (end != GamePhase::Won && end != GamePhase::Lost) {
        std::printf("%s: the replay ended unfinished after %.2f s; recorded: %s\n", name.c_str(), seconds,
                    endText(run.end, run.cause, run.seconds).c_str());
        return 1;
    }
    std::printf("%s: %s", name.c_str(), endText(end, cause, seconds).c_str());
    if (!practice.empty()) std::printf(", practice (%s)", practice.c_str());
    if (asRecorded) std::printf(", as recorded\n");
    else std::printf("; recorded: %s\n", endText(run.end, run.cause, run.seconds).c_str());
    return asRecorded ? 0 : 1;
}

} // namespace brelt
