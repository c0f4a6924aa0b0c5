// Public face of the application shell at the top of the program: start-up, tear-down and the
// frame loop.
#pragma once

#include "keep/Keep.h"
#include "state/State.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

struct GLFWwindow;
namespace brelt::ui { struct Menu; }
struct GLFWgamepadstate;

namespace brelt {

class GLDebugDrawer;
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
extern RunRecord mazeRun;
// A level file chosen on the command line, or the maze of a run, instead of level 1 (empty: none).
extern std::string levelFile;
// Everything the frame loop needs, in one fixed order (bar, renderer, the game's World with its
// level, sound), and its release in reverse.
void startUp(World& world, GLDebugDrawer* debugDrawer);
void tearDown(World& world);
// The game's World afresh (its level released, a new physics world with start-up's debug drawer,
// every value at its start).
void renewGameWorld(World& world);

// A new game in the same process: the game's World made afresh with that level file loaded, the
// bar back to its start values; programs, textures and sounds stay. Every game starts from the
// same state.
void playLevel(World& world, const std::string& file);
// The same level afresh.
void playAgain(World& world);
// True on a win that Enter continues into the run of mazes (a maze, or level 1).
bool continuesIntoRun(const World& world);
// Enter on an end picture: after a win, the next maze of the run (level 1 leads into a run);
// after a loss, or after a level file of the player's, the same level again.
void continueAfterEnd(World& world);

// The rules' gate of a frame (gameplay's advanceGame) with what the window shows of it. True if
// the world advanced.
bool frameGate(World& world);
// What the window shows and plays of a step: the sounds and captions it reports (shot, footstep,
// a creature falling, the player hurt), the loops' volumes, and the bar and notice by how the
// game stands (the bar goes while the game is over, the end notice shows once).
struct StepReport;
void showStep(World& world, const StepReport& report);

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
void updateScene(World& world);

// ---- The player's devices ----
// Listens to the window's key and button events.
void startControls(GLFWwindow* window);
// What the player did towards a menu since the last frame: the arrow keys, Enter, Escape and
// Backspace, the digits typed, the first key or mouse button pressed (a new binding), the pad's
// d-pad, left stick, A and B, and the pointer over the 1024 x 768 picture.
struct MenuPresses {
    // How many times each was pressed (an arrow held repeats).
    int up = 0, down = 0, left = 0, right = 0, choose = 0, back = 0, erase = 0;
    std::string digits;
    int key = -1;
    int stopOrGo = 0; // P or Space, which pause a replay or let it go on
    bool click = false, pointerMoved = false;
    float pointerX = 0.0f, pointerY = 0.0f;
};
// A pad's presses towards a menu (press by press): the d-pad, the left stick pushed past half its
// travel, A to choose, B to go back.
void padMenuPresses(const GLFWgamepadstate& pad, const GLFWgamepadstate& before, MenuPresses& menu);
// The frame's actions: the pointer's motion since the last frame (the pointer is put back at the
// window's centre; none while the World's game is paused), the events since then (polled here) and
// the keys and button held now, by the player's bindings; what a menu takes of it into `menu`, when
// given.
FrameActions readControls(GLFWwindow* window, const World& world, MenuPresses* menu = nullptr);
// A gamepad's part of a frame of `frameSeconds` (GLFW's standard mapping): the left stick moves
// (as far as it is pushed), the right stick looks (at the sensitivity setting, inverted with
// invert_look), the right trigger fires, the left trigger or a press of the left stick sprints, A
// jumps and, pressed, plays again on an end picture, Start pauses. `before` is the pad in the
// frame before (a press acts once). A pad at rest gives nothing.
FrameActions padActions(const GLFWgamepadstate& pad, const GLFWgamepadstate& before, double frameSeconds);
// One frame's actions from two devices: the axes added (held within -1 to 1), the turns added,
// an action asked by either taken.
void addActions(FrameActions& into, const FrameActions& more);
// The next pointer position is where mouse look starts again (after a pause let it go).
void forgetPointer();
// Pauses a game being played (P, a pad's Start, the window losing the focus) or plays on after a
// pause (P, Start, a click in the window): the phase, the sounds, the pointer and the notice.
// Returns true when the frame's actions are spent on it (no shot from the click that played on).
bool applyPause(World& world, const FrameActions& actions);
// The fire button after a pause: the click (or the trigger's pull) that played on is no shot,
// however long it is held; the next shot needs a new press.
struct TriggerAfterPause {
    bool waitingForRelease = false;
    // Whether the frame's fire acts: `held` the fire button this frame, `playedOn` this frame's
    // actions ended a pause.
    bool fires(bool held, bool playedOn);
};
// A key event as the window reports it (GLFW key and action): presses of Escape, Enter and F2 to
// F11 count for the next frame.
void noteKeyEvent(int glfwKey, int action);
// The view's turn for a pointer motion of (dx, dy) pixels: to the right turns right, up looks up.
glm::vec2 mouseTurn(double dx, double dy);

// The frame's movement and footsteps alone (gameplay's moveAndStep), with the footstep's sound.
void movementAndFootsteps(World& world, const FrameActions& actions);
// The frame's shot alone (gameplay's fireWhenReady), with its sound.
void shooting(World& world, bool buttonDown);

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
    std::string replayFile, verifyFile; // --replay FILE, --verify FILE
};
// Reads the command line. --help and --version print and exit 0; an unknown option prints the
// usage on standard error and exits 2.
LaunchOptions readCommandLine(int argc, char** argv);
const char* gameVersion();
// Sets `levelFile` from the options (made absolute), then makes the first folder that holds
// Brelt/ the working directory: the working directory itself, the executable's folder, the
// installed data folder (as built, then beside the executable's bin/). Returns an empty text, or
// a message naming where it looked.
std::string findContent(const LaunchOptions& options);

