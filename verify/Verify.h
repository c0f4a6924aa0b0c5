// Public face of the verifier: a recorded run read, the level it names found or made again from its
// seed and checked file by file, and the run replayed by gameplay's step alone, in a World of its
// own. It links no window, GL, sound or bar: the game's --verify and the board's server both use it.
#pragma once

#include "keep/Keep.h"
#include "state/State.h"

#include <array>
#include <functional>
#include <string>

namespace brelt {

// The version the game reports; a run of another version is not replayed.
const char* gameVersion();
// Finds the game's content (a folder named Brelt: beside the working folder, the executable, or
// where it is installed) and makes its folder the working one; empty, or why it cannot be found.
std::string findGameContent();

// Today in UTC as YYYY-MM-DD.
std::string todayInUtc();
// The seed of a day's maze: its date's digits as one number (2026-12-17: 20261217).
std::uint64_t daySeed(const std::string& day);
// The day whose maze a seed makes ("2026-12-17"), or empty for a seed that is no day's: the days
// the calendar has from 2000 to 2199.
std::string dayOfSeed(std::uint64_t seed);
constexpr std::uint64_t firstDaySeed = 20000101, lastDaySeed = 21991231;

// The files a level file's level is built from: the file itself, then its models.
std::array<std::string, levelFileCount> levelFiles(const std::string& levelFile);
// A level's files' digests as a run names them; a file that is not there has missingFileDigest,
// one larger than any level's file oversizedFileDigest (no file's bytes have either).
std::array<FileDigest, levelFileCount> levelDigests(const std::string& levelFile);
constexpr FileDigest missingFileDigest{}, oversizedFileDigest{1};

// The folder of the player's mazes made and proven ($XDG_CACHE_HOME/brelt/mazes, else
// ~/.cache/brelt/mazes, else one under the system's temporary folder).
std::string mazesFolder();

// A run's bytes read: empty, or why it is no run this game can play (broken, or recorded by
// another version of the game). readRunFile reads them from a file first (too large: no run), and
// leaves them in `bytes` when given (to send as they are).
std::string readRunBytes(const std::string& bytes, RunRecording& run);
std::string readRunFile(const std::string& path, RunRecording& run, std::string* bytes = nullptr);
// A run file larger than this is no run of the game's.
constexpr std::uintmax_t largestRunFile = 256u << 20;

// The level a run was played on made ready: level 1, the maze made again from its seed and step
// (into `mazes`, where it is kept), or the level file the run names, each of its files found as
// the run names it. `levelFile` is set to its description file; empty, or why it cannot be.
std::string findRunLevel(const RunRecording& run, const std::string& mazes, std::string& levelFile);
// Its two halves: the level's description file found or made (no file checked), and each of the
// level's files checked against the run's digests.
std::string makeRunLevel(const RunRecording& run, const std::string& mazes, std::string& levelFile);
std::string checkRunLevel(const RunRecording& run, const std::string& levelFile);

// How a run ended when it was played again.
struct Replayed {
    bool finished = false; // won or lost before its frames ran out
    GamePhase end = GamePhase::Playing;
    LossCause cause = LossCause::None;
    double seconds = 0.0;
    unsigned practice = 0; // the game's practice flags
    bool asRecorded = false; // the same end (and cause) at the same time, to the bit
};
// Whether a game ended as the run did: the same end (and cause of a loss) at the same time, to the
// bit.
bool endedAsRecorded(const PhaseRecord& game, const RunRecording& run);
// Replays the run's frames on its level file by gameplay's step alone, from a World of its own
// with the level unseen. Safe on threads of their own, one World each.
// `afterEachStep`, when given, sees the World after each step (the way of a run noted).
Replayed replayRun(const RunRecording& run, const std::string& levelFile,
                   const std::function<void(const World&)>& afterEachStep = nullptr);

// Seconds as the end pictures and the best times show them: "64.25 s".
std::string secondsText(double seconds);
// The board of times a run is ranked on, named as the game names its level's best runs:
// "level-1", "maze-42-step-0", "maze-of-the-day-2027-01-04" (a first step whose seed is a day's),
// with "-gentle" or "-relentless" after it; empty for a level file of a player's.
std::string boardKey(const RunPlace& place, Difficulty difficulty);
std::string boardKey(const RunRecording& run);
// A game's practice as the end picture and --verify name it: "the player could not lose", "the
// darkness was stopped", or both joined by "and"; empty for a game that is no practice.
std::string practiceText(unsigned practice);
// How a game ended, as --verify says it: "won in 64.25 s", "lost after 12.00 s (the player fell)".
std::string endText(GamePhase end, LossCause cause, double seconds);
// The level of a run as --verify names it: "level 1 (standard)", "maze 42, step 0 (gentle)".
std::string runLevelName(const RunRecording& run);

} // namespace brelt
