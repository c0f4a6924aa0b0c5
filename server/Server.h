// Public face of brelt-board, the board of times: runs posted are replayed by the verifier before
// they are ranked, the best of each player on each board kept in SQLite, boards and runs read back.
#pragma once

#include "keep/Keep.h"
#include "state/State.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace brelt::server {

// ---- Limits: every one named once ----
// A posted run's body larger than this is refused unread.
constexpr std::size_t largestPostedRun = 1u << 20;
// Posts one address may make in a minute, unless the server is told otherwise.
constexpr int postsPerMinuteDefault = 30;
// A run whose recorded game is longer than this is not replayed.
constexpr double longestRankedSeconds = 30.0 * 60.0;
// Entries a board answers with.
constexpr int entriesShown = 100;
// A name on the board: this many printable characters at most (at least one).
constexpr std::size_t longestName = longestBoardName;
// A player's token: letters, digits, '-' and '_', this long.
constexpr std::size_t shortestToken = 16, longestToken = 64;
// Runs waiting to be verified beyond those being verified: a post beyond them is told to come back.
constexpr int waitingRunsMost = 64;

// What the board answers a request with: the HTTP status, the body and its type.
struct Reply {
    int status = 200;
    std::string body;
    std::string type = "application/json";
};

// A post checked before its run is replayed: the body, the name and the player's token, the run
// read (of this version, a win on one of the game's own levels, not too long). `admitted` then,
// with the run and its board's key; else the refusal to answer with.
struct Admission {
    bool admitted = false;
    Reply refusal;
    RunRecording run;
    std::string key;
};
Admission admitPost(const std::string& body, const std::string& name, const std::string& player);
// Whether a text is a board's key, a run's number or a player's token as a request may name them.
bool boardKeyFits(const std::string& key);
bool playerTokenFits(const std::string& token);
bool runNumberFits(const std::string& id);
// A refusal: the status and {"error": REASON}.
Reply refusal(int status, const std::string& reason);

// The store: one SQLite file in WAL mode, each entry (a board, a player, the name, the time, its
// run) with its run's bytes; every write a transaction synced before it is answered. One
// connection, one request at a time.
class BoardStore {
public:
    // Opens (or makes) the store; `failed` says why it could not, and it answers nothing.
    BoardStore(const std::string& path, std::string& failed);
    ~BoardStore();
    BoardStore(const BoardStore&) = delete;
    BoardStore& operator=(const BoardStore&) = delete;
    // A verified win kept as the player's entry on its board unless the player's is as fast: 201
    // (kept) or 200 (the faster kept), with the board, the entry's rank, time and run.
    Reply keep(const std::string& key, const std::string& player, const std::string& name, double time,
               const std::string& run);
    // A board's first entries, and the player's own when `player` names one on it.
    Reply board(const std::string& key, const std::string& player);
    // A run's bytes.
    Reply run(const std::string& id);

    struct Connection;
private:
    std::unique_ptr<Connection> connection;
};

// The store and the workers that verify what is posted. Every call may come from any thread.
struct BoardSettings {
    std::string database;
    int postsPerMinute = postsPerMinuteDefault;
    int workers = 0; // 0: one per core
    std::string mazes; // where the mazes of the runs are made again and kept
};
class BoardService {
public:
    // Opens (or makes) the store; `failed` says why it could not, and the service answers nothing.
    BoardService(const BoardSettings& settings, std::string& failed);
    ~BoardService();
    BoardService(const BoardService&) = delete;
    BoardService& operator=(const BoardService&) = delete;

    // POST /runs?name=NAME&player=TOKEN with the run's bytes, from `address` at `nowSeconds` (the
    // steady clock's, for the limit of posts a minute).
    Reply post(const std::string& body, const std::string& name, const std::string& player,
               const std::string& address, double nowSeconds);
    // GET /boards/KEY (with the player's own rank and time when `player` is given).
    Reply board(const std::string& key, const std::string& player);
    // GET /runs/ID
    Reply run(const std::string& id);
    // Runs verified so far, and the seconds their replays took, summed over the workers.
    std::uint64_t runsVerified() const;
    double verifyingSeconds() const;

    struct State;
private:
    std::unique_ptr<State> state;
};

// The board's HTTP server on `listen`:`port` (0: a free port, said on standard output as
// "brelt-board: listening on ADDRESS:PORT"), until SIGTERM or SIGINT; then it stops taking
// requests, answers those it has, and closes the store. The exit code: 0, or 1 when it cannot
// start (said on standard error).
int serveBoard(const BoardSettings& settings, const std::string& listen, int port);

} // namespace brelt::server
