// The board of times against a real brelt-board on 127.0.0.1 with a real SQLite file, started and
// stopped by each test: wins ranked by time, everything else refused with its reason and nothing
// kept of it, entries through a restart, and the game's side (brelt --share, a won game posted or
// kept to post later).
#include "support/TestSupport.h"
#include "app/App.h"
#include "app/Runs.h"
#include "board/Board.h"
#include "gameplay/Gameplay.h"
#include "server/Server.h"
#include "ui/Ui.h"
#include "verify/Verify.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

using namespace brelt;
using testing_support::BoardServer;
using testing_support::GameFolder;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

const std::string runsDir = std::string(BRELT_SOURCE_DIR) + "/tests/runs/";

struct Answer {
    int status = 0;
    std::string body;
    json read() const { return json::parse(body, nullptr, false); }
};

Answer postBytes(const BoardServer& board, const std::string& bytes, const std::string& name, const std::string& player) {
    httplib::Client client("127.0.0.1", board.port);
    client.set_read_timeout(120, 0);
    const httplib::Params query{{"name", name}, {"player", player}};
    const auto answer = client.Post(httplib::append_query_params("/runs", query), bytes, "application/octet-stream");
    return answer ? Answer{answer->status, answer->body} : Answer{};
}

Answer get(const BoardServer& board, const std::string& path) {
    httplib::Client client("127.0.0.1", board.port);
    const auto answer = client.Get(path);
    return answer ? Answer{answer->status, answer->body} : Answer{};
}

RunRecording runNamed(const std::string& file) {
    RunRecording run;
    EXPECT_EQ(readRunFile(runsDir + file, run), "") << file;
    return run;
}

// A player's token for the n-th player of a test.
std::string playerNumber(int n) {
    char token[40];
    std::snprintf(token, sizeof token, "player-%010d", n);
    return token;
}

// A run made from another's frames, changed by `change` (false leaves the frame out), with the end
// the game's step gives it when played: a run as the game would have recorded it had the player
// played so.
RunRecording playedFrom(const RunRecording& from, const std::function<bool(std::uint64_t, RunFrame&)>& change) {
    RunRecording made;
    made.start(std::size_t(from.frameCount));
    made.version = from.version;
    made.place = from.place;
    made.difficulty = from.difficulty;
    RunReader reader{from.frames};
    RunFrame frame;
    for (std::uint64_t i = 0; i < from.frameCount && readRunFrame(reader, frame); ++i)
        if (change(i, frame)) made.add(frame.microseconds, frame.actions);
    std::string levelFile;
    EXPECT_EQ(findRunLevel(made, mazesFolder(), levelFile), "");
    const Replayed replayed = replayRun(made, levelFile);
    made.end = replayed.end;
    made.cause = replayed.cause;
    made.seconds = replayed.seconds;
    return made;
}

// Level 1 won by a player who set off a little sooner: the recorded win without its first frames.
RunRecording soonerWin() {
    const RunRecording won = runNamed("level1-won.brun");
    for (std::uint64_t skipped : {30u, 60u, 90u, 120u}) {
        RunRecording sooner = playedFrom(won, [skipped](std::uint64_t i, RunFrame&) { return i >= skipped; });
        if (sooner.end == GamePhase::Won && sooner.seconds < won.seconds) return sooner;
    }
    ADD_FAILURE() << "no sooner start of level1-won.brun wins";
    return won;
}

} // namespace

// Every win under tests/runs is ranked on its level's board with its recorded time, each board in
// order of time; each loss is refused with its reason, and the boards hold the wins alone.
TEST(Board, EveryWinIsRankedInOrderOfTimeAndEveryLossRefusedWithItsReason) {
    GameFolder folder;
    BoardServer board(folder.path() + "/board.db");
    ASSERT_GT(board.port, 0);
    std::map<std::string, std::vector<double>> won; // by board, the times ranked
    int player = 0;
    for (const auto& entry : fs::directory_iterator(runsDir)) {
        const std::string file = entry.path().filename().string();
        const RunRecording run = runNamed(file);
        const Answer answer = postBytes(board, run.fileBytes(), "Runner " + std::to_string(player), playerNumber(player));
        ++player;
        const json said = answer.read();
        if (run.end == GamePhase::Won) {
            EXPECT_EQ(answer.status, 201) << file << ": " << answer.body;
            EXPECT_EQ(said.value("board", ""), boardKey(run)) << file;
            EXPECT_EQ(said.value("time", 0.0), run.seconds) << file << ": the time as recorded, to the bit";
            won[boardKey(run)].push_back(run.seconds);
        } else {
            EXPECT_EQ(answer.status, 422) << file << ": " << answer.body;
            EXPECT_EQ(said.value("error", ""), "only wins are ranked: it " + endText(run.end, run.cause, run.seconds)) << file;
        }
    }
    EXPECT_EQ(won.size(), 5u) << "the wins of tests/runs are on five boards";
    // A second win of level 1, a little faster, goes above the first.
    const RunRecording sooner = soonerWin();
    const Answer faster = postBytes(board, sooner.fileBytes(), "Quick", playerNumber(player++));
    EXPECT_EQ(faster.status, 201) << faster.body;
    EXPECT_EQ(faster.read().value("rank", 0), 1);
    won["level-1"].push_back(sooner.seconds);
    for (auto& [key, times] : won) {
        std::sort(times.begin(), times.end());
        const json shown = get(board, "/boards/" + key).read();
        ASSERT_TRUE(shown.contains("entries")) << key;
        ASSERT_EQ(shown["entries"].size(), times.size()) << key;
        for (std::size_t i = 0; i < times.size(); ++i) {
            EXPECT_EQ(shown["entries"][i].value("rank", 0), int(i) + 1) << key;
            EXPECT_EQ(shown["entries"][i].value("time", 0.0), times[i]) << key;
        }
    }
    EXPECT_EQ(board.stop(), 0);
}

