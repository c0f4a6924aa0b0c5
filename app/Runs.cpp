// The runs the game keeps: every game recorded as it is played, the last game's and each level's
// best written into the player's folder of runs; a recorded run verified without a window.
#include "app/App.h"
#include "app/Runs.h"
#include "verify/Verify.h"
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
struct RunsRecord {
    RunRecording current;
    std::string levelKey;     // of the level recorded: its best run is kept under it
    bool recording = false;   // a game is being recorded
    bool ended = false;       // and its end noted: it may be kept as its level's best
    bool playingBack = false; // a recorded run is played back: nothing of it is kept
    RunRecording played;      // the run played back, without its frames
    bool fromBoard = false;   // a board's run watched from the menus: Escape goes back to the title
};
RunsRecord runs;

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

void startPlayback(const RunRecording& run, bool fromBoard) {
    runs.recording = false;
    runs.ended = false;
    runs.playingBack = true;
    runs.fromBoard = fromBoard;
    runs.played = run;
    runs.played.frames.clear();
}

const RunRecording& runPlayedBack() {
    return runs.played;
}

bool playingBack() {
    return runs.playingBack;
}

bool watchingFromBoard() {
    return runs.playingBack && runs.fromBoard;
}

const char* replayEscapeWords() {
    return watchingFromBoard() ? "Escape: back to the title" : "Escape: quit";
}

void stopPlayback() {
    runs.playingBack = runs.fromBoard = false;
}

void recordFrame(std::uint32_t microseconds, const FrameActions& actions) {
    if (runs.recording) runs.current.add(microseconds, actions);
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

void shareEndedRun(const Session& session) {
    if (runs.ended) shareRun(session, boardKey(runs.current), runs.current.fileBytes());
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
    std::string file;
    const std::string refused = findRunLevel(run, mazesFolder(), file);
    if (!refused.empty()) return refused;
    // A first maze whose seed is a day's is that day's maze of the day, and named so.
    const std::string day = run.place.step == 0 ? dayOfSeed(run.place.seed) : "";
    if (run.place.kind == RunPlace::Kind::Maze) takeMaze(session, MazeOrder{run.place.seed, run.place.step + 1, day}, MadeMaze{file, ""});
    if (run.place.kind == RunPlace::Kind::File) session.levelFile = file;
    return "";
}

int verifyRun(const std::string& path) {
    RunRecording run;
    const std::string unreadable = readRunFile(path, run);
    if (!unreadable.empty()) {
        std::fprintf(stderr, "brelt: %s: %s\n", path.c_str(), unreadable.c_str());
        return 2;
    }
    const std::string absolute = fs::absolute(path).string();
    std::string levelFile;
    const std::string missing = findGameContent();
    const std::string refused = missing.empty() ? findRunLevel(run, mazesFolder(), levelFile) : missing;
    if (!refused.empty()) {
        std::fprintf(stderr, "brelt: %s cannot be verified: %s\n", absolute.c_str(), refused.c_str());
        return 2;
    }
    const Replayed replayed = replayRun(run, levelFile);
    const std::string name = runLevelName(run);
    if (!replayed.finished) {
        std::printf("%s: the replay ended unfinished after %.2f s; recorded: %s\n", name.c_str(), replayed.seconds,
                    endText(run.end, run.cause, run.seconds).c_str());
        return 1;
    }
    const std::string practice = practiceText(replayed.practice);
    std::printf("%s: %s", name.c_str(), endText(replayed.end, replayed.cause, replayed.seconds).c_str());
    if (!practice.empty()) std::printf(", practice (%s)", practice.c_str());
    if (replayed.asRecorded) std::printf(", as recorded\n");
    else std::printf("; recorded: %s\n", endText(run.end, run.cause, run.seconds).c_str());
    return replayed.asRecorded ? 0 : 1;
}

} // namespace brelt
