// Recorded runs: one step of the game for the window, the proof and a replay, so that the same
// level with the same frames gives the same game, bit for bit; a run verified without a window;
// runs of another version, of a changed level or broken refused with the reason.
#include "support/TestSupport.h"

#include "app/App.h"
#include "app/Runs.h"
#include "gameplay/Gameplay.h"
#include "maze/Maze.h"
#include "scene/Scene.h"
#include "ui/Ui.h"

#include <btBulletDynamicsCommon.h>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

using namespace brelt;
using testing_support::testSession;
using testing_support::testWorld;
using testing_support::fileText;
using testing_support::GameFolder;
using testing_support::GameWorld;

namespace {

std::vector<glm::vec2> levelOneRoute() {
    std::vector<glm::vec2> route;
    for (const maze::RoutePoint& p : maze::mapRoute(fileText(std::string(BRELT_SOURCE_DIR) + "/tools/content/level1.map")))
        route.emplace_back(p.x, p.z);
    return route;
}

// Level 1 sprinted by the proof's person, every frame recorded as a run of level 1.
struct RecordedProof {
    RunRecording run;
    RoutePlay play;
    double seconds = 0.0; // on the rules' clock
    glm::vec3 end{0.0f};  // where the player stood

    RecordedProof() {
        run.start(4000);
        run.version = gameVersion();
        run.place.digests = levelDigests(levelPath(1));
        OwnWorld world;
        world->level.unseen = true;
        loadLevel(*world, levelPath(1));
        play = playRoute(*world, levelOneRoute(), true, {}, [this](const FrameActions& a) { run.add(proofFrameMicroseconds, a); });
        seconds = world->game.seconds;
        end = world->level.player->position;
        run.end = world->game.phase;
        run.cause = world->game.lossCause;
        run.seconds = world->game.seconds;
    }
};

int verified(const std::string& path, std::string& said) {
    int code = -1;
    testing::internal::CaptureStderr();
    said = testing_support::captureStdout([&] { code = verifyRun(path); });
    said += testing::internal::GetCapturedStderr();
    return code;
}

} // namespace

// The proof's sprint, recorded frame by frame and verified without a window, ends as the proof's
// play did: won, at the same time to the bit. A run that claims another end is found out.
TEST(Runs, TheProofsSprintRecordedAndVerifiedEndsAsTheProofDid) {
    GameFolder folder;
    RecordedProof proof;
    ASSERT_EQ(proof.play.phase, GamePhase::Won);
    folder.write("sprint.brun", proof.run.fileBytes());
    std::string said;
    EXPECT_EQ(verified(folder.path() + "/sprint.brun", said), 0) << said;
    char time[32];
    std::snprintf(time, sizeof time, "%.2f s", proof.seconds);
    EXPECT_NE(said.find(std::string("level 1 (standard): won in ") + time + ", as recorded"), std::string::npos) << said;

    RunRecording claimed = proof.run;
    claimed.end = GamePhase::Lost;
    claimed.cause = LossCause::Darkness;
    folder.write("claimed.brun", claimed.fileBytes());
    EXPECT_EQ(verified(folder.path() + "/claimed.brun", said), 1) << said;
    EXPECT_NE(said.find("recorded: lost after"), std::string::npos) << said;
    claimed = proof.run;
    claimed.seconds = std::nextafter(proof.seconds, 1e9); // a hair slower than it was
    folder.write("slower.brun", claimed.fileBytes());
    EXPECT_EQ(verified(folder.path() + "/slower.brun", said), 1) << said;
}

