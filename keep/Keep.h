// Public face of what the player keeps: the files of the player's folder written whole (a file
// the game cannot read set aside), the settings file and the keys' names, the records file, the
// recorded run's file and the ghost's file, each read from its text with every value checked.
// Nothing here plays the game: app keeps the player's records and settings with these.
#pragma once

#include "state/State.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace brelt {

// The player's folder of the game for an XDG base directory: "$VARIABLE/brelt" when the
// variable holds an absolute path, else "$HOME/UNDER_HOME/brelt"; empty without either.
std::string playerFolder(const char* variable, const char* underHome);

// ---- The player's files ----
// Writes `text` as the file at `path` (its folder made if missing) through a new file renamed over
// the old one, flushed and synced with its folder. Empty, or why it could not.
std::string replaceFileWhole(const std::string& path, const std::string& text);
// Files that belong together (a best run and its ghost) written beside their places as PATH.new,
// synced, and renamed into place only once what names them (the records) is kept: a game killed
// or a disk full at any write leaves them staged or in place, never one kept without the other.
struct StagedFiles {
    std::vector<std::string> paths; // in the order they are renamed into place
    // Writes `text` as PATH.new (through a link, as replaceFileWhole does); empty, or why not.
    std::string stage(const std::string& path, const std::string& text);
    // Renames each into place, the first first; empty, or why one could not be (it and those after
    // it stay staged, for the next start to settle).
    std::string commit();
    // Removes what is staged, the last first.
    void drop();
};
// PATH.new, the name a file is staged under.
std::string stagedName(const std::string& path);
// For tests: from the `nth` file operation on (a file staged, renamed into place or removed; 1 is
// the next), the disk is full (`DiskFull`: each write fails with ENOSPC) or the game was killed
// there (`Killed`: each operation does nothing, and reports nothing). 0 clears.
enum class WriteFault { DiskFull, Killed };
void injectWriteFault(int nth, WriteFault how);
// Removes the new files (NAME.new) in a folder that a game killed while writing them left behind,
// once they are a minute old; how many went.
int removeStaleNewFiles(const std::string& folder);
// Moves a file the game cannot read out of the way as PATH+SUFFIX, or PATH+SUFFIX.2 and on when
// earlier ones are there; returns the name it was given (`error` set when the move failed).
std::string setFileAside(const std::string& path, const std::string& suffix, std::error_code& error);

// ---- Keys ----
// The actions as the settings file's [keys] table names them ("forward", "hide_bar") and as the
// screens say them ("Forward", "Hide the bar").
const char* playKeyName(PlayKey action);
const char* playKeyWords(PlayKey action);
bool playKeyNamed(const std::string& name, PlayKey& action);
// A key's or mouse button's name as the screens show it and the file writes it ("W", "Up",
// "Left Shift", "Mouse Left"); empty for one the game has no name for.
std::string keyName(int code);
// The key of a name (as keyName gives it), or -1.
int keyNamed(const std::string& name);
// Gives an action the key: empty, or why not (a key another action has, named; Escape, Enter and
// the tuning bar's F2 to F12 are kept), the bindings unchanged.
std::string bindKey(KeyBindings& keys, PlayKey action, int code);

// ---- Settings ----
// $XDG_CONFIG_HOME/brelt/settings.toml, else ~/.config/brelt/settings.toml.
std::string settingsPath();
// The file a first game writes: every key with its default and what it does.
std::string defaultSettingsText();
// Reads the settings file into `into` (defaults first): a key left out takes its default, a broken
// file or a value of the wrong kind is named with its line and its default used, a number out of
// range is named and brought to the nearer end of its range.
// Without a file, writes the defaults; an existing file is never written. Returns what to tell.
std::vector<std::string> readSettings(const std::string& path, SettingsRecord& into);
// The same for the file's text, named `path` in what is told; any bytes are read safely (fuzzed by
// tools/fuzz.sh settings).
std::vector<std::string> readSettingsText(const std::string& path, const std::string& text, SettingsRecord& into);
// The lines of a settings file's text that are no settings of this game, as TOML, to be kept when
// the file is written again (empty: none, or a text that is no TOML).
std::string keptSettingsText(const std::string& text);
// The settings file's text for these settings: every key with what it does, the [keys] table, and
// `kept` (lines of TOML that are no settings of this game) between them.
std::string settingsText(const SettingsRecord& record, const std::string& kept);
// Writes the settings whole into a new file renamed over the old, keeping what the old file held
// that is no setting of this game; empty, or why it could not.
std::string writeSettings(const std::string& path, const SettingsRecord& record);
// The settings as the settings screen lists them: how many, each one's words, its value as shown
// ("on", "0.5", "gentle"), and a press of Left (-1) or Right (1) on it: a switch turned, a number a
// step lower or higher within its range, a name the one before or after.
int settingCount();
const char* settingWords(int index);
std::string settingValueText(int index, const SettingsRecord& record);
void stepSetting(int index, int direction, SettingsRecord& record);
// The index of the setting the file names so (-1: none), and one setting by its index copied from
// one record into another.
int settingIndex(const std::string& name);
void copySetting(int index, const SettingsRecord& from, SettingsRecord& to);

