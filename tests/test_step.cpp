// One step of the game as the window takes it: the idle step when nothing moves the player, the
// end that stays ended, the bar after the game is over, and the loops that play on.
#include "support/TestSupport.h"

#include "app/App.h"
#include "app/Runs.h"
#include "audio/Audio.h"
#include "gameplay/Gameplay.h"
#include "scene/Scene.h"
#include "ui/Ui.h"

#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <btBulletDynamicsCommon.h>
#include <algorithm>
#include <chrono>
#include <thread>
#include <filesystem>
#include <gtest/gtest.h>

using namespace brelt;
using testing_support::testSession;
using testing_support::testWorld;
using testing_support::GameFolder;
using testing_support::GameWorld;
namespace fs = std::filesystem;

namespace {

constexpr double frame = 1.0 / 60.0;

FrameActions forward() {
    FrameActions actions;
    actions.moveForward = 1.0f;
    return actions;
}

// Puts the player's capsule at (x, z) on level 1's floor, its safe place with it.
void placePlayer(float x, float z) {
    testWorld().level.player->controller()->warp(btVector3(x, 5.0f, z));
    testWorld().level.player->safePosition = glm::vec3(x, 5.0f, z);
    testWorld().level.player->update(0.0);
}

} // namespace

// A frame without movement takes the idle step (the character controller is stepped by the game,
// not the world): a player who lets go of the key stops at once, and one in the air with no key
// held falls to the floor.
TEST(Step, APlayerWhoLetsGoStopsAndFalls) {
    GameFolder folder;
    GameWorld world;
    world.loadLevel();
    for (int i = 0; i < 10; ++i) stepGame(testWorld(), frame, forward());
    const glm::vec3 walked = testWorld().level.player->position;
    EXPECT_GT(walked.x, 4.0f + 1.0f) << "the walk moved the player";
    stepGame(testWorld(), frame, FrameActions{}); // the step after the last key frame still carries it
    const glm::vec3 stopped = testWorld().level.player->position;
    for (int i = 0; i < 30; ++i) stepGame(testWorld(), frame, FrameActions{});
    EXPECT_NEAR(testWorld().level.player->position.x, stopped.x, 1e-3) << "walking on with no key held";
    EXPECT_NEAR(testWorld().level.player->position.z, stopped.z, 1e-3);
    placePlayer(stopped.x, stopped.z);
    testWorld().level.player->controller()->warp(btVector3(stopped.x, 11.0f, stopped.z)); // six above the eye's height
    for (int i = 0; i < 90; ++i) stepGame(testWorld(), frame, FrameActions{});
    EXPECT_NEAR(testWorld().level.player->position.y, 5.0f, 0.1f) << "standing in the air";
}

