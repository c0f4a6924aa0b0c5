// Public face of what a game leaves: the player's records kept and told on the end picture, the
// game recorded as a run, kept, played back and verified, and the ghost of the best run.
#pragma once

#include "app/App.h"
#include "board/Board.h"
#include "keep/Keep.h"
#include "verify/Verify.h"
#include "state/State.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace brelt {

// ---- Records ----
// The records file: $XDG_DATA_HOME/brelt/records.txt, else ~/.local/share/brelt/records.txt.
std::string recordsPath();
// Reads the player's records; a file that cannot be read is reported once, set aside as
// records.txt.damaged and replaced by the next record. Never stops the game.
void readRecords();
// Writes all records into a new file renamed over the old; false (reported once) when it cannot.
bool writeRecords();
// The best time kept for a level key (0: none yet) and the longest run of levels won.
double bestTime(const std::string& key);
int longestRun();
// A path broken after its slashes into lines of at most `widest` characters (a folder name longer
// than that stands alone on its line).
std::vector<std::string> wrappedPath(const std::string& path, size_t widest);
// Every best time kept, by key.
std::vector<BestTime> bestTimes();
// Keeps a won level's time if it is the best for its key, and the run if it is the longest. Under
// the records' lock (another game may be writing them), the records on disk are merged in first,
// the better of each time and the longer run, so that two games at once lose no best; then
// `alsoKeep`, when given, is called with whether this time is the best, still under the lock: it
// keeps the last run and stages the best run and its ghost, which go into place once the records
// name their time. Returns the best before it. When the records or what was staged cannot be
// written, nothing of the time is kept (nor its run as the best), and `notKept` says why.
struct KeptTime {
    double before = 0.0; // the best time before this one (0: none)
    bool best = false;   // this time is the best now, and kept so
    std::string notKept;
};
KeptTime keepTime(const std::string& key, double seconds, int run,
                  const std::function<std::string(bool best, StagedFiles& staged)>& alsoKeep = nullptr);
// `work` done under the records' lock, as keepTime does its own: what another game settles or
// keeps waits for it.
void underRecordsLock(const std::function<void()>& work);
// At the start, under the records' lock: what a game killed or out of room while keeping its
// files left is settled. A best run staged whose time the records hold goes into place with its
// ghost; anything else staged beside the records and runs is removed.
void settleKeptFiles();
// A reason from the system as the end picture says it ("the disk is full").
std::string plainReason(const std::string& why);
// The level being played as the records name it: "level 1", "maze SEED step N", or its file, with
// ", gentle" or ", relentless" after it in those difficulties.
std::string levelKey(const Session& session, Difficulty difficulty);
// The end of the World's game: the notice on the end picture (the level or maze with its seed, the
// time, the best, the run), and the first time a win's time kept (the session's run counts it).
void tellEndOfGame(World& world, Session& session);
// The end picture's line of the board of times made to say what the board has answered since.
void followBoardOnEndPicture();
// The notice of a replay whose run's frames end before its game did (played by another build, or
// a run cut short): it did not end as recorded.
void tellRunEndedEarly(const RunRecording& run);

// ---- Recorded runs ----
// $XDG_DATA_HOME/brelt/runs (else ~/.local/share/brelt/runs): "last.brun", the last game's run,
// and "best-KEY.brun", the best run of each level key.
std::string runsFolder();
// A name for a file from a level key: letters and digits kept, the rest a dash.
std::string runFileName(std::string key);

// ---- The ghost of the best run ----
// The best run's way (read when a level starts, when one is kept), this game's way as it is
// played (kept as the next best), where the ghost stands now, the corners of its way and how far
// ahead or behind the player passed the last one. App keeps it; it hands the renderer where the
// ghost stands (ghostStand) and tells the player's display the lead (ui::tellGhostLead).
struct GhostRecord {
    std::string levelKey; // of the level played: its files are kept under it
    std::vector<GhostPlace> best, current;
    glm::vec3 position{0.0f};
    float heading = 0.0f;
    std::vector<GhostPlace> corners;
    std::size_t nextCorner = 0;
    // A corner being passed: the player within reach of corners[passing] (none: no corner), and the
    // time the player was nearest it.
    std::size_t passing = std::size_t(-1);
    float nearest = 0.0f;
    double nearestAt = 0.0;
    double nextSample = 0.0;   // the rules' time of the next place noted
    double lead = 0.0;         // seconds the player passed the last corner after the ghost (below 0: before)
    double leadShownUntil = -1.0; // on the rules' clock
    bool present() const { return !best.empty(); }
};
// The ghost as it stands, to read.
const GhostRecord& ghostState();
// A game begins on the level of that key: this game's way starts empty, and the best run's way of
// the level is read.
void startGhost(const std::string& levelKey);
// After each step of the World: this game's way noted, the ghost placed at the rules' time, a
// corner passed.
void followGhost(const World& world);
// Where the ghost stands now, as the renderer is handed it.
GhostStand ghostStand();
// The way a run's player went, as the ghost follows it: the run replayed on its level file unseen,
// a place every ghostSampleSeconds of its clock.
std::vector<GhostPlace> wayOfRun(const RunRecording& run, const std::string& levelFile);
// A board's run raced: its way is the ghost of the games of that level key until the title
// (forgetRace), in place of the player's own best.
void raceGhost(const std::string& levelKey, std::vector<GhostPlace> way);
void forgetRace();
// The file of the best run's way of a level key, beside its best run.
std::string bestGhostFile(const std::string& key);
// This game's way staged as its level's best, to go into place with its best run; empty, or why
// it could not be written.
std::string stageGhost(StagedFiles& staged);