// The same frames played twice in the window's way (the pause, the step, the keys), the second
// time after Enter on the end picture, give the same positions in every frame and the same end:
// every game starts from the same state, its physics world made afresh.
TEST(Runs, OneLevelPlayedTwiceFromOneRecordingEndsTheSame) {
    GameFolder folder;
    const RecordedProof proof;
    GameWorld world(true);
    std::vector<glm::vec3> positions[2];
    double seconds[2] = {};
    for (int game = 0; game < 2; ++game) {
        if (game == 1) world.playAgain();
        // The free sphere falls from the same height in every game.
        EXPECT_EQ(testWorld().physics.sphereBody->getWorldTransform().getOrigin().y(), 50.0f);
        RunReader frames{proof.run.frames};
        RunFrame frame;
        TriggerAfterPause trigger;
        while (readRunFrame(frames, frame) && !testWorld().game.over()) {
            playFrame(testWorld(), testSession(), frame.microseconds / 1e6, frame.actions, trigger);
            positions[game].push_back(testWorld().level.player->position);
        }
        seconds[game] = testWorld().game.seconds;
        EXPECT_EQ(testWorld().game.phase, GamePhase::Won);
    }
    EXPECT_EQ(seconds[0], seconds[1]);
    ASSERT_EQ(positions[0].size(), positions[1].size());
    EXPECT_TRUE(positions[0] == positions[1]) << "the same position in every frame, to the bit";
    EXPECT_EQ(seconds[0], proof.seconds) << "as the proof played it";
    EXPECT_EQ(positions[0].back(), proof.end);
}

// A run names everything it was played on and is refused with the reason, never played into
// another game: another version of the game, any file of the level changed (level 1's description
// or a model, a player's level file or a model beside it) or gone, a level file too large to be
// one, a frame longer than the physics world steps in one frame (named by its number), and broken
// files (cut short, a value out of range, a count far larger than the file).
TEST(Runs, ARunOfAnotherGameOrABrokenOneIsRefusedWithTheReason) {
    GameFolder folder;
    const RecordedProof proof;
    const std::string good = proof.run.fileBytes();
    RunRecording other = proof.run;
    other.version = "0.9.0";
    // A player's level: level 1's files under another name.
    const std::array<std::string, levelFileCount> levelOne = levelFiles(levelPath(1));
    const std::array<std::string, levelFileCount> mine = levelFiles("mine.blt");
    const auto writeMine = [&] {
        for (std::size_t i = 0; i < levelFileCount; ++i) folder.write(mine[i], fileText(levelOne[i]));
    };
    writeMine();
    RunRecording file = proof.run;
    file.place.kind = RunPlace::Kind::File;
    file.place.file = folder.path() + "/mine.blt";
    file.place.digests = levelDigests("mine.blt");
    RunRecording manyFrames = proof.run, tooManyFrames = proof.run;
    manyFrames.frameCount = 100000000;    // more than the file holds
    tooManyFrames.frameCount = 1ull << 40; // more than any run
    RunRecording longFrame = proof.run;
    longFrame.add(longestFrameMicroseconds + 1, FrameActions{}); // a step the physics world would cut short
    const std::string longFrameNumber = "frame " + std::to_string(longFrame.frameCount) + " lasts";
    // A million frames that take no time after the game: no game anyone played, and a replay of it
    // would not answer for minutes.
    RunRecording timeless = proof.run;
    for (int i = 0; i < 1000000; ++i) timeless.add(0, FrameActions{});
    const std::string levelOneText = fileText(levelPath(1)), wallsText = fileText(levelOne[1]);
    // The same run as an older version wrote it: its files named by a 64-bit hash, in format 2.
    std::string older = good;
    older[8] = 2;
    const struct {
        const char* what;
        std::string bytes;
        std::function<void()> change; // to the game's files
        std::string said;
    } cases[] = {
        {"another version", other.fileBytes(), nullptr, "recorded by version 0.9.0 of the game; this is version"},
        {"an older format", older, nullptr, "it was recorded by an older version of the game, which named the level's files by a weaker hash"},
        {"a format to come", std::string(good).replace(8, 1, 1, char(9)), nullptr, "a recorded run of another format (9)"},
        {"level 1 changed", good, [&] { folder.write("Brelt/level1.blt", levelOneText + "\n"); },
         "level 1 of this game is not the one the run was played on: the level file Brelt/level1.blt differs"},
        {"a model of level 1 changed", good, [&] { folder.write(levelOne[1], wallsText + "\n"); },
         "level 1 of this game is not the one the run was played on: the model " + levelOne[1] + " differs"},
        {"a level file gone", file.fileBytes(), [&] { folder.remove("mine.blt"); },
         "the level file " + folder.path() + "/mine.blt the run was played on is not there"},
        {"a level file changed", file.fileBytes(), [&] { folder.write("mine.blt", "playerpos\n"); },
         "the level file " + folder.path() + "/mine.blt has changed since the run was played"},
        {"a model of a level changed", file.fileBytes(), [&] { folder.write(mine[3], "o crates\n"); },
         "the model " + folder.path() + "/OBJ/Mine/mine_crates.obj has changed since the run was played"},
        {"a model of a level gone", file.fileBytes(), [&] { folder.remove(mine[4]); },
         "the model " + folder.path() + "/OBJ/Mine/mine_finish.obj the run was played on is not there"},
        {"a level file too large", file.fileBytes(),
         [&] { std::filesystem::resize_file(folder.path() + "/mine.blt", std::uintmax_t(1) << 32); },
         "mine.blt is too large to be a level's"},
        {"a frame too long", longFrame.fileBytes(), nullptr, longFrameNumber},
        {"frames without time", timeless.fileBytes(), nullptr, "more frames than its time can hold"},
        {"cut short", good.substr(0, good.size() - 3), nullptr, "the file ends early"},
        {"no run at all", "playerpos\n1\n", nullptr, "not a recorded run"},
        {"more frames than the file holds", manyFrames.fileBytes(), nullptr, "the file ends early"},
        {"a huge count", tooManyFrames.fileBytes(), nullptr, "a count or value too large"},
        {"empty", "", nullptr, "not a recorded run"},
    };
    for (const auto& c : cases) {
        if (c.change) c.change();
        folder.write("case.brun", c.bytes);
        std::string said;
        EXPECT_EQ(verified(folder.path() + "/case.brun", said), 2) << c.what << ": " << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << c.what << ": " << said;
        folder.write("Brelt/level1.blt", levelOneText);
        folder.write(levelOne[1], wallsText);
        writeMine();
    }
    // Each file put back as it was: the runs are good again.
    std::string said;
    folder.write("good.brun", file.fileBytes());
    EXPECT_EQ(verified(folder.path() + "/good.brun", said), 0) << said;
}