// Makes maze `number` of a run (from 1; each one a little harder) from the seed, proven, in the
// player's cache of mazes ($XDG_CACHE_HOME/brelt/mazes, else ~/.cache/brelt/mazes), and sets
// `levelFile` to it and `mazeRun` to the maze. Returns an empty text, or what failed.
std::string makeMaze(std::uint64_t seed, int number);
// Today in UTC as YYYY-MM-DD.
std::string todayInUtc();
// The seed of a day's maze: its date's digits as one number (2026-12-17: 20261217).
std::uint64_t daySeed(const std::string& day);
// Makes the maze of that day (the first maze of the run from its seed, proven) as makeMaze does, and
// names it so: the bar, the end pictures and the records say "maze of the day" and the day.
std::string makeMazeOfTheDay(const std::string& day);


// ---- The front door ----
// The screens of the menus: the title and the pause menu, and what they lead to.
enum class Screen { Title, Pause, Settings, Controls, BestTimes, Seed };
// What a choice in a menu asks of the frame loop: level 1 from its start, a maze of a run (from the
// seed screen or to continue the last run), play on, the level again, the title, quit, or the
// window switched between full screen and windowed (as the settings now say).
enum class DoorOrder { None, Play, PlayMaze, Resume, Restart, BackToTitle, Quit, WindowChanged };
struct DoorAnswer {
    DoorOrder order = DoorOrder::None;
    std::uint64_t seed = 0; // of the maze to play
    int number = 1;         // its number in the run
    std::string day;        // the maze of this day instead (YYYY-MM-DD)
    bool escapeTaken = false; // Escape went back from a screen: it quits nothing
    bool clickTaken = false;  // the click chose in the menu: it plays nothing on
};
// The title over the frame held still (the game paused), with "Continue the run" when the last
// game's run can go on.
void openTitle();
// The pause menu: Resume, Restart the level, Settings, Controls, Back to the title, Quit.
void openPauseMenu();
void closeFrontDoor();
bool frontDoorOpen();
// The screen on top (the title when none is open).
Screen frontDoorScreen();
const ui::Menu& frontDoorMenu();
// A message under the menu (a maze that could not be made).
void tellOnFrontDoor(const std::string& message);
// The frame's presses on the menu shown: the chosen line moved, a setting changed (at once; the
// file written when the settings are left), a key bound, digits typed, a screen opened or left.
DoorAnswer useFrontDoor(const MenuPresses& presses);


