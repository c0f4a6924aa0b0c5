// The board of times from the game: the player's token, a won game's run posted on a thread of its
// own (never holding up a frame) and kept to post later when the board cannot be reached, the
// day's board read for the title, and `brelt --share FILE`.
#include "app/App.h"
#include "app/Runs.h"
#include "board/Board.h"
#include "state/Work.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <map>
#include <mutex>
#include <random>

namespace brelt {

namespace fs = std::filesystem;

namespace {

// The board's work, one request after another on a thread of its own, and what it found for the
// frames to show.
struct SharingRecord {
    std::mutex lock;
    std::unique_ptr<WorkQueue> requests; // one at a time, made with the first
    bool stopping = false;
    std::atomic<bool> giveUp{false};
    std::string line;   // the end picture's line of the last post
    std::map<std::string, BoardRead> boards; // as read for the menus, by key
    FetchedRun fetched; // the run to watch or race
    std::string player; // the token, once read or made
};
SharingRecord sharing;

// Requests to the board wait without a bound: each is small, and the game makes few.
constexpr std::size_t requestsWaitingMost = std::size_t(-1);

void hand(std::function<void()> job) {
    std::lock_guard<std::mutex> hold(sharing.lock);
    if (sharing.stopping) return;
    if (!sharing.requests) sharing.requests = std::make_unique<WorkQueue>(1, requestsWaitingMost);
    sharing.requests->hand(std::move(job));
}

void say(const std::string& line) {
    std::lock_guard<std::mutex> hold(sharing.lock);
    sharing.line = line;
}

// Posts one run; a run the board could not take in is kept to post later. What the end picture
// says of it; false when the board was not reached.
bool postOrKeep(const std::string& url, const std::string& name, const std::string& player, const std::string& run) {
    const BoardAnswer answer = postRun(url, name, player, run, &sharing.giveUp);
    if (answer.outcome == BoardAnswer::Outcome::Answered) say("Board: " + rankText(answer));
    if (answer.outcome == BoardAnswer::Outcome::Refused) say("Board: not ranked: " + answer.reason);
    if (answer.outcome != BoardAnswer::Outcome::Unreachable) return true;
    const std::string why = keepToPost(toPostFolder(), run);
    std::fprintf(stderr, "%s\n", answer.reason.c_str());
    say(why.empty() ? "Board: kept to post later (it cannot be reached)" : "Board: not kept to post later: " + plainReason(why));
    return false;
}

// The runs kept to post later, posted while the board answers; each one it has answered (ranked or
// refused) is no longer kept.
void postKept(const std::string& url, const std::string& name, const std::string& player) {
    for (const std::string& file : runsToPost(toPostFolder())) {
        std::string run;
        if (!readWholeFile(file, run)) continue;
        const BoardAnswer answer = postRun(url, name, player, run, &sharing.giveUp);
        if (answer.outcome == BoardAnswer::Outcome::Unreachable) return;
        std::error_code error;
        fs::remove(file, error);
    }
}

} // namespace

std::string toPostFolder() {
    const std::string folder = runsFolder();
    return folder.empty() ? "" : folder + "/to-post";
}

std::string boardPlayer() {
    std::lock_guard<std::mutex> hold(sharing.lock);
    if (!sharing.player.empty()) return sharing.player;
    const std::string data = playerFolder("XDG_DATA_HOME", ".local/share");
    const std::string file = data.empty() ? "" : data + "/player";
    std::string kept;
    if (!file.empty() && readWholeFile(file, kept)) {
        while (!kept.empty() && (kept.back() == '\n' || kept.back() == '\r')) kept.pop_back();
        if (kept.size() == playerTokenLength && kept.find_first_not_of("0123456789abcdef") == std::string::npos)
            return sharing.player = kept;
    }
    // A new player: a token of random hexadecimal digits, kept for every game after.
    std::random_device entropy;
    std::string made;
    while (made.size() < playerTokenLength) made += "0123456789abcdef"[entropy() % 16];
    if (!file.empty()) {
        std::error_code error;
        fs::create_directories(data, error);
        const std::string why = replaceFileWhole(file, made + "\n");
        if (!why.empty()) std::fprintf(stderr, "Cannot keep the player's token in %s: %s\n", file.c_str(), why.c_str());
    }
    return sharing.player = made;
}

bool sharingWanted(const Session& session) {
    return !session.settings.board.empty();
}

void shareRun(const Session& session, const std::string& key, const std::string& run) {
    if (!sharingWanted(session) || key.empty()) return;
    const std::string url = session.settings.board, name = session.settings.name, player = boardPlayer();
    if (name.empty()) {
        // Without a name the run waits with the others, to go once the player has one.
        const std::string why = keepToPost(toPostFolder(), run);
        say(why.empty() ? "Board: kept to post once you have a name (the settings' name)" : "Board: not kept: " + plainReason(why));
        return;
    }
    say("Board: posting ...");
    hand([url, name, player, run] {
        if (postOrKeep(url, name, player, run)) postKept(url, name, player);
    });
}

void postKeptRuns(const Session& session) {
    if (!sharingWanted(session) || session.settings.name.empty() || runsToPost(toPostFolder()).empty()) return;
    const std::string url = session.settings.board, name = session.settings.name, player = boardPlayer();
    hand([url, name, player] { postKept(url, name, player); });
}

std::string sharingLine() {
    std::lock_guard<std::mutex> hold(sharing.lock);
    return sharing.line;
}

void forgetSharingLine() {
    say("");
}

void readBoardOf(const Session& session, const std::string& key) {
    if (!sharingWanted(session) || key.empty()) return;
    const std::string url = session.settings.board, player = boardPlayer();
    {
        std::lock_guard<std::mutex> hold(sharing.lock);
        BoardRead& read = sharing.boards[key];
        if (read.state == BoardRead::State::Reading) return;
        read.key = key;
        read.state = BoardRead::State::Reading;
    }
    hand([url, player, key] {
        const BoardAnswer answer = readBoard(url, key, player, &sharing.giveUp);
        std::lock_guard<std::mutex> hold(sharing.lock);
        BoardRead& read = sharing.boards[key];
        read.state = answer.outcome == BoardAnswer::Outcome::Answered ? BoardRead::State::Read : BoardRead::State::Unreachable;
        read.entries = answer.entries;
        read.mine = answer.mine;
    });
}

BoardRead boardRead(const std::string& key) {
    std::lock_guard<std::mutex> hold(sharing.lock);
    const auto found = sharing.boards.find(key);
    return found == sharing.boards.end() ? BoardRead{} : found->second;
}

std::string dayBoardKey(const SettingsRecord& settings) {
    return boardKey(RunPlace{RunPlace::Kind::Maze, daySeed(todayInUtc()), 0, {}, ""}, settings.difficulty);
}

void fetchBoardRun(const Session& session, std::int64_t id) {
    if (!sharingWanted(session)) return;
    const std::string url = session.settings.board;
    {
        std::lock_guard<std::mutex> hold(sharing.lock);
        sharing.fetched = FetchedRun{FetchedRun::State::Fetching, id, "", ""};
    }
    hand([url, id] {
        const BoardAnswer answer = fetchRun(url, id, &sharing.giveUp);
        std::lock_guard<std::mutex> hold(sharing.lock);
        if (sharing.fetched.id != id || sharing.fetched.state != FetchedRun::State::Fetching) return;
        if (answer.outcome == BoardAnswer::Outcome::Answered) {
            sharing.fetched.state = FetchedRun::State::Fetched;
            sharing.fetched.bytes = answer.bytes;
        } else {
            sharing.fetched.state = FetchedRun::State::Failed;
            sharing.fetched.failed = answer.reason;
        }
    });
}

FetchedRun fetchedRun() {
    std::lock_guard<std::mutex> hold(sharing.lock);
    return sharing.fetched;
}

void forgetFetchedRun() {
    std::lock_guard<std::mutex> hold(sharing.lock);
    sharing.fetched = FetchedRun{};
}

void stopSharing() {
    // No request is taken from now on; the queue ends outside the lock, which its requests take.
    std::unique_ptr<WorkQueue> ending;
    {
        std::lock_guard<std::mutex> hold(sharing.lock);
        sharing.stopping = true;
        ending = std::move(sharing.requests);
    }
    // A post under way gives up; its run is kept to post later.
    sharing.giveUp = true;
    ending.reset();
}

int shareRunFile(const std::string& path) {
    RunRecording run;
    std::string bytes;
    const std::string unreadable = readRunFile(path, run, &bytes);
    if (!unreadable.empty()) {
        std::fprintf(stderr, "brelt: %s: %s\n", path.c_str(), unreadable.c_str());
        return 1;
    }
    SettingsRecord settings;
    for (const std::string& told : readSettings(settingsPath(), settings)) std::fprintf(stderr, "%s\n", told.c_str());
    if (settings.board.empty()) {
        std::fprintf(stderr, "brelt: no board is set: write its address as board = \"http://...\" in %s\n", settingsPath().c_str());
        return 2;
    }
    if (settings.name.empty()) {
        std::fprintf(stderr, "brelt: the board needs your name: write it as name = \"...\" in %s\n", settingsPath().c_str());
        return 2;
    }
    const BoardAnswer answer = postRun(settings.board, settings.name, boardPlayer(), bytes);
    if (answer.outcome == BoardAnswer::Outcome::Answered) {
        std::printf("%s: %s, %s\n", path.c_str(), rankText(answer).c_str(), secondsText(answer.mine.time).c_str());
        return 0;
    }
    if (answer.outcome == BoardAnswer::Outcome::Refused) {
        std::printf("%s: not ranked: %s\n", path.c_str(), answer.reason.c_str());
        return 1;
    }
    const std::string why = keepToPost(toPostFolder(), bytes);
    std::printf("%s: %s; %s\n", path.c_str(), answer.reason.c_str(),
                why.empty() ? ("kept to post later in " + toPostFolder()).c_str() : ("not kept: " + why).c_str());
    return 3;
}

} // namespace brelt