// Runs that are no honest win of this version on the game's own levels, and bodies that are no
// run, are each refused with a 4xx and its reason, and nothing of them is kept.
TEST(Board, ForgedPracticeOtherVersionsAndJunkAreRefusedAndNothingKept) {
    GameFolder folder;
    BoardServer board(folder.path() + "/board.db");
    ASSERT_GT(board.port, 0);
    const RunRecording won = runNamed("level1-won.brun");
    // One frame's actions changed, the end left as recorded.
    RunRecording forged = won;
    forged.start(std::size_t(won.frameCount));
    {
        RunReader reader{won.frames};
        RunFrame frame;
        for (std::uint64_t i = 0; i < won.frameCount && readRunFrame(reader, frame); ++i) {
            // Half way, the view turned a radian further for one frame.
            if (i == won.frameCount / 2) frame.actions.turn.x += 1.0f;
            forged.add(frame.microseconds, frame.actions);
        }
    }
    // The darkness stopped by F11 a few frames in: still a win, and practice.
    const RunRecording practice = playedFrom(won, [](std::uint64_t i, RunFrame& frame) {
        if (i == 10) frame.actions.toggles.f11 = true;
        return true;
    });
    ASSERT_EQ(practice.end, GamePhase::Won);
    RunRecording otherVersion = won;
    otherVersion.version = "0.9.0";
    RunRecording ownLevel = won;
    ownLevel.place.kind = RunPlace::Kind::File;
    ownLevel.place.file = folder.path() + "/mine.blt";
    RunRecording tooLong = won;
    tooLong.end = GamePhase::Won;
    tooLong.seconds = server::longestRankedSeconds + 1.0;
    std::string noise(4096, '\0');
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = char((i * 2654435761u) >> 13);
    const struct {
        const char* what;
        std::string body;
        std::string name;
        int status;
        const char* says;
    } cases[] = {
        {"one frame changed", forged.fileBytes(), "Forger", 422, "it did not play as recorded"},
        {"practice", practice.fileBytes(), "Practiser", 422, "it is practice (the darkness was stopped)"},
        {"another version", otherVersion.fileBytes(), "Old", 422, "it was recorded by version 0.9.0 of the game"},
        {"a player's level file", ownLevel.fileBytes(), "Maker", 422, "a level file of a player's"},
        {"a game too long", tooLong.fileBytes(), "Slow", 422, "longer than"},
        {"2 MiB", std::string(2u << 20, 'r'), "Big", 413, "larger than 1 MiB"},
        {"random bytes", noise, "Noise", 422, "it is no run this game can play"},
        {"an empty body", "", "Nobody", 400, "no run was sent"},
        {"no name", won.fileBytes(), "", 400, "a name is 1 to 24 printable characters"},
        {"a name too long", won.fileBytes(), std::string(25, 'n'), 400, "a name is 1 to 24"},
    };
    int player = 0;
    for (const auto& c : cases) {
        const Answer answer = postBytes(board, c.body, c.name, playerNumber(player++));
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body;
        EXPECT_NE(answer.read().value("error", "").find(c.says), std::string::npos) << c.what << ": " << answer.body;
    }
    EXPECT_EQ(postBytes(board, won.fileBytes(), "Honest", "short").status, 400) << "a token too short";
    EXPECT_EQ(get(board, "/boards/level-1").read()["entries"].size(), 0u) << "nothing refused is kept";
    EXPECT_EQ(get(board, "/runs/1").status, 404);
    EXPECT_EQ(get(board, "/boards/Level%201").status, 400);
    EXPECT_EQ(get(board, "/nowhere").status, 404);
    // And the honest win is taken after all that.
    EXPECT_EQ(postBytes(board, won.fileBytes(), "Honest", playerNumber(player++)).status, 201);
}