// One setting from text (the command line's), read as the file's value would be, into `into`;
// false when the key is unknown or the value not of its kind and range, which `range` names
// ("a number from 0.1 to 10").
bool settingFromText(const std::string& key, const std::string& text, SettingsRecord& into, std::string& range);

// ---- Records ----
// A best time as kept: its level key, its seconds and the day it was set in UTC (YYYY-MM-DD; empty
// for a time kept before days were).
struct BestTime {
    std::string key;
    double seconds = 0.0;
    std::string date;
};
// The records file's content: best times by level key ("level 1", "maze 42 step 0", a level
// file's), the longest run of levels won.
struct RecordsFile {
    std::map<std::string, BestTime> best;
    int longestRun = 0;
    int refusedLines = 0; // lines read that were no records
};
// Reads the records file's text into `into`, a line end with or without a carriage return before
// it; a line that is no record costs only itself: it is counted, and `why` names the first. False
// when lines were refused and none was a record (the text is no records file). Any bytes are read
// safely (fuzzed by tools/fuzz.sh records).
bool readRecordsText(const std::string& text, RecordsFile& into, std::string& why);
// The file's text for these records; read back, it gives them again.
std::string recordsText(const RecordsFile& records);

// ---- Recorded runs ----
// A level is built from its description file and four models (maze::levelModelNames).
constexpr std::size_t levelFileCount = 5;
// How a run names a file's bytes: their SHA-256 digest (no other bytes are found to have it).
using FileDigest = std::array<unsigned char, 32>;
// Where a run was played: level 1, a maze of the game's own by its seed and step, or a level file
// by its path; and the digest of the bytes of every file the level is built from (level 1's too).
struct RunPlace {
    enum class Kind : unsigned char { LevelOne, Maze, File } kind = Kind::LevelOne;
    std::uint64_t seed = 0;
    int step = 0;
    std::array<FileDigest, levelFileCount> digests{};
    std::string file;
};

// The longest frame a run may hold, in whole microseconds: the rules' longest frame, rounded down.
constexpr std::uint32_t longestFrameMicroseconds = std::uint32_t(longestFrameSeconds * 1e6);
// One frame of a run: its time in whole microseconds (the game steps by exactly that) and the
// actions as the player gave them.
struct RunFrame {
    std::uint32_t microseconds = 0;
    FrameActions actions;
};
// A game's run as recorded: what it was played on, how it ended, and its frames in the file's own
// compact form (a few bytes a frame).
struct RunRecording {
    std::string version;
    RunPlace place;
    Difficulty difficulty = Difficulty::Standard;
    GamePhase end = GamePhase::Lost;
    LossCause cause = LossCause::None;
    double seconds = 0.0; // the time the end picture showed, on the rules' clock, to the bit
    std::uint64_t frameCount = 0;
    std::string frames;
    // Starts an empty recording with room for that many frames, so that recording allocates nothing
    // per frame.
    void start(std::size_t framesAhead);
    void add(std::uint32_t microseconds, const FrameActions& actions);
    std::string fileBytes() const;
};
// Reads the frames of a recording one after another.
struct RunReader {
    explicit RunReader(const std::string& from) : bytes(from) {}
    const std::string& bytes;
    std::size_t at = 0;
    std::string fault;
};
// Reads a recorded run's bytes, every frame checked (counts, values, and times no longer than the
// physics world steps in one frame); empty, or why it is no run this game can play.
std::string readRun(const std::string& bytes, RunRecording& run);
// The next frame; false at a fault (the reader says which).
bool readRunFrame(RunReader& reader, RunFrame& frame);
// The SHA-256 digest of bytes (nettle's): how a run names a level file.
FileDigest bytesDigest(const std::string& bytes);
// Lower-case hexadecimal, as sha256sum writes a digest.
std::string digestText(const FileDigest& digest);

// ---- The ghost of the best run ----
// Where the player of the level's best run was, noted every `ghostSampleSeconds` of its clock.
struct GhostPlace {
    float seconds = 0.0f;
    glm::vec3 position{0.0f};
    float heading = 0.0f; // the view's horizontal angle
};

// A way as its file holds it ("best-KEY.ghost" beside "best-KEY.brun"): a line of its own, then a
// line a place: seconds, x, y, z, the view's heading.
std::string ghostText(const std::vector<GhostPlace>& way);
// A file of more than an hour's places is no ghost of the game's.
constexpr std::size_t ghostMostPlaces = std::size_t(60 * 60 / ghostSampleSeconds);
// Reads a way's file: empty, or why it is none (every place checked: five finite numbers, times
// rising); `way` is empty then.
std::string readGhost(const std::string& text, std::vector<GhostPlace>& way);
// Where a way was at a time of its clock: between two places along the straight line, before the
// first at the first, after the last at the last.
GhostPlace ghostPlaceAt(const std::vector<GhostPlace>& way, double seconds);

} // namespace brelt
