// The board's store: one SQLite file in WAL mode (synced on every commit), each player's best entry
// on each board with its run, ranked by time and, for the same time, by who came first.
#include "server/Server.h"

#include <mutex>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

namespace brelt::server {

using nlohmann::json;

namespace {

// Seconds a writer waits for another process's lock on the file before it gives up.
constexpr int storeBusyMilliseconds = 5000;

// Run at each open: the IF NOT EXISTS clauses leave an existing store as it is, while synchronous
// belongs to the connection and must be set again. The index holds board, time and run in the
// order the ranking reads them.
const char schema[] =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=FULL;"
    "CREATE TABLE IF NOT EXISTS runs(id INTEGER PRIMARY KEY, bytes BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS entries(board TEXT NOT NULL, player TEXT NOT NULL, name TEXT NOT NULL,"
    " time REAL NOT NULL, run INTEGER NOT NULL, PRIMARY KEY(board, player));"
    "CREATE INDEX IF NOT EXISTS entries_by_time ON entries(board, time, run);";

// One prepared statement, finalised when it goes.
struct Statement {
    sqlite3_stmt* statement = nullptr;
    // If the SQL cannot be prepared, the statement stays null; SQLite then refuses each bind and
    // step, so row() and done() give false, and finalising null does nothing.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &statement, nullptr); }
    ~Statement() { sqlite3_finalize(statement); }
    // A copy would finalise the same statement twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the value may go right after the call.
    // Parameters count from 1, columns from 0.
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
    // False covers both the end of the rows and a failed step.
    bool row() { return sqlite3_step(statement) == SQLITE_ROW; }
    bool done() { return sqlite3_step(statement) == SQLITE_DONE; }
    // SQLite gives a null pointer for a blob of no bytes, which becomes an empty string here. The
    // bytes are copied because the pointer lasts only until the next step.
    std::string bytesAt(int column) {
        const auto* at = static_cast<const char*>(sqlite3_column_blob(statement, column));
        return at ? std::string(at, std::size_t(sqlite3_column_bytes(statement, column))) : std::string();
    }
    double realAt(int column) { return sqlite3_column_double(statement, column); }
    sqlite3_int64 integerAt(int column) { return sqlite3_column_int64(statement, column); }
};

Reply jsonReply(int status, const json& body) {
    return Reply{status, body.dump(), "application/json"};
}

} // namespace

// The lock covers every use of db, and a null db means the store did not open. rankOf and exec do
// not lock: their caller already holds the mutex, which cannot be taken twice.
struct BoardStore::Connection {
    sqlite3* db = nullptr;
    std::mutex lock;

    // The rank of an entry of that time and run on its board: 1 and up, ties by who came first.
    int rankOf(const std::string& key, double time, sqlite3_int64 runId) {
        // Counts the entries ahead and adds one. With times 10.0 (run 4), 12.5 (run 5) and 12.5
        // (run 9), run 9 has two ahead and ranks 3. A failed query gives 0, which is no rank.
        Statement ahead(db, "SELECT COUNT(*) FROM entries WHERE board=?1 AND (time<?2 OR (time=?2 AND run<?3))");
        ahead.text(1, key).real(2, time).integer(3, runId);
        return ahead.row() ? int(ahead.integerAt(0)) + 1 : 0;
    }
    bool exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
};

// A failure is told through failed, which is untouched on success. The object exists either way,
// and its methods answer 503 while db is null.
BoardStore::BoardStore(const std::string& path, std::string& failed) : connection(new Connection) {
    sqlite3*& db = connection->db;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        failed = "cannot open the store " + path + ": " + sqlite3_errmsg(db);
        // SQLite can hand back a handle even when opening fails, so it is closed, after its
        // message has been read.
        sqlite3_close(db);
        db = nullptr;
        return;
    }
    // Set before the schema runs, so that its statements wait for a lock too.
    sqlite3_busy_timeout(db, storeBusyMilliseconds);
    char* error = nullptr;
    if (sqlite3_exec(db, schema, nullptr, nullptr, &error) != SQLITE_OK) {
        failed = "the store " + path + " is no board's: " + (error ? error : "unknown error");
        sqlite3_free(error);
        sqlite3_close(db);
        db = nullptr;
    }
}

BoardStore::~BoardStore() {
    sqlite3_close(connection->db);
}