// The level being played as a run names it.
RunPlace placeOfLevel(const World& world, const Session& session);
// Starts recording the World's game just begun on the session's level (a new game starts a new
// recording).
void startRecording(const World& world, const Session& session);
// Whether a recorded run is played back: it is not recorded again, and nothing of it is kept.
bool playingBack();
// A frame of the game being recorded, as the step received it (the caller records none once the
// game is over).
void recordFrame(std::uint32_t microseconds, const FrameActions& actions);
// At the end of a recorded game: its end noted and the run written as the last game's; the file
// that keeps it, or empty (and `notKept` why) when it could not be written.
std::string keepLastRun(const World& world, std::string* notKept = nullptr);
// The game just kept as the last posted to the board of times (when the settings name one).
void shareEndedRun(const Session& session);
// The best run of a level key: $RUNS/best-KEY.brun.
std::string bestRunFile(const std::string& key);
// The game just kept as the last staged as its level's best, with its ghost, to go into place
// once the records hold its time; empty, or why it could not be written.
std::string stageBestRun(StagedFiles& staged);
// The recorded run played back from now on, as the replay's end picture names it: its level's
// name, how it ended and its time.
void startPlayback(const RunRecording& run, bool fromBoard = false);
// Whether the run played back is a board's, watched from the menus; the end of its playback.
bool watchingFromBoard();
// What Escape does in a replay, as its lines say it: "Escape: quit", or back to the title from a
// board's run.
const char* replayEscapeWords();
void stopPlayback();
// The run played back, without its frames.
const RunRecording& runPlayedBack();
// Makes ready the level a run was played on (the maze made again from its seed and step, the level
// file found unchanged) and sets the session's level file and run for it; empty, or why it cannot
// be.
std::string loadRunLevel(const RunRecording& run, Session& session);
// `brelt --verify FILE`: replays the run without a window, in a World of its own, and prints the
// level, the end and the time. 0 when it ends as recorded, 1 when not, 2 when the file is no run
// this game can play.
int verifyRun(const std::string& path);

// ---- The board of times ----
// The player on the board: a token of this many random hexadecimal digits, made at the first start
// and kept in $XDG_DATA_HOME/brelt/player.
constexpr std::size_t playerTokenLength = 32;
std::string boardPlayer();
// $RUNS/to-post: the won runs kept until the board can be reached (or the player has a name).
std::string toPostFolder();
// Whether the settings name a board (else the game sends nothing).
bool sharingWanted(const Session& session);
// A won game that counts, its run posted to the board of `key` on the board's own thread; a run
// the board cannot be reached for is kept to post later. Nothing without a board or a key.
void shareRun(const Session& session, const std::string& key, const std::string& run);
// The runs kept to post later posted on that thread, while the board answers.
void postKeptRuns(const Session& session);
// What the end picture says of the last post ("Board: rank 3 on level-1", "Board: kept to post
// later ..."); empty before one. forgetSharingLine empties it for the next game.
std::string sharingLine();
void forgetSharingLine();
// A board as the menus show it (the title's maze of the day, a best time's): read on the board's
// thread when first asked for, again when asked once more after it was read.
struct BoardRead {
    enum class State { Unread, Reading, Read, Unreachable } state = State::Unread;
    std::string key;
    std::vector<BoardEntry> entries;
    BoardEntry mine; // the player's own (rank 0: none)
};
void readBoardOf(const Session& session, const std::string& key);
BoardRead boardRead(const std::string& key);
// The board of today's maze of the day at the session's difficulty.
std::string dayBoardKey(const SettingsRecord& settings);
// A run of a board fetched on the board's thread, to watch or race: its bytes once `Fetched`, or
// why not once `Failed`.
struct FetchedRun {
    enum class State { None, Fetching, Fetched, Failed } state = State::None;
    std::int64_t id = 0;
    std::string bytes, failed;
};
void fetchBoardRun(const Session& session, std::int64_t id);
FetchedRun fetchedRun();
void forgetFetchedRun();
// Ends the board's thread at the game's end: a post under way gives up, its run kept to post later.
void stopSharing();
// `brelt --share FILE`: posts a kept run to the settings' board and prints its rank or the board's
// reason. 0 when ranked, 1 when refused (or no run), 2 without a board or a name, 3 when the board
// cannot be reached (the run kept to post later).
int shareRunFile(const std::string& path);

} // namespace brelt