// An end stays ended. After a loss nothing the player does acts (no look, no step, no shot), the
// world stands still and the bar stays away. After a win the same, and a pause over the win
// picture, the window losing the focus, a click and walking back over the line never set the game
// playing: the phase stays won and the rules' clock stopped. Only a new game plays again.
TEST(Step, AnEndStaysEnded) {
    GameFolder folder;
    GameWorld world(true);
    ASSERT_NE(ui::findBar("Player"), nullptr);
    testWorld().level.darkness->position = testWorld().level.player->position - glm::vec3(5.0f, 0.0f, 0.0f);
    showStep(testWorld(), testSession(), stepGame(testWorld(), frame, FrameActions{}));
    ASSERT_EQ(testWorld().game.phase, GamePhase::Lost);
    EXPECT_EQ(ui::findBar("Player"), nullptr);
    // The end pictures say what Enter does: the level again after a loss, a run of mazes after
    // level 1 is won.
    const auto says = [](const std::string& words) {
        const std::vector<std::string> lines = ui::shownNotice();
        return std::find(lines.begin(), lines.end(), words) != lines.end();
    };
    EXPECT_TRUE(says("Enter: play again"));
    const float heading = testWorld().horizontalAngle;
    const glm::vec3 at = testWorld().level.player->position;
    const glm::vec3 darkness = testWorld().level.darkness->position;
    FrameActions look;
    look.turn = glm::vec2(0.3f, 0.0f);
    showStep(testWorld(), testSession(), stepGame(testWorld(), frame, look));
    EXPECT_EQ(testWorld().horizontalAngle, heading) << "no look";
    for (int i = 0; i < 20; ++i) showStep(testWorld(), testSession(), stepGame(testWorld(), frame, forward()));
    EXPECT_LT(glm::length(testWorld().level.player->position - at), 0.01f) << "no step";
    FrameActions fire;
    fire.fire = true;
    for (int i = 0; i < 40; ++i) EXPECT_FALSE(stepGame(testWorld(), frame, fire).shot) << "no shot";
    EXPECT_EQ(testWorld().level.darkness->position, darkness) << "the world stands still";
    EXPECT_EQ(testWorld().game.phase, GamePhase::Lost);
    EXPECT_EQ(ui::findBar("Player"), nullptr) << "the bar stays away";

    world.playAgain();
    ASSERT_NE(ui::findBar("Player"), nullptr);
    showStep(testWorld(), testSession(), stepGame(testWorld(), frame, FrameActions{})); // a frame of the new game takes the lose notice away
    placePlayer(winLineX + 4.0f, 48.0f);
    showStep(testWorld(), testSession(), stepGame(testWorld(), frame, FrameActions{}));
    ASSERT_EQ(testWorld().game.phase, GamePhase::Won);
    EXPECT_EQ(ui::findBar("Player"), nullptr);
    EXPECT_FALSE(ui::shownNotice().empty()) << "the end notice";
    EXPECT_TRUE(says("Level 1 (standard)"));
    EXPECT_TRUE(says("Enter: on to a run of mazes"));
    EXPECT_FALSE(says("Enter: play again"));
    // Over the win picture, as the window has it: P, the focus lost, a click, then walking back
    // towards the line with the button held, for two seconds of frames.
    const double seconds = testWorld().game.seconds;
    const glm::vec3 won = testWorld().level.player->position;
    FrameClock clock;
    TriggerAfterPause trigger;
    double now = 50.0;
    clock.start(now);
    const auto frameWith = [&](FrameActions actions) {
        now += frame;
        showStep(testWorld(), testSession(), playWindowFrame(testWorld(), testSession(), clock, now, actions, trigger));
        EXPECT_EQ(testWorld().game.phase, GamePhase::Won);
    };
    for (bool FrameActions::*what : {&FrameActions::pause, &FrameActions::focusLost, &FrameActions::click}) {
        FrameActions actions;
        actions.*what = true;
        frameWith(actions);
        EXPECT_EQ(ui::shownMenu(), nullptr) << "no pause menu over an end picture";
    }
    FrameActions back = forward();
    back.moveForward = -1.0f;
    back.fire = true;
    for (int i = 0; i < 120; ++i) frameWith(back);
    EXPECT_EQ(testWorld().game.seconds, seconds) << "the clock stopped";
    EXPECT_LT(glm::length(testWorld().level.player->position - won), 0.01f);
    // Put back over the line by any means, the win stands.
    placePlayer(winLineX - 4.0f, 48.0f);
    showStep(testWorld(), testSession(), stepGame(testWorld(), frame, FrameActions{}));
    EXPECT_EQ(testWorld().game.phase, GamePhase::Won) << "walked back over the line";
    EXPECT_TRUE(says("Enter: on to a run of mazes")) << "the win picture stays";
    EXPECT_EQ(ui::findBar("Player"), nullptr) << "the bar stays away";
}

// The win picture says what was kept, never more: with the records' folder unwritable (a file in
// its place) the time is "not kept" and why, with no "new best"; with only the runs' folder
// unwritable the time is kept and the picture says its run was not. Neither leaves a best the
// records do not name.
TEST(Step, TheWinPictureSaysWhatWasKept) {
    const struct {
        const char* broken; // under the data folder, a file where a folder should be
        const char *says, *alsoSays;
    } cases[] = {{"brelt", "not kept: ", nullptr}, {"brelt/runs", "not kept: ", nullptr}};
    for (const auto& c : cases) {
        GameFolder folder;
        const std::string data = folder.path() + "/data";
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        folder.write("data/" + std::string(c.broken), "not a folder");
        readRecords();
        GameWorld world(true);
        startRecording(testWorld(), testSession());
        for (int i = 0; i < 30; ++i) {
            recordFrame(16667, FrameActions{});
            showStep(testWorld(), testSession(), stepGame(testWorld(), frame, FrameActions{}));
        }
        placePlayer(winLineX + 4.0f, 48.0f);
        recordFrame(16667, FrameActions{});
        showStep(testWorld(), testSession(), stepGame(testWorld(), frame, FrameActions{}));
        ASSERT_EQ(testWorld().game.phase, GamePhase::Won) << c.broken;
        std::string notice;
        for (const std::string& line : ui::shownNotice()) notice += line + "\n";
        EXPECT_NE(notice.find(c.says), std::string::npos) << c.broken << ":\n" << notice;
        if (c.alsoSays) {
            EXPECT_NE(notice.find(c.alsoSays), std::string::npos) << c.broken << ":\n" << notice;
        }
        EXPECT_EQ(notice.find("a new best"), std::string::npos) << c.broken;
        EXPECT_EQ(notice.find("Kept as"), std::string::npos) << c.broken << ": no run kept";
        readRecords();
        EXPECT_EQ(bestTime("level 1"), 0.0) << c.broken << ": no best time without its run";
        unsetenv("XDG_DATA_HOME");
        readRecords();
    }
}

