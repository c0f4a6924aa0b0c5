// Public face of the application shell at the top of the program: start-up, tear-down and the
// frame loop.
#pragma once

#include "state/State.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct GLFWwindow;
struct GLFWgamepadstate;

namespace brelt {

class GLDebugDrawer;
void startUp(GLDebugDrawer* debugDrawer);
void tearDown();

// A new game in the same process: the level is unloaded and that level file loaded, the play
// values and the bar go back to their start values; the world, programs, textures and sounds stay.
void playLevel(const std::string& file);
// The same level afresh.
void playAgain();
// True on a win that Enter continues into the run of mazes (a maze, or level 1).
bool continuesIntoRun();
// Enter on an end picture: after a win, the next maze of the run (level 1 leads into a run);
// after a loss, or after a level file of the player's, the same level again.
void continueAfterEnd();

// The frame's game-state gate: the rules decide the phase, the world advances only while
// playing (the move may end the game in the same frame), and the bars go while it is over.
// True if the world advanced.
bool frameGate();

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

// A frame's update: the world, the sound volumes for where things stand, the darkness's glide,
// then the mixer.
void updateScene();

// ---- The player's devices ----
// Listens to the window's key and button events.
void startControls(GLFWwindow* window);
// The frame's actions: the pointer's motion since the last frame (the pointer is put back at the
// window's centre), the events since then (polled here) and the keys and button held now.
FrameActions readControls(GLFWwindow* window);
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
bool applyPause(const FrameActions& actions);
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

// The frame's movement and footsteps: a footstep once the interval has passed.
void movementAndFootsteps(const FrameActions& actions);
// The frame's shot: fires (with its sound) while the button is down once the cooldown has passed.
void shooting(bool buttonDown);
// The sounds (and captions) of what the play noted since the last frame: a creature falling, the
// player hurt.
void playWhatWasHeard();

// What the command line asks for.
struct LaunchOptions {
    bool windowed = false;
    // --sensitivity and --volume as given, over the settings file's: (key, value) pairs.
    std::vector<std::pair<std::string, std::string>> settings;
    std::string levelFile; // empty: level 1
    bool maze = false;     // a maze of the game's own from `mazeSeed`
    bool mazeSeedGiven = false;
    std::uint64_t mazeSeed = 0;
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

// Makes the maze of a seed at `step` of a run (0: the first), proven by the builder and then in
// play, and writes it into `folder` (made if missing) as mazeSEED.blt with its models and text map;
// `file` names the level file. Leaves no level loaded. Returns an empty text, or what failed.
std::string writeProvenMaze(std::uint64_t seed, int step, const std::string& folder, std::string& file);
// Makes maze `number` of a run (from 1; each one a little harder) from the seed, proven, in the
// player's cache of mazes ($XDG_CACHE_HOME/brelt/mazes, else ~/.cache/brelt/mazes), and sets
// `levelFile` to it and `mazeRun` to the maze. Returns an empty text, or what failed.
std::string makeMaze(std::uint64_t seed, int number);
// The player's folder of the game for an XDG base directory: "$VARIABLE/brelt" when the
// variable holds an absolute path, else "$HOME/UNDER_HOME/brelt"; empty without either.
std::string playerFolder(const char* variable, const char* underHome);

// ---- Settings ----
// $XDG_CONFIG_HOME/brelt/settings.toml, else ~/.config/brelt/settings.toml.
std::string settingsPath();
// The file a first game writes: every key with its default and what it does.
std::string defaultSettingsText();
// Reads the settings file into `into` (defaults first): a key left out takes its default, a broken
// file or a value of the wrong kind or out of range is named with its line and its default used.
// Without a file, writes the defaults; an existing file is never written. Returns what to tell.
std::vector<std::string> readSettings(const std::string& path, SettingsRecord& into);
// One setting from text (the command line's), read as the file's value would be, into `into`;
// false when the key is unknown or the value not of its kind and range, which `range` names
// ("a number from 0.1 to 10").
bool settingFromText(const std::string& key, const std::string& text, SettingsRecord& into, std::string& range);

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
// Keeps a won level's time if it is the best for its key, and the run if it is the longest.
void keepTime(const std::string& key, double seconds, int run);
// The level being played as the records name it: "level 1", "maze SEED step N", or its file, with
// ", gentle" or ", relentless" after it in those difficulties.
std::string levelKey();
// The end of a game: the notice on the end picture (the level or maze with its seed, the time, the
// best, the run), and the first time a win's time kept.
void tellEndOfGame();

// A seed nobody chose: short enough to read out.
std::uint64_t freshMazeSeed();

// The whole program: window, start-up, frame loop, tear-down. Returns the exit code.
int runGame(const LaunchOptions& options = {});

} // namespace brelt