// A player's slower run leaves the faster on the board; every entry and its run come back the
// same from the same file after the server stops on SIGTERM and starts again.
TEST(Board, APlayersBestStaysAndEveryEntrySurvivesARestart) {
    GameFolder folder;
    const std::string database = folder.path() + "/board.db";
    const RunRecording won = runNamed("level1-won.brun"), sooner = soonerWin();
    json before;
    {
        BoardServer board(database);
        ASSERT_GT(board.port, 0);
        EXPECT_EQ(postBytes(board, sooner.fileBytes(), "Ann", playerNumber(1)).status, 201);
        const Answer slower = postBytes(board, won.fileBytes(), "Ann again", playerNumber(1));
        EXPECT_EQ(slower.status, 200) << slower.body;
        EXPECT_EQ(slower.read().value("time", 0.0), sooner.seconds) << "the faster run stays";
        EXPECT_EQ(postBytes(board, won.fileBytes(), "Bob", playerNumber(2)).status, 201);
        EXPECT_EQ(postBytes(board, runNamed("maze13-gentle-won.brun").fileBytes(), "Bob", playerNumber(2)).status, 201);
        before = get(board, "/boards/level-1").read();
        ASSERT_EQ(before["entries"].size(), 2u);
        EXPECT_EQ(before["entries"][0].value("name", ""), "Ann");
        EXPECT_EQ(before["entries"][0].value("time", 0.0), sooner.seconds);
        EXPECT_EQ(before["entries"][1].value("name", ""), "Bob");
        EXPECT_EQ(board.stop(), 0) << "SIGTERM stops it cleanly";
    }
    BoardServer again(database);
    ASSERT_GT(again.port, 0);
    EXPECT_EQ(get(again, "/boards/level-1").read(), before);
    EXPECT_EQ(get(again, "/boards/maze-13-step-0-gentle").read()["entries"].size(), 1u);
    const Answer mine = get(again, "/boards/level-1?player=" + playerNumber(2));
    EXPECT_EQ(mine.read()["player"].value("rank", 0), 2);
    // The first place's run is the run posted, byte for byte, and plays as recorded.
    const Answer first = get(again, "/runs/" + std::to_string(before["entries"][0].value("run", 0)));
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.body, sooner.fileBytes());
}

// More posts from one address in a minute than the board takes are refused.
TEST(Board, PostsBeyondTheMinutesLimitAreRefused) {
    GameFolder folder;
    BoardServer board(folder.path() + "/board.db", {"--posts-per-minute", "3"});
    ASSERT_GT(board.port, 0);
    const std::string bytes = runNamed("level1-fall.brun").fileBytes();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(postBytes(board, bytes, "Faller", playerNumber(i)).status, 422);
    const Answer fourth = postBytes(board, bytes, "Faller", playerNumber(9));
    EXPECT_EQ(fourth.status, 429);
    EXPECT_NE(fourth.read().value("error", "").find("more than 3 posts from this address in a minute"), std::string::npos);
    EXPECT_EQ(get(board, "/boards/level-1").status, 200) << "reads are not limited";
}