// A run names each file of its level by the SHA-256 digest of its bytes (as sha256sum gives it).
TEST(Runs, ALevelsFilesAreNamedByTheirDigests) {
    GameFolder folder; // level 1's files, linked
    EXPECT_EQ(digestText(bytesDigest("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(digestText(bytesDigest("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const std::array<FileDigest, levelFileCount> digests = levelDigests(levelPath(1));
    const std::array<std::string, levelFileCount> files = levelFiles(levelPath(1));
    for (std::size_t i = 0; i < levelFileCount; ++i) EXPECT_EQ(digests[i], bytesDigest(fileText(files[i]))) << files[i];
    EXPECT_EQ(levelDigests("nowhere.blt")[0], missingFileDigest);
}

// The ghost of the best run: this game's way noted as it is played and kept as the best, read when
// the level starts again, stands where the best run's player stood at each time of the clock; the
// same frames played again pass every corner of its way as it did.
TEST(Runs, TheGhostStandsWhereTheBestRunWasAtEachTime) {
    GameFolder folder;
    setenv("XDG_DATA_HOME", (folder.path() + "/data").c_str(), 1);
    const RecordedProof proof;
    GameWorld world(true);
    startGhost(levelKey(testSession(), testWorld().game.difficulty));
    EXPECT_FALSE(ghostState().present()) << "no best run yet";
    struct Moment {
        double seconds;
        glm::vec3 position;
    };
    std::vector<Moment> played;
    TriggerAfterPause trigger;
    const auto playTheRun = [&](const std::function<void()>& afterFrame) {
        RunReader frames{proof.run.frames};
        RunFrame frame;
        while (readRunFrame(frames, frame) && !testWorld().game.over()) {
            playFrame(testWorld(), testSession(), frame.microseconds / 1e6, frame.actions, trigger);
            afterFrame();
        }
    };
    playTheRun([&] { played.push_back({testWorld().game.seconds, testWorld().level.player->position}); });
    ASSERT_EQ(testWorld().game.phase, GamePhase::Won);
    StagedFiles ghostKept;
    ASSERT_EQ(stageGhost(ghostKept), "");
    ASSERT_EQ(ghostKept.commit(), "");
    world.playAgain();
    ASSERT_TRUE(ghostState().present());
    EXPECT_EQ(ghostState().best.size(), size_t(proof.seconds / ghostSampleSeconds) + 1);
    // Each place kept is the run's own at its time; between them the ghost goes straight.
    std::size_t at = 0;
    float furthest = 0.0f;
    for (const GhostPlace& place : ghostState().best) {
        while (at < played.size() && float(played[at].seconds) < place.seconds - 1e-4f) ++at;
        ASSERT_LT(at, played.size());
        EXPECT_NEAR(glm::length(place.position - played[at].position), 0.0f, 1e-3f) << "at " << place.seconds << " s";
    }
    for (const Moment& moment : played)
        furthest = std::max(furthest, glm::length(ghostPlaceAt(ghostState().best, moment.seconds).position - moment.position));
    // Sprinting, the run goes a unit between two places kept; a creature's push bends it there.
    EXPECT_LT(furthest, 0.75f) << "between the places kept";
    // The same frames again: the ghost beside the player all the way, every corner passed with it.
    ASSERT_GE(ghostState().corners.size(), 10u) << "level 1 turns more than ten times";
    float apart = 0.0f;
    int corners = 0;
    double leadMost = 0.0, shownUntil = -1.0;
    playTheRun([&] {
        apart = std::max(apart, glm::length(ghostState().position - testWorld().level.player->position));
        if (ghostState().leadShownUntil != shownUntil) {
            shownUntil = ghostState().leadShownUntil;
            ++corners;
            leadMost = std::max(leadMost, std::fabs(ghostState().lead));
        }
    });
    EXPECT_LT(apart, 0.75f);
    EXPECT_EQ(corners, int(ghostState().corners.size()));
    EXPECT_LT(leadMost, 0.2) << "as fast as the ghost at every corner";
    unsetenv("XDG_DATA_HOME");
}

// A ghost's file is read line by line with every value checked; anything else is no ghost.
TEST(Runs, ABrokenGhostIsNone) {
    std::vector<GhostPlace> way;
    EXPECT_EQ(readGhost("brelt-ghost 1\n0 1 2 3 0.5\n0.05 1.5 2 3 0.5\n", way), "");
    EXPECT_EQ(way.size(), 2u);
    EXPECT_EQ(ghostPlaceAt(way, 0.025).position.x, 1.25f);
    EXPECT_EQ(ghostPlaceAt(way, 9.0).position.x, 1.5f) << "after the last place, at the last";
    EXPECT_EQ(readGhost(ghostText(way), way), "") << "written and read back";
    const struct {
        const char* text;
        const char* why;
    } cases[] = {{"", "not a ghost of this game"},
                 {"brelt-ghost 2\n", "not a ghost of this game"},
                 {"brelt-ghost 1\n0 1 2 3\n", "line 2 is not a place"},
                 {"brelt-ghost 1\n0 1 2 3 4 5\n", "line 2 is not a place"},
                 {"brelt-ghost 1\n0 nan 2 3 4\n", "line 2 is not a place"},
                 {"brelt-ghost 1\n0 1e30 2 3 4\n", "line 2 is not a place"},
                 {"brelt-ghost 1\n1 1 2 3 4\n0.5 1 2 3 4\n", "line 3 is out of time's order"},
                 {"brelt-ghost 1\n-1 1 2 3 4\n", "line 2 is out of time's order"}};
    for (const auto& c : cases) {
        EXPECT_EQ(readGhost(c.text, way), c.why) << c.text;
        EXPECT_TRUE(way.empty()) << c.text;
    }
}

namespace {
// Plays frames the window's way (the frame's time from the clock, what the step received
// recorded) and counts the shots fired.
int playInTheWindowsWay(const std::vector<RunFrame>& frames, TriggerAfterPause& trigger) {
    FrameClock clock;
    clock.start(0.0);
    int shots = 0;
    for (const RunFrame& frame : frames) {
        if (testWorld().game.over()) break;
        shots += playWindowFrame(testWorld(), testSession(), clock, clock.lastTime + frame.microseconds / 1e6, frame.actions, trigger).shot;
    }
    return shots;
}

std::vector<RunFrame> framesOf(const RunRecording& run) {
    std::vector<RunFrame> frames;
    RunReader reader{run.frames};
    RunFrame frame;
    while (readRunFrame(reader, frame)) frames.push_back(frame);
    return frames;
}
} // namespace

// A replay steps the run's frames as the window's time makes them due, times its speed: the run's
// first frame (0 µs) in the first window frame (which lasts 0 µs too), then as many frames of a
// 60th of a second as a window frame of a 30th makes due; nothing while paused.
TEST(Runs, AReplayPlaysAtItsOwnPace) {
    const struct {
        double speed;
        bool paused;
        int perWindowFrame2; // run frames per two window frames after the first
    } cases[] = {{0.5, false, 2}, {1.0, false, 4}, {2.0, false, 8}, {4.0, false, 16}, {1.0, true, 0}};
    for (const auto& c : cases) {
        ReplayPace pace;
        pace.speed = c.speed;
        std::vector<std::uint32_t> run(1, 0u); // the run's first frame lasts 0 µs
        run.resize(400, 16667u);
        std::size_t next = 0;
        const auto windowFrame = [&](double seconds) {
            pace.windowFrame(seconds);
            int stepped = 0;
            while (next < run.size() && pace.takes(run[next])) ++next, ++stepped;
            return stepped;
        };
        EXPECT_EQ(windowFrame(0.0), 1) << c.speed << ": the first frame of 0 µs at once, and only it";
        pace.paused = c.paused;
        for (int frame = 0; frame < 20; frame += 2) {
            const int two = windowFrame(1.0 / 30.0) + windowFrame(1.0 / 30.0);
            EXPECT_NEAR(two, c.perWindowFrame2, 1) << "speed " << c.speed << (c.paused ? ", paused" : "") << ", frame " << frame;
        }
        EXPECT_NEAR(double(next - 1), 20 * c.perWindowFrame2 / 2.0, 1.0) << "speed " << c.speed << ": in all";
    }
}

// What is recorded is what the game did: a fire button held from the click that chose Play (the
// trigger waits for its release) fires nothing in the game, and nothing in its replay either.
TEST(Runs, TheClickThatChoseIsNoShotInTheReplay) {
    GameFolder folder;
    setenv("XDG_DATA_HOME", (folder.path() + "/data").c_str(), 1);
    const RecordedProof proof;
    GameWorld world(true);
    world.playAgain(); // a game recorded from its start
    std::vector<RunFrame> frames(10);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        frames[i].microseconds = i == 0 ? 0 : 16667;
        frames[i].actions.fire = i < 6; // held over six frames, then let go
    }
    const std::vector<RunFrame> sprint = framesOf(proof.run);
    frames.insert(frames.end(), sprint.begin(), sprint.end());
    TriggerAfterPause trigger;
    trigger.waitingForRelease = true; // as the frame loop leaves it after a click on Play
    const std::vector<RunFrame> clickFrames(frames.begin(), frames.begin() + 10);
    EXPECT_EQ(playInTheWindowsWay(clickFrames, trigger), 0) << "the click that chose is no shot";
    const int shots = playInTheWindowsWay(std::vector<RunFrame>(frames.begin() + 10, frames.end()), trigger);
    ASSERT_EQ(testWorld().game.phase, GamePhase::Won);
    const std::string kept = keepLastRun(testWorld());
    RunRecording run;
    ASSERT_EQ(readRunFile(kept, run), "");
    const std::vector<RunFrame> recorded = framesOf(run);
    ASSERT_EQ(recorded.size(), frames.size());
    for (std::size_t i = 0; i < 10; ++i) EXPECT_FALSE(recorded[i].actions.fire) << "frame " << i;
    // The replay, with a trigger of its own as --replay and --verify have.
    world.playAgain();
    TriggerAfterPause replayTrigger;
    int replayShots = 0, clickShots = 0;
    for (std::size_t i = 0; i < recorded.size() && !testWorld().game.over(); ++i) {
        const bool shot = playFrame(testWorld(), testSession(), recorded[i].microseconds / 1e6, recorded[i].actions, replayTrigger).shot;
        replayShots += shot;
        if (i < 10) clickShots += shot;
    }
    EXPECT_EQ(clickShots, 0);
    EXPECT_EQ(replayShots, shots);
    EXPECT_EQ(testWorld().game.phase, GamePhase::Won);
    unsetenv("XDG_DATA_HOME");
}

// A game in which the player could not lose (F10) or the darkness stood still (F11) for a moment
// is practice: kept as the last run, never as a best time, a best run or a ghost; its end picture
// says so and --verify names it. The same game without them keeps all three.
TEST(Runs, PracticeIsKeptApartFromTheBest) {
    GameFolder folder;
    const std::string data = folder.path() + "/data";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    const RecordedProof proof;
    const struct {
        const char* what;
        bool FunctionKeys::*key; // pressed twice: on at frame 100, off at 160
        const char* verified;
    } cases[] = {
        {"F10", &FunctionKeys::f10, "won in %s, practice (the player could not lose), as recorded"},
        {"F11", &FunctionKeys::f11, "won in %s, practice (the darkness was stopped), as recorded"},
        {"neither", nullptr, "won in %s, as recorded"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(data);
        readRecords();
        const bool practice = c.key != nullptr;
        const std::string runs = data + "/brelt/runs/";
        char line[160];
        {
            GameWorld world(true);
            world.playAgain();
            std::vector<RunFrame> frames = framesOf(proof.run);
            if (c.key) frames[100].actions.toggles.*c.key = frames[160].actions.toggles.*c.key = true;
            TriggerAfterPause trigger;
            playInTheWindowsWay(frames, trigger);
            ASSERT_EQ(testWorld().game.phase, GamePhase::Won) << c.what;
            tellEndOfGame(testWorld(), testSession());
            const std::vector<std::string> notice = ui::shownNotice();
            const bool saysPractice = std::find(notice.begin(), notice.end(), "Practice: no time kept") != notice.end();
            EXPECT_EQ(saysPractice, practice) << c.what;
            EXPECT_TRUE(std::filesystem::exists(runs + "last.brun")) << c.what << ": kept as the last run";
            EXPECT_EQ(std::filesystem::exists(runs + "best-level-1.brun"), !practice) << c.what;
            EXPECT_EQ(std::filesystem::exists(runs + "best-level-1.ghost"), !practice) << c.what;
            EXPECT_EQ(bestTime(levelKey(testSession(), testWorld().game.difficulty)) > 0.0, !practice) << c.what;
            std::snprintf(line, sizeof line, c.verified, secondsText(testWorld().game.seconds).c_str());
        }
        // Verified once the game's own world is gone: --verify makes a world of its own.
        std::string said;
        EXPECT_EQ(verified(runs + "last.brun", said), 0) << c.what << ": " << said;
        EXPECT_NE(said.find(line), std::string::npos) << c.what << ": " << said;
    }
    std::filesystem::remove_all(data);
    readRecords();
    unsetenv("XDG_DATA_HOME");
}