namespace {
// What the files hold of level 1's best: the records' time, the best run's, the end of its ghost's
// way (negative: none), and whether anything is left staged beside them.
struct KeptBest {
    double records = 0.0, run = -1.0, ghostEnd = -1.0;
    bool staged = false;
};
KeptBest keptBest(const std::string& data) {
    KeptBest kept;
    readRecords();
    kept.records = bestTime("level 1");
    RunRecording run;
    if (readRunFile(bestRunFile("level 1"), run).empty()) kept.run = run.seconds;
    std::string text;
    std::vector<GhostPlace> way;
    if (readWholeFile(bestGhostFile("level 1"), text) && readGhost(text, way).empty() && !way.empty())
        kept.ghostEnd = way.back().seconds;
    for (const auto& entry : fs::recursive_directory_iterator(data))
        kept.staged = kept.staged || entry.path().extension() == ".new";
    return kept;
}

// Plays level 1 again and wins it after that many frames; the end picture's notice.
std::string winAfter(GameWorld& world, int frames) {
    world.playAgain();
    TriggerAfterPause trigger;
    for (int i = 0; i <= frames; ++i) {
        if (i == frames) placePlayer(winLineX + 4.0f, 48.0f);
        recordFrame(16667, FrameActions{});
        showStep(testWorld(), testSession(), playFrame(testWorld(), testSession(), frame, FrameActions{}, trigger));
    }
    EXPECT_EQ(testWorld().game.phase, GamePhase::Won);
    std::string notice;
    for (const std::string& line : ui::shownNotice()) notice += line + "\n";
    ui::showNotice({}, 0.0f);
    return notice;
}
} // namespace

// A new best kept with the disk full, or the game killed, from each of its writes on (the last
// run's two, the best run's and its ghost's staging, the records' two, then the best run and ghost
// put in place): after the next start the records, the best run and its ghost agree, nothing is
// left staged, and the end picture said a new best only when it was kept.
TEST(Step, AFailedOrCutWriteLeavesTheBestTimeItsRunAndGhostAgreeing) {
    constexpr int writesOfABest = 8;
    for (const WriteFault how : {WriteFault::DiskFull, WriteFault::Killed})
        for (int nth = 1; nth <= writesOfABest + 1; ++nth) {
            const std::string name = std::string(how == WriteFault::DiskFull ? "disk full" : "killed") +
                                     " at write " + std::to_string(nth);
            GameFolder folder;
            const std::string data = folder.path() + "/data";
            setenv("XDG_DATA_HOME", data.c_str(), 1);
            readRecords();
            GameWorld world(true);
            winAfter(world, 60);
            const KeptBest before = keptBest(data);
            ASSERT_GT(before.records, 0.0) << name;
            injectWriteFault(nth, how);
            const std::string notice = winAfter(world, 20);
            injectWriteFault(0, how);
            // The next start.
            readRecords();
            settleKeptFiles();
            const KeptBest after = keptBest(data);
            EXPECT_FALSE(after.staged) << name;
            EXPECT_NEAR(after.run, after.records, 0.0005) << name << ": the best run is the records' time";
            EXPECT_LE(after.ghostEnd, after.run) << name;
            EXPECT_GT(after.ghostEnd, after.run - 2 * ghostSampleSeconds) << name << ": its ghost is the best run's";
            const bool newBest = after.records < before.records;
            // Kept once the records are written (write 6), or once they are in place with it.
            EXPECT_EQ(newBest, how == WriteFault::DiskFull ? nth >= 6 : nth >= 7) << name;
            if (how == WriteFault::DiskFull) {
                EXPECT_EQ(notice.find("a new best") != std::string::npos, newBest) << name << ":\n" << notice;
                EXPECT_EQ(notice.find("not kept: the disk is full") != std::string::npos, !newBest)
                    << name << ":\n" << notice;
            }
            unsetenv("XDG_DATA_HOME");
            readRecords();
        }
}

