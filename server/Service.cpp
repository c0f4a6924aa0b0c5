// The board's requests answered: a posted run checked, replayed by the verifier on a worker and
// ranked in the store; a board's first entries and a run's file read back.
#include "server/Server.h"
#include "verify/Verify.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <sched.h>
#include <thread>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

namespace brelt::server {

using nlohmann::json;

namespace {

Reply jsonReply(int status, const json& body) {
    return Reply{status, body.dump(), "application/json"};
}

Reply refusal(int status, const std::string& reason) {
    return jsonReply(status, json{{"error", reason}});
}

// A name as the board shows it: 1 to longestName printable ASCII characters.
bool fitName(const std::string& name) {
    if (name.empty() || name.size() > longestName) return false;
    for (unsigned char c : name)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

bool fitToken(const std::string& token) {
    if (token.size() < shortestToken || token.size() > longestToken) return false;
    for (unsigned char c : token)
        if (!std::isalnum(c) && c != '-' && c != '_') return false;
    return true;
}

bool fitKey(const std::string& key) {
    if (key.empty() || key.size() > 96) return false;
    for (unsigned char c : key)
        if (!(std::islower(c) || std::isdigit(c) || c == '-')) return false;
    return true;
}

// One prepared statement, finalised when it goes.
struct Statement {
    sqlite3_stmt* statement = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &statement, nullptr); }
    ~Statement() { sqlite3_finalize(statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& text(int at, const std::string& value) {
        sqlite3_bind_text(statement, at, value.data(), int(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& real(int at, double value) {
        sqlite3_bind_double(statement, at, value);
        return *this;
    }
    Statement& integer(int at, sqlite3_int64 value) {
        sqlite3_bind_int64(statement, at, value);
        return *this;
    }
    Statement& blob(int at, const std::string& value) {
        sqlite3_bind_blob(statement, at, value.data(), int(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    bool row() { return sqlite3_step(statement) == SQLITE_ROW; }
    bool done() { return sqlite3_step(statement) == SQLITE_DONE; }
    std::string textAt(int column) {
        const auto* at = reinterpret_cast<const char*>(sqlite3_column_blob(statement, column));
        return at ? std::string(at, std::size_t(sqlite3_column_bytes(statement, column))) : std::string();
    }
    double realAt(int column) { return sqlite3_column_double(statement, column); }
    sqlite3_int64 integerAt(int column) { return sqlite3_column_int64(statement, column); }
};

const char schema[] =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=FULL;"
    "CREATE TABLE IF NOT EXISTS runs(id INTEGER PRIMARY KEY, bytes BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS entries(board TEXT NOT NULL, player TEXT NOT NULL, name TEXT NOT NULL,"
    " time REAL NOT NULL, run INTEGER NOT NULL, PRIMARY KEY(board, player));"
    "CREATE INDEX IF NOT EXISTS entries_by_time ON entries(board, time, run);";

// What a replay on a worker found: empty `refused` for a win as recorded.
struct Checked {
    std::string refused;
    double seconds = 0.0;
};

} // namespace

struct BoardService::State {
    BoardSettings settings;
    sqlite3* db = nullptr;
    std::mutex store; // one connection, one writer or reader at a time

    std::mutex posting; // the posts of the last minute by address
    std::map<std::string, std::deque<double>> postTimes;

    std::mutex mazeMaking; // a maze is made once, by one worker, and kept for the others

    std::mutex queueLock;
    std::condition_variable queueSignal;
    std::deque<std::function<void()>> queue;
    bool stopping = false;
    std::vector<std::thread> workers;
    std::atomic<std::uint64_t> verified{0};
    std::atomic<std::uint64_t> verifyingMicroseconds{0};

    // `work` on a worker; false when too many wait already.
    bool hand(std::function<void()> work) {
        {
            std::lock_guard<std::mutex> lock(queueLock);
            if (int(queue.size()) >= waitingRunsMost) return false;
            queue.push_back(std::move(work));
        }
        queueSignal.notify_one();
        return true;
    }
    void work() {
        for (;;) {
            std::function<void()> next;
            {
                std::unique_lock<std::mutex> lock(queueLock);
                queueSignal.wait(lock, [this] { return stopping || !queue.empty(); });
                if (queue.empty()) return;
                next = std::move(queue.front());
                queue.pop_front();
            }
            next();
        }
    }

    bool tooManyPosts(const std::string& address, double now) {
        std::lock_guard<std::mutex> lock(posting);
        std::deque<double>& times = postTimes[address];
        while (!times.empty() && times.front() <= now - 60.0) times.pop_front();
        if (int(times.size()) >= settings.postsPerMinute) return true;
        times.push_back(now);
        // Addresses with nothing in the last minute are forgotten, so that the map stays small.
        for (auto at = postTimes.begin(); postTimes.size() > 4096 && at != postTimes.end();)
            at = at->second.empty() || at->second.back() <= now - 60.0 ? postTimes.erase(at) : std::next(at);
        return false;
    }

    Checked replay(const RunRecording& run) {
        const auto started = std::chrono::steady_clock::now();
        Checked checked;
        std::string levelFile;
        {
            std::unique_lock<std::mutex> lock(mazeMaking, std::defer_lock);
            if (run.place.kind == RunPlace::Kind::Maze) lock.lock();
            checked.refused = findRunLevel(run, settings.mazes, levelFile);
        }
        if (checked.refused.empty()) {
            const Replayed replayed = replayRun(run, levelFile);
            checked.seconds = replayed.seconds;
            if (!replayed.finished || !replayed.asRecorded)
                checked.refused = "it did not play as recorded: replayed, it " +
                                  (replayed.finished ? endText(replayed.end, replayed.cause, replayed.seconds)
                                                     : "ended unfinished after " + secondsText(replayed.seconds)) +
                                  "; recorded, " + endText(run.end, run.cause, run.seconds);
            else if (replayed.practice)
                checked.refused = "it is practice (" + practiceText(replayed.practice) + "): only a game as played counts";
        }
        verifyingMicroseconds += std::uint64_t(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count());
        ++verified;
        return checked;
    }

    // The rank of an entry of that time and run on its board: 1 and up, ties by who came first.
    int rankOf(const std::string& key, double time, sqlite3_int64 runId) {
        Statement ahead(db, "SELECT COUNT(*) FROM entries WHERE board=?1 AND (time<?2 OR (time=?2 AND run<?3))");
        ahead.text(1, key).real(2, time).integer(3, runId);
        return ahead.row() ? int(ahead.integerAt(0)) + 1 : 0;
    }

    Reply keep(const std::string& key, const std::string& player, const std::string& name, double time,
               const std::string& bytes) {
        std::lock_guard<std::mutex> lock(store);
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            return refusal(503, std::string("the store is busy: ") + sqlite3_errmsg(db));
        const auto rollBack = [this](const std::string& why) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return refusal(500, "the store could not keep the run: " + why);
        };
        Statement mine(db, "SELECT time, run FROM entries WHERE board=?1 AND player=?2");
        mine.text(1, key).text(2, player);
        const bool had = mine.row();
        if (had && mine.realAt(0) <= time) {
            // A player's best stays: the slower run is not kept.
            const double best = mine.realAt(0);
            const sqlite3_int64 runId = mine.integerAt(1);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            return jsonReply(200, json{{"board", key}, {"rank", rankOf(key, best, runId)}, {"time", best},
                                       {"run", runId}, {"kept", "a faster run of this player's is on the board"}});
        }
        const sqlite3_int64 previous = had ? mine.integerAt(1) : 0;
        Statement putRun(db, "INSERT INTO runs(bytes) VALUES(?1)");
        if (!putRun.blob(1, bytes).done()) return rollBack(sqlite3_errmsg(db));
        const sqlite3_int64 runId = sqlite3_last_insert_rowid(db);
        Statement putEntry(db, "INSERT OR REPLACE INTO entries(board, player, name, time, run) VALUES(?1, ?2, ?3, ?4, ?5)");
        if (!putEntry.text(1, key).text(2, player).text(3, name).real(4, time).integer(5, runId).done())
            return rollBack(sqlite3_errmsg(db));
        if (previous) {
            Statement dropRun(db, "DELETE FROM runs WHERE id=?1");
            if (!dropRun.integer(1, previous).done()) return rollBack(sqlite3_errmsg(db));
        }
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return rollBack(sqlite3_errmsg(db));
        return jsonReply(201, json{{"board", key}, {"rank", rankOf(key, time, runId)}, {"time", time}, {"run", runId}});
    }
};

BoardService::BoardService(const BoardSettings& settings, std::string& failed) : state(new State) {
    state->settings = settings;
    if (sqlite3_open_v2(settings.database.c_str(), &state->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        failed = "cannot open the store " + settings.database + ": " + sqlite3_errmsg(state->db);
        return;
    }
    sqlite3_busy_timeout(state->db, 5000);
    char* error = nullptr;
    if (sqlite3_exec(state->db, schema, nullptr, nullptr, &error) != SQLITE_OK) {
        failed = "the store " + settings.database + " is no board's: " + (error ? error : "unknown error");
        sqlite3_free(error);
        return;
    }
    // One worker for each core the server may run on.
    cpu_set_t cores;
    const int usable = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 0;
    const int workers = settings.workers > 0 ? settings.workers
                        : usable > 0         ? usable
                                             : int(std::max(1u, std::thread::hardware_concurrency()));
    for (int i = 0; i < workers; ++i) state->workers.emplace_back([this] { state->work(); });
}

BoardService::~BoardService() {
    {
        std::lock_guard<std::mutex> lock(state->queueLock);
        state->stopping = true;
    }
    state->queueSignal.notify_all();
    for (std::thread& worker : state->workers) worker.join();
    sqlite3_close(state->db);
}

std::uint64_t BoardService::runsVerified() const {
    return state->verified;
}

double BoardService::verifyingSeconds() const {
    return double(state->verifyingMicroseconds) / 1e6;
}

Reply BoardService::post(const std::string& body, const std::string& name, const std::string& player,
                         const std::string& address, double nowSeconds) {
    if (!state->db) return refusal(503, "the board has no store");
    if (body.size() > largestPostedRun) return refusal(413, "the run is larger than 1 MiB: no run of the game's is");
    if (body.empty()) return refusal(400, "no run was sent");
    if (!fitName(name))
        return refusal(400, "a name is 1 to " + std::to_string(longestName) + " printable characters");
    if (!fitToken(player))
        return refusal(400, "a player is named by a token of " + std::to_string(shortestToken) + " to " +
                                std::to_string(longestToken) + " letters, digits, '-' and '_'");
    if (state->tooManyPosts(address, nowSeconds))
        return refusal(429, "more than " + std::to_string(state->settings.postsPerMinute) +
                                " posts from this address in a minute: try again later");
    RunRecording run;
    const std::string unreadable = readRunBytes(body, run);
    if (!unreadable.empty()) return refusal(422, unreadable);
    const std::string key = boardKey(run);
    if (key.empty()) return refusal(422, "it was played on a level file of a player's: only the game's own levels are ranked");
    if (run.end != GamePhase::Won)
        return refusal(422, "only wins are ranked: it " + endText(run.end, run.cause, run.seconds));
    if (!(run.seconds <= longestRankedSeconds))
        return refusal(422, "its game is longer than " + secondsText(longestRankedSeconds) + ": not ranked");

    auto checking = std::make_shared<std::promise<Checked>>();
    std::future<Checked> checked = checking->get_future();
    const bool handed = state->hand([this, checking, run = std::move(run)] {
        try {
            checking->set_value(state->replay(run));
        } catch (...) {
            checking->set_exception(std::current_exception());
        }
    });
    if (!handed) return refusal(503, "too many runs are waiting to be verified: try again later");
    Checked verdict;
    try {
        verdict = checked.get();
    } catch (const std::exception& error) {
        return refusal(500, std::string("the run could not be replayed: ") + error.what());
    }
    if (!verdict.refused.empty()) return refusal(422, verdict.refused);
    return state->keep(key, player, name, verdict.seconds, body);
}

Reply BoardService::board(const std::string& key, const std::string& player) {
    if (!state->db) return refusal(503, "the board has no store");
    if (!fitKey(key)) return refusal(400, "no board is named so");
    std::lock_guard<std::mutex> lock(state->store);
    json entries = json::array();
    Statement first(state->db, "SELECT name, time, run FROM entries WHERE board=?1 ORDER BY time, run LIMIT ?2");
    first.text(1, key).integer(2, entriesShown);
    for (int rank = 1; first.row(); ++rank)
        entries.push_back(json{{"rank", rank}, {"name", first.textAt(0)}, {"time", first.realAt(1)}, {"run", first.integerAt(2)}});
    json answer{{"board", key}, {"entries", entries}};
    if (!player.empty() && fitToken(player)) {
        Statement mine(state->db, "SELECT time, run FROM entries WHERE board=?1 AND player=?2");
        mine.text(1, key).text(2, player);
        if (mine.row()) {
            const double time = mine.realAt(0);
            const sqlite3_int64 runId = mine.integerAt(1);
            answer["player"] = json{{"rank", state->rankOf(key, time, runId)}, {"time", time}, {"run", runId}};
        }
    }
    return jsonReply(200, answer);
}

Reply BoardService::run(const std::string& id) {
    if (!state->db) return refusal(503, "the board has no store");
    if (id.empty() || id.size() > 18 || id.find_first_not_of("0123456789") != std::string::npos)
        return refusal(400, "a run is named by its number");
    std::lock_guard<std::mutex> lock(state->store);
    Statement bytes(state->db, "SELECT bytes FROM runs WHERE id=?1");
    bytes.integer(1, std::stoll(id));
    if (!bytes.row()) return refusal(404, "no run " + id + " is on the board");
    return Reply{200, bytes.textAt(0), "application/octet-stream"};
}

} // namespace brelt::server
