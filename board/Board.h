// Public face of the game's side of the board of times: a won run posted, a board's first entries
// read, a run fetched (libcurl, with timeouts), and the runs kept to post later.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace brelt {

// One entry of a board as it answers.
struct BoardEntry {
    int rank = 0;
    std::string name;
    double time = 0.0;
    std::int64_t run = 0; // the run's number on the board
};

// What the board answered.
struct BoardAnswer {
    enum class Outcome { Answered, Refused, Unreachable } outcome = Outcome::Unreachable;
    std::string reason; // why refused (the board's words) or unreachable
    std::string board;  // the board's key
    BoardEntry mine;    // a post's rank and time; a board's read, the player's own (rank 0: none)
    bool bestStays = false; // a post slower than the player's best: the best is the entry
    std::vector<BoardEntry> entries; // a board's first entries
    std::string bytes;  // a run fetched
};

// Seconds the board has to answer: enough to replay a long run on a busy board.
constexpr long boardConnectSeconds = 5, boardAnswerSeconds = 60;

// Each request gives up (as unreachable) once `giveUp`, when given, is set: the game quitting.
// POST URL/runs?name=NAME&player=TOKEN with the run's bytes.
BoardAnswer postRun(const std::string& url, const std::string& name, const std::string& player, const std::string& run,
                    const std::atomic<bool>* giveUp = nullptr);
// GET URL/boards/KEY?player=TOKEN
BoardAnswer readBoard(const std::string& url, const std::string& key, const std::string& player,
                      const std::atomic<bool>* giveUp = nullptr);
// GET URL/runs/ID
BoardAnswer fetchRun(const std::string& url, std::int64_t id, const std::atomic<bool>* giveUp = nullptr);
// A rank as the end picture says it: "rank 3 on maze-of-the-day-2027-01-04", with "(your best
// stays)" after it for a run slower than the player's best.
std::string rankText(const BoardAnswer& answer);

// The runs kept to post later, in `folder` (made when need be): a run is kept under its digest, so
// the same run is kept once; empty, or why it could not be.
std::string keepToPost(const std::string& folder, const std::string& run);
// The runs waiting in `folder`, oldest first, as their files.
std::vector<std::string> runsToPost(const std::string& folder);

} // namespace brelt