// brelt --share ranks a kept run and exits 0; with the board down it exits 3 and keeps the run to
// post later; without a board set it says so.
TEST(Share, ARunIsRankedOrKeptToPostLaterWhenTheBoardIsDown) {
    GameFolder folder;
    const std::string home = "XDG_CONFIG_HOME=" + folder.path() + "/config XDG_DATA_HOME=" + folder.path() + "/data ";
    const std::string share = home + std::string(BRELT_GAME) + " --share " + runsDir + "level1-won.brun";
    folder.write("config/brelt/settings.toml", "");
    const testing_support::ProcessResult unset = testing_support::run(share);
    EXPECT_EQ(unset.exitCode, 2) << unset.output;
    EXPECT_NE(unset.output.find("no board is set"), std::string::npos) << unset.output;

    int port = 0;
    {
        BoardServer board(folder.path() + "/board.db");
        ASSERT_GT(board.port, 0);
        port = board.port;
        folder.write("config/brelt/settings.toml", "board = \"" + board.url() + "\"\nname = \"Sharer\"\n");
        const testing_support::ProcessResult ranked = testing_support::run(share);
        EXPECT_EQ(ranked.exitCode, 0) << ranked.output;
        EXPECT_NE(ranked.output.find("rank 1 on level-1, 58.53 s"), std::string::npos) << ranked.output;
        const testing_support::ProcessResult again = testing_support::run(share);
        EXPECT_EQ(again.exitCode, 0) << again.output;
        EXPECT_NE(again.output.find("rank 1 on level-1 (your best stays), 58.53 s"), std::string::npos) << again.output;
        const testing_support::ProcessResult refused =
            testing_support::run(home + std::string(BRELT_GAME) + " --share " + runsDir + "level1-fall.brun");
        EXPECT_EQ(refused.exitCode, 1) << refused.output;
        EXPECT_NE(refused.output.find("not ranked: only wins are ranked"), std::string::npos) << refused.output;
        // The player's token was made once and kept: the board has one entry of this player.
        const json mine = get(board, "/boards/level-1?player=" + testing_support::fileText(folder.path() + "/data/brelt/player")
                                                                      .substr(0, playerTokenLength))
                              .read();
        EXPECT_EQ(mine["player"].value("rank", 0), 1) << mine.dump();
    }
    const testing_support::ProcessResult down = testing_support::run(share);
    EXPECT_EQ(down.exitCode, 3) << down.output;
    EXPECT_NE(down.output.find("the board cannot be reached"), std::string::npos) << down.output;
    const std::vector<std::string> kept = runsToPost(folder.path() + "/data/brelt/runs/to-post");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(testing_support::fileText(kept[0]), runNamed("level1-won.brun").fileBytes());
    (void)port;
}

// A run's board is named from the run alone, as the game names its best runs; a first maze whose
// seed is a day the calendar has is that day's maze of the day.
TEST(Board, ARunsBoardIsNamedFromItsPlaceAndDifficulty) {
    using Kind = RunPlace::Kind;
    const struct {
        Kind kind;
        std::uint64_t seed;
        int step;
        Difficulty difficulty;
        const char* key;
    } cases[] = {
        {Kind::LevelOne, 0, 0, Difficulty::Standard, "level-1"},
        {Kind::LevelOne, 0, 0, Difficulty::Gentle, "level-1-gentle"},
        {Kind::Maze, 42, 0, Difficulty::Standard, "maze-42-step-0"},
        {Kind::Maze, 42, 9, Difficulty::Relentless, "maze-42-step-9-relentless"},
        {Kind::Maze, 20270104, 0, Difficulty::Standard, "maze-of-the-day-2027-01-04"},
        {Kind::Maze, 20270104, 1, Difficulty::Standard, "maze-20270104-step-1"},
        {Kind::Maze, 20280229, 0, Difficulty::Gentle, "maze-of-the-day-2028-02-29-gentle"},
        {Kind::Maze, 20270229, 0, Difficulty::Standard, "maze-20270229-step-0"}, // no such day
        {Kind::Maze, 20271301, 0, Difficulty::Standard, "maze-20271301-step-0"},
        {Kind::Maze, 19991231, 0, Difficulty::Standard, "maze-19991231-step-0"},
        {Kind::File, 0, 0, Difficulty::Standard, ""},
    };
    for (const auto& c : cases) {
        RunPlace place;
        place.kind = c.kind;
        place.seed = c.seed;
        place.step = c.step;
        EXPECT_EQ(boardKey(place, c.difficulty), c.key) << c.seed << " step " << c.step;
        EXPECT_TRUE(c.key[0] == '\0' || server::boardKeyFits(c.key)) << c.key << ": a key the board takes";
    }
    EXPECT_EQ(dayOfSeed(daySeed("2026-12-17")), "2026-12-17");
}

// The board and the maze maker replay runs without a window: neither links the window system, GL,
// the sound or the bar.
TEST(Board, TheServerAndTheLevelMakerLinkNoWindowGlOrSound) {
    const std::string levelgen = fs::path(BRELT_GAME).parent_path().string() + "/tools/brelt-levelgen";
    for (const std::string& program : {std::string(BRELT_BOARD), levelgen}) {
        const testing_support::ProcessResult linked = testing_support::run("ldd " + program);
        ASSERT_EQ(linked.exitCode, 0) << linked.output;
        EXPECT_NE(linked.output.find("libstdc++"), std::string::npos) << "ldd lists its libraries: " << linked.output;
        for (const char* library : {"libGL", "libGLEW", "libglfw", "libopenal", "libimgui", "libX11", "libsndfile"})
            EXPECT_EQ(linked.output.find(library), std::string::npos) << program << " links " << library;
    }
    const testing_support::ProcessResult game = testing_support::run(std::string("ldd ") + BRELT_GAME);
    EXPECT_NE(game.output.find("libglfw"), std::string::npos) << "the check sees a window's libraries where they are";
}