// ---- Settings ----
// The player's settings: read at start (the file, then the command line) and changed by the
// settings screen and G; the frame loop hands them to the renderer and the bar each frame.
extern SettingsRecord settings;
// The command line's settings (--sensitivity, --volume, --difficulty, --windowed) over the file's,
// for this game alone: the file keeps its own value of each when written, unless the player
// changes that setting on the settings screen.
void setForThisGame(const LaunchOptions& options);
// The setting of that index was changed on the settings screen: the file takes the game's value.
void settingChangedOnScreen(int index);
// The settings as the file is to keep them.
SettingsRecord settingsToKeep();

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
// Seconds as the end pictures and the best times show them: "64.25 s".
std::string secondsText(double seconds);
// A path broken after its slashes into lines of at most `widest` characters (a folder name longer
// than that stands alone on its line).
std::vector<std::string> wrappedPath(const std::string& path, size_t widest);
// Every best time kept, by key.
std::vector<BestTime> bestTimes();
// Keeps a won level's time if it is the best for its key, and the run if it is the longest.
void keepTime(const std::string& key, double seconds, int run);
// The level being played as the records name it: "level 1", "maze SEED step N", or its file, with
// ", gentle" or ", relentless" after it in those difficulties.
std::string levelKey(Difficulty difficulty);
// The end of the World's game: the notice on the end picture (the level or maze with its seed, the
// time, the best, the run), and the first time a win's time kept.
void tellEndOfGame(World& world);

// ---- Recorded runs ----
// The files a level file's level is built from: the file itself, then its models.
std::array<std::string, levelFileCount> levelFiles(const std::string& levelFile);
// A level's files hashed as a run names them; a file that is not there hashes as 0, one larger
// than any level's file as 1.
std::array<std::uint64_t, levelFileCount> levelHashes(const std::string& levelFile);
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
extern GhostRecord ghost;
// A game begins: this game's way starts empty, and the best run's way of its level is read.
void startGhost(Difficulty difficulty);
// After each step of the World: this game's way noted, the ghost placed at the rules' time, a
// corner passed.
void followGhost(const World& world);
// Where the ghost stands now, as the renderer is handed it.
GhostStand ghostStand();
// This game's way written as its level's best (with its best run).
void keepGhost(Difficulty difficulty);

// The level being played as a run names it.
RunPlace placeOfLevel(const World& world);
// Starts recording the World's game just begun (a new game starts a new recording).
void startRecording(const World& world);
// Whether a recorded run is played back: it is not recorded again, and nothing of it is kept.
bool playingBack();
// A frame of the game being recorded, as the step received it (the caller records none once the
// game is over).
void recordFrame(std::uint32_t microseconds, const FrameActions& actions);
// At the end of a recorded game: its end noted and the run written as the last game's, and as its
// level's best when `best`; the file that keeps it (the best run's when `best`), or empty when none
// could be written.
std::string keepRun(const World& world, bool best);
// One frame of play from its time and its actions as given (by the devices or a recording): the
// pause, the step, the function keys; a help of practice on is noted in the game. The window shows
// what it reports. `stepped`, when given, gets the actions as the step received them (the fire
// button as the trigger let it act), which is what a recording keeps.
StepReport playFrame(World& world, double seconds, const FrameActions& actions, TriggerAfterPause& trigger,
                     FrameActions* stepped = nullptr);
// A game's practice as the end picture and --verify name it: "the player could not lose", "the
// darkness was stopped", or both joined by "and"; empty for a game that is no practice.
std::string practiceText(unsigned practice);
// A frame of the window's game at the clock's time `now`: its time from the clock (to the whole
// microsecond), recorded with its actions, then played (playFrame).
StepReport playWindowFrame(World& world, FrameClock& clock, double now, const FrameActions& actions,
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
// The recorded run played back from now on, as the replay's end picture names it: its level's
// name, how it ended and its time.
void startPlayback(const RunRecording& run);
// The run played back, without its frames.
const RunRecording& runPlayedBack();
// Whether the game ended as the run did: the same end (and cause of a loss) at the same time, to
// the bit.
bool endedAsRecorded(const World& world, const RunRecording& run);
// Reads a run's file (where the player named it): empty, or why it is no run this game can play
// (unreadable, too large, broken, or recorded by another version of the game).
std::string readRunFile(const std::string& path, RunRecording& run);
// Makes ready the level a run was played on (the maze made again from its seed and step, the level
// file found unchanged) and sets `levelFile` and `mazeRun` for it; empty, or why it cannot be.
std::string loadRunLevel(const RunRecording& run);
// `brelt --verify FILE`: replays the run without a window, in a World of its own, and prints the
// level, the end and the time. 0 when it ends as recorded, 1 when not, 2 when the file is no run
// this game can play.
int verifyRun(const std::string& path);

// A seed nobody chose: short enough to read out.
std::uint64_t freshMazeSeed();

// The whole program: window, start-up, frame loop, tear-down. Returns the exit code.
int runGame(const LaunchOptions& options = {});

} // namespace brelt