Reply BoardStore::keep(const std::string& key, const std::string& player, const std::string& name, double time,
                       const std::string& run) {
    Connection& store = *connection;
    std::lock_guard<std::mutex> hold(store.lock);
    if (!store.db) return refusal(503, "the board has no store");
    // Takes the write lock at once, so no other process can change the player's best between the
    // read below and the writes; the mutex does the same among this process's threads.
    if (!store.exec("BEGIN IMMEDIATE")) return refusal(503, std::string("the store is busy: ") + sqlite3_errmsg(store.db));
    const auto rollBack = [&store]() {
        // Copied first, because the ROLLBACK would replace the connection's last message.
        const std::string why = sqlite3_errmsg(store.db);
        store.exec("ROLLBACK");
        return refusal(500, "the store could not keep the run: " + why);
    };
    Statement mine(store.db, "SELECT time, run FROM entries WHERE board=?1 AND player=?2");
    mine.text(1, key).text(2, player);
    const bool had = mine.row();
    // An equal time also keeps the old entry: with 42.5 on the board as run 7, another 42.5
    // changes nothing, and run 7 keeps its place in ties.
    if (had && mine.realAt(0) <= time) {
        // A player's best stays: the slower run is not kept.
        const double best = mine.realAt(0);
        const sqlite3_int64 runId = mine.integerAt(1);
        store.exec("COMMIT");
        return jsonReply(200, json{{"board", key}, {"rank", store.rankOf(key, best, runId)}, {"time", best}, {"run", runId},
                                   {"kept", "a faster run of this player's is on the board"}});
    }
    // Run ids start at 1, so 0 can stand for no earlier entry.
    const sqlite3_int64 previous = had ? mine.integerAt(1) : 0;
    // The new run goes in before the old one is dropped. SQLite numbers it one past the largest
    // id: if the old run is 7 and the largest, the new one is 8. Dropped first, 7 would be given
    // again, and ties rely on later runs having larger ids.
    Statement putRun(store.db, "INSERT INTO runs(bytes) VALUES(?1)");
    if (!putRun.blob(1, run).done()) return rollBack();
    const sqlite3_int64 runId = sqlite3_last_insert_rowid(store.db);
    // The primary key is board and player, so this replaces the player's row, name included.
    Statement putEntry(store.db, "INSERT OR REPLACE INTO entries(board, player, name, time, run) VALUES(?1, ?2, ?3, ?4, ?5)");
    if (!putEntry.text(1, key).text(2, player).text(3, name).real(4, time).integer(5, runId).done()) return rollBack();
    if (previous) {
        Statement dropRun(store.db, "DELETE FROM runs WHERE id=?1");
        if (!dropRun.integer(1, previous).done()) return rollBack();
    }
    if (!store.exec("COMMIT")) return rollBack();
    return jsonReply(201, json{{"board", key}, {"rank", store.rankOf(key, time, runId)}, {"time", time}, {"run", runId}});
}

Reply BoardStore::board(const std::string& key, const std::string& player) {
    Connection& store = *connection;
    if (!boardKeyFits(key)) return refusal(400, "no board is named so");
    std::lock_guard<std::mutex> hold(store.lock);
    if (!store.db) return refusal(503, "the board has no store");
    json entries = json::array();
    Statement first(store.db, "SELECT name, time, run FROM entries WHERE board=?1 ORDER BY time, run LIMIT ?2");
    first.text(1, key).integer(2, entriesShown);
    // Counting rows gives the same ranks as rankOf, since both order by time and then run.
    for (int rank = 1; first.row(); ++rank)
        entries.push_back(json{{"rank", rank}, {"name", first.bytesAt(0)}, {"time", first.realAt(1)}, {"run", first.integerAt(2)}});
    json answer{{"board", key}, {"entries", entries}};
    // Looked up apart from the list, since the player's entry may lie below the rows shown.
    // Without a fitting token or an entry, the answer has no "player".
    if (playerTokenFits(player)) {
        Statement mine(store.db, "SELECT time, run FROM entries WHERE board=?1 AND player=?2");
        mine.text(1, key).text(2, player);
        if (mine.row()) {
            const double time = mine.realAt(0);
            const sqlite3_int64 runId = mine.integerAt(1);
            answer["player"] = json{{"rank", store.rankOf(key, time, runId)}, {"time", time}, {"run", runId}};
        }
    }
    return jsonReply(200, answer);
}

Reply BoardStore::run(const std::string& id) {
    Connection& store = *connection;
    if (!runNumberFits(id)) return refusal(400, "a run is named by its number");
    std::lock_guard<std::mutex> hold(store.lock);
    if (!store.db) return refusal(503, "the board has no store");
    Statement bytes(store.db, "SELECT bytes FROM runs WHERE id=?1");
    // stoll throws on text that is no number or too large, so the check on the id must come first.
    bytes.integer(1, std::stoll(id));
    // Also the answer for a run its player has since beaten, as keep deletes it.
    if (!bytes.row()) return refusal(404, "no run " + id + " is on the board");
    return Reply{200, bytes.bytesAt(0), "application/octet-stream"};
}

} // namespace brelt::server
