// Public face of the application shell at the top of the program: the command line, start-up and
// tear-down, the game's World played in the window frame by frame (the pause, the clock, what the
// window shows of a step), the mazes of a run, and the player's settings in this game. The
// player's devices, the front door and what a game leaves have faces of their own (Controls.h,
// FrontDoor.h, Runs.h).
#pragma once

#include "keep/Keep.h"
#include "verify/Verify.h"
#include "state/State.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct GLFWwindow;

namespace brelt {

class GLDebugDrawer;
struct MakingProgress;
// The run of the game's own mazes being played: each won maze leads to the next, a little harder
// (level 1 leads into a run).
struct RunRecord {
    bool mazes = false; // playing a maze of the game's own
    std::uint64_t seed = 0;
    int number = 0; // the maze's number in the run, from 1
    std::string label; // as the bar shows it: "2, seed 42"
    int won = 0;       // levels won since the game started (level 1 and the mazes after it)
    std::string day;   // the maze of the day: its day in UTC (YYYY-MM-DD); empty for any other
};
// What the program holds beside the game's World while it runs: the player's settings in this
// game, the level chosen instead of level 1 and the run of mazes. runGame owns one and hands it
// on; --verify has its own.
struct Session {
    SettingsRecord settings;
    // A level file chosen on the command line, or the maze of a run, instead of level 1 (empty:
    // none).
    std::string levelFile;
    RunRecord run;
    // The settings as the file gave them, and those the command line set for this game alone (by
    // their index among the keys) and the player has not changed on the screen since.
    SettingsRecord fromFile;
    std::vector<int> givenForThisGame;
    // The player's first start (no settings file yet): the title opens on the brightness first.
    bool firstStart = false;
    // The player's name on the board was asked for at this start (a board set without a name).
    bool nameAsked = false;
    // The difficulty of a board's run watched or raced, for its games over the settings' (until
    // the title).
    std::optional<Difficulty> playedAt;
};
// Everything the frame loop needs, in one fixed order (bar, renderer, the game's World with its
// level, sound), and its release in reverse.
void startUp(World& world, const Session& session, GLDebugDrawer* debugDrawer);
void tearDown(World& world);
// The game's World afresh (its level released, a new physics world with start-up's debug drawer,
// every value at its start).
void renewGameWorld(World& world);
// Loads a level into the World, its models read on a thread of their own meanwhile while the
// window (the current context's, when there is one) goes on answering: Escape or closing the
// window then ends the game at once.
void loadLevelAnswering(World& world, const std::string& file);

// A new game in the same process: the game's World made afresh with that level file loaded, the
// bar back to its start values; programs, textures and sounds stay. Every game starts from the
// same state.
void playLevel(World& world, const Session& session, const std::string& file);
// The same level afresh.
void playAgain(World& world, const Session& session);
// True on a win that Enter continues into the run of mazes (a maze, or level 1).
bool continuesIntoRun(const World& world, const Session& session);
// Enter on an end picture: after a win, the next maze of the run (level 1 leads into a run);
// after a loss, or after a level file of the player's, the same level again.
void continueAfterEnd(World& world, Session& session);

// The rules' gate of a frame (gameplay's advanceGame) with what the window shows of it. True if
// the world advanced.
bool frameGate(World& world, Session& session);
// What the window shows and plays of a step: the sounds and captions it reports (shot, footstep,
// a creature falling, the player hurt), the loops' volumes, and the bar and notice by how the
// game stands (the bar goes while the game is over, the end notice shows once).
struct StepReport;
void showStep(World& world, Session& session, const StepReport& report);

// The rules' clock: it stands still until the first frame of a game is on the screen, then
// advances by each frame's time, a frame longer than `longestFrameSeconds` counting as that long.
struct FrameClock {
    bool running = false;
    double lastTime = 0.0;
    // The first frame of a game has been drawn at `now`.
    void start(double now);
    // Seconds the rules advance by in the frame that begins at `now`.
    double advance(double now);
};

// The world's part of a frame alone (gameplay's advanceWorld), with its sounds and captions.
void updateScene(World& world, Session& session);

// Pauses a game being played (P, a pad's Start, the window losing the focus) or plays on after a
// pause (P, Start, a click in the window): the phase, the sounds, the pointer and the notice.
// Returns true when the frame's actions are spent on it (no shot from the click that played on).
bool applyPause(World& world, const Session& session, const FrameActions& actions);

// The frame's movement and footsteps alone (gameplay's moveAndStep), with the footstep's sound.
void movementAndFootsteps(World& world, Session& session, const FrameActions& actions);
// The frame's shot alone (gameplay's fireWhenReady), with its sound.
void shooting(World& world, Session& session, bool buttonDown);

// What the command line asks for.
struct LaunchOptions {
    bool windowed = false;
    bool play = false; // --play: level 1 at once, without the title
    // --sensitivity and --volume as given, over the settings file's: (key, value) pairs.
    std::vector<std::pair<std::string, std::string>> settings;
    std::string levelFile; // empty: level 1
    bool maze = false;     // a maze of the game's own from `mazeSeed`
    bool daily = false;    // the maze of the day
    bool mazeSeedGiven = false;
    std::uint64_t mazeSeed = 0;
    std::string replayFile, verifyFile, shareFile; // --replay FILE, --verify FILE, --share FILE
};
// Reads the command line. --help and --version print and exit 0; an unknown option or a value
// that is not one (numbers are decimal only) prints the usage on standard error and exits 2, and
// so does a file named for --level, --replay or --verify that is missing, no regular file (a
// folder, a pipe, a device) or unreadable, with its name and why.
LaunchOptions readCommandLine(int argc, char** argv);
// A file or value the command line named that cannot be used: the message on standard error, and
// exit code 2, before anything has started.
[[noreturn]] void refuseCommandLine(const std::string& message);
// Sets the session's level file from the options (made absolute), then makes the first folder that holds
// Brelt/ the working directory: the working directory itself, the executable's folder, the
// installed data folder (as built, then beside the executable's bin/). Returns an empty text, or
// a message naming where it looked.
std::string findContent(const LaunchOptions& options, Session& session);

// A maze of a run to make: its seed, its number in the run (from 1; each one a little larger and
// harder), and for the maze of the day its day (YYYY-MM-DD).
struct MazeOrder {
    std::uint64_t seed = 0;
    int number = 1;
    std::string day;
};
// The maze an order asks for, made and proven in the player's cache of mazes
// ($XDG_CACHE_HOME/brelt/mazes, else ~/.cache/brelt/mazes) in Worlds of its own, touching nothing
// of the game's: its level file, or what failed. Any thread may make one; `progress` follows it.
struct MadeMaze {
    std::string file, failed;
};
MadeMaze makeMazeFiles(const MazeOrder& order, MakingProgress* progress = nullptr);
// A maze made handed over to the session: its level file, and its run (the maze of the day named
// so: the bar, the end pictures and the records say "maze of the day" and the day).
void takeMaze(Session& session, const MazeOrder& order, const MadeMaze& made);
// Makes the maze and hands it over at once. Returns an empty text, or what failed.
std::string makeMaze(Session& session, const MazeOrder& order);
// The maze of a day: the first of the run from the day's seed, named by its day.
MazeOrder mazeOfTheDay(const std::string& day);
// The maze a win leads to: the next of the session's run (its seed the next of the sequence), or
// after level 1 the first of a run from a fresh seed.
MazeOrder nextMazeOfRun(const Session& session);

// A maze made and proven off the main thread while the window keeps drawing: how far it has got,
// and the maze handed over to the game once it is made. The game's state is not touched before.
class MazeMaking {
public:
    MazeMaking();
    ~MazeMaking(); // a maze still being made is given up
    MazeMaking(const MazeMaking&) = delete;
    MazeMaking& operator=(const MazeMaking&) = delete;
    // Starts making the maze of an order (one given up first if another is being made).
    void start(const MazeOrder& order);
    // Started and not yet handed over.
    bool busy() const;
    // Made, or failed: ready to hand over.
    bool made() const;
    // What the window says meanwhile: how far it has got and for how long, and the share of the
    // candidate being played out that its play has got east (0 while its ways are laid out).
    std::vector<std::string> progressLines() const;
    float progressShare() const;
    // The maze handed over to the session (takeMaze); empty, or what failed. Waits for it if it is
    // not made yet.
    std::string handOver(Session& session);
    // The maze being made is given up: its thread stops at the next candidate and is waited for.
    void giveUp();

private:
    struct Job;
    std::unique_ptr<Job> job;
};
// ---- Settings ----
// The player's settings (the session's): read at start (the file, then the command line) and
// changed by the settings screen and G; the frame loop hands them to the renderer and the bar each
// frame.
// The command line's settings (--sensitivity, --volume, --difficulty, --windowed) over the file's,
// for this game alone: the file keeps its own value of each when written, unless the player
// changes that setting on the settings screen.
void setForThisGame(Session& session, const LaunchOptions& options);
// The setting of that index was changed on the settings screen: the file takes the game's value.
void settingChangedOnScreen(Session& session, int index);
// The settings as the file is to keep them.
SettingsRecord settingsToKeep(const Session& session);

// One frame of play from its time and its actions as given (by the devices or a recording): the
// pause, the step, the function keys; a help of practice on is noted in the game. The window shows
// what it reports. `stepped`, when given, gets the actions as the step received them (the fire
// button as the trigger let it act), which is what a recording keeps.
StepReport playFrame(World& world, Session& session, double seconds, const FrameActions& actions, TriggerAfterPause& trigger,
                     FrameActions* stepped = nullptr);
// A frame of the window's game at the clock's time `now`: its time from the clock (to the whole
// microsecond), recorded with its actions, then played (playFrame).
StepReport playWindowFrame(World& world, Session& session, FrameClock& clock, double now, const FrameActions& actions,
                           TriggerAfterPause& trigger);
// A recorded run played in the window at the pace it was played, times its speed: each window
// frame makes that much of the run's time due, and the run's frames whose time has come are played
// (a frame of 0 µs, as a run's first is, at once); a pause makes nothing due.
struct ReplayPace {
    // The speeds keys 1 to 4 choose.
    static constexpr double speeds[] = {0.5, 1.0, 2.0, 4.0};
    double speed = 1.0;
    bool paused = false;
    double due = 0.0; // seconds of the run due and not played yet
    // A window frame of `seconds` has passed.
    void windowFrame(double seconds);
    // Whether the run's next frame, `microseconds` long, is due; if so its time is taken off.
    bool takes(std::uint32_t microseconds);
};

// A seed nobody chose: short enough to read out.
std::uint64_t freshMazeSeed();

// The whole program: window, start-up, frame loop, tear-down. Returns the exit code.
int runGame(const LaunchOptions& options = {});

} // namespace brelt