// The three loops (music, the darkness's whisper, the breathing) play on through a long game, a
// pause and a new game.
TEST(Step, TheLoopsPlayOnThroughAGameAPauseAndTheNext) {
    GameFolder folder;
    testing_support::captureMixTo(folder.path(), folder.path() + "/mix.wav"); // a device that plays
    GameWorld world(true);
    testWorld().level.darkness->position = testWorld().level.player->position - glm::vec3(400.0f, 0.0f, 0.0f);
    const auto playing = [] {
        for (audio::Channel* loop : {soundState().musicChannel, soundState().darknessChannel, soundState().breathingChannel})
            if (!loop || !loop->isPlaying()) return false;
        return true;
    };
    ASSERT_TRUE(playing());
    for (int i = 0; i < 600; ++i) showStep(testWorld(), testSession(), stepGame(testWorld(), frame, FrameActions{}));
    EXPECT_TRUE(playing()) << "after ten seconds of play";
    FrameActions pause;
    pause.pause = true;
    ASSERT_TRUE(applyPause(testWorld(), testSession(), pause));
    ASSERT_TRUE(applyPause(testWorld(), testSession(), pause));
    EXPECT_TRUE(playing()) << "after a pause";
    world.playAgain();
    for (int i = 0; i < 60; ++i) showStep(testWorld(), testSession(), stepGame(testWorld(), frame, FrameActions{}));
    EXPECT_TRUE(playing()) << "in the next game";
}

namespace {
// Frames of the end picture until its notice has a line beginning `line` (or a minute has gone):
// the notice as it stands then.
std::string noticeOnceItSays(const std::string& line) {
    TriggerAfterPause trigger;
    std::string notice;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60); std::chrono::steady_clock::now() < until;) {
        showStep(testWorld(), testSession(), playFrame(testWorld(), testSession(), frame, FrameActions{}, trigger));
        notice.clear();
        for (const std::string& shown : ui::shownNotice()) notice += shown + "\n";
        if (notice.find("\n" + line) != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return notice;
}
} // namespace

// A won game is posted to the board the settings name, on the board's own thread, while the end
// picture stands: it says what the board answered (this game's player was put on the line, which
// its recorded frames do not do, so the board refuses it with its reason). With the board down the
// run is kept to post later, and posted once the board answers again.
TEST(Step, AWonGameIsPostedToTheBoardOrKeptToPostLater) {
    GameFolder folder;
    const std::string data = folder.path() + "/data";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    readRecords();
    testSession().settings.name = "Tester";
    const std::string toPost = data + "/brelt/runs/to-post";
    {
        testing_support::BoardServer board(folder.path() + "/board.db");
        ASSERT_GT(board.port, 0);
        testSession().settings.board = board.url();
        GameWorld world(true);
        winAfter(world, 30);
        const std::string notice = noticeOnceItSays("Board: not ranked");
        EXPECT_NE(notice.find("Board: not ranked: it did not play as recorded: replayed, it ended unfinished"), std::string::npos)
            << notice;
        EXPECT_TRUE(runsToPost(toPost).empty());
        board.stop();
        winAfter(world, 30);
        const std::string down = noticeOnceItSays("Board: kept to post later");
        EXPECT_NE(down.find("Board: kept to post later (it cannot be reached)"), std::string::npos) << down;
        ASSERT_EQ(runsToPost(toPost).size(), 1u);
        // The board again, on its file: the run kept goes, and is kept no more once answered.
        testing_support::BoardServer again(folder.path() + "/board.db");
        ASSERT_GT(again.port, 0);
        testSession().settings.board = again.url();
        postKeptRuns(testSession());
        for (int waited = 0; waited < 600 && !runsToPost(toPost).empty(); ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_TRUE(runsToPost(toPost).empty());
        stopSharing();
    }
    testSession().settings.board.clear();
    unsetenv("XDG_DATA_HOME");
    readRecords();
}
