// The program entry: window and context, start-up, the frame loop and tear-down.
#include "app/App.h"
#include "app/Controls.h"
#include "app/FrontDoor.h"
#include "app/Runs.h"
#include "audio/Audio.h"
#include "gpu/Gpu.h"
#include "gameplay/Gameplay.h"
#include "maze/Maze.h"
#include "render/Render.h"
#include "scene/Scene.h"
#include "ui/Ui.h"

#include <GLFW/glfw3.h>
#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>
#include <utility>

namespace brelt {

namespace {

// Where a window stands on the screen when full screen is switched off.
constexpr int windowPlace = 64;
// The window's icon, the one the desktop entry names.
constexpr const char* windowIconFile = "Brelt/TEX/icon.png";
// The window is made no smaller than this.
constexpr int smallestWindowWidth = 640, smallestWindowHeight = 480;
// An iconified window draws nothing; the frame loop looks at its events this often meanwhile.
constexpr double iconifiedWaitSeconds = 0.05;

// The notice of a maze being made stands in the middle of the screen.
constexpr float makingNoticeTop = 0.42f;

// A crash leaves a trace of where it happened on standard error, then ends as it would have.
// Only async-signal-safe calls: backtrace was primed at start-up, so it does not allocate here.
void reportCrash(int signalNumber) {
    static const char message[] = "B.R;E.L.T. crashed; where:\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

// The crash report runs on a stack of its own, so that a stack overflow is reported too.
void installCrashReport() {
    void* primer[1];
    backtrace(primer, 1); // loads libgcc now, outside any signal handler
    static char alternateStack[64 * 1024];
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = reportCrash;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) sigaction(signalNumber, &action, nullptr);
}

// SIGINT (Ctrl+C in a terminal) and SIGTERM (a logout, `kill`) end the game as Escape does: the
// handler only notes the request, the frame loop acts on it.
volatile std::sig_atomic_t quitRequested = 0;

void requestQuit(int) {
    quitRequested = 1;
}

void installQuitSignals() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = requestQuit;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : {SIGINT, SIGTERM}) sigaction(signalNumber, &action, nullptr);
}

// What GLFW said last; a fatal window-system failure passes it on to the player.
std::string glfwReason;

void rememberGlfwError(int, const char* description) {
    glfwReason = description ? description : "";
}

[[noreturn]] void windowSystemFailure(const char* message) {
    fatalError(glfwReason.empty() ? std::string(message) : std::string(message) + ": " + glfwReason);
}

// The window full screen on the monitor as it is, or a 1024 x 768 window.
void setWindowMode(GLFWwindow* window, bool fullscreen) {
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    if (fullscreen && mode) glfwSetWindowMonitor(window, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
    else glfwSetWindowMonitor(window, nullptr, windowPlace, windowPlace, screenWidth, screenHeight, GLFW_DONT_CARE);
    glfwFocusWindow(window);
}

// How often the display shows a frame: the refresh of the monitor the window is full screen on,
// else the primary monitor's.
double displayFrameSeconds(GLFWwindow* window) {
    GLFWmonitor* monitor = glfwGetWindowMonitor(window);
    if (!monitor) monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    return 1.0 / double(mode && mode->refreshRate > 0 ? mode->refreshRate : unknownRefreshRate);
}

// The pointer shows over a menu and hides while the game is played.
void showPointer(GLFWwindow* window, bool shown) {
    glfwSetInputMode(window, GLFW_CURSOR, shown ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_HIDDEN);
    forgetPointer();
}

// The frame of the World as it stands: the scene, then the bars over it.
void drawFrame(const World& world, const SettingsRecord& settings) {
    renderFrame(world, settings, pictureSwitches(), ghostStand());
    ui::drawBars(world, settings);
}

// Level 1 from its start with the title over it, held still; at start-up level 1 is already
// loaded afresh and is not loaded again.
void showTitle(GLFWwindow* window, World& world, Session& session, bool levelOneFresh = false) {
    session.levelFile.clear();
    session.run = RunRecord{};
    session.playedAt.reset();
    forgetRace();
    if (!levelOneFresh) playLevel(world, session, levelPath(1));
    stepGame(world, 0.0, FrameActions{}, true); // the first frame's place of the lamp and the view, no time gone
    world.game.phase = GamePhase::Paused;
    pauseSound(true);
    // A board named without a name: the name is asked for, once a start, before the first post.
    const bool askName = !session.settings.board.empty() && session.settings.name.empty() && !std::exchange(session.nameAsked, true);
    openTitle(session.settings, std::exchange(session.firstStart, false), askName);
    readBoardOf(session, dayBoardKey(session.settings));
    showPointer(window, true);
}

// What the frame loop does for a choice on the front door; false to quit.
// A maze chosen is made by the caller, off this thread.
bool followDoor(GLFWwindow* window, World& world, Session& session, const DoorAnswer& answer, FrameActions& actions) {
    switch (answer.order) {
    case DoorOrder::None: break;
    case DoorOrder::Quit: return false;
    case DoorOrder::Resume: actions.pause = true; break; // plays on as P does, and is recorded so
    case DoorOrder::WindowChanged: setWindowMode(window, session.settings.fullscreen); break;
    case DoorOrder::BackToTitle: showTitle(window, world, session); break;
    case DoorOrder::Play:
    case DoorOrder::Restart:
        closeFrontDoor();
        pauseSound(false);
        if (answer.order == DoorOrder::Play) session.run = RunRecord{};
        playLevel(world, session, answer.order == DoorOrder::Play ? levelPath(1) : world.level.file);
        showPointer(window, false);
        break;
    case DoorOrder::PlayMaze:
    case DoorOrder::Watch:
    case DoorOrder::Race: break; // played by the window's game
    }
    return true;
}

GLFWwindow* openWindow(bool windowed) {
    glfwSetErrorCallback(rememberGlfwError);
    if (!glfwInit()) windowSystemFailure("Failed to init glfw");
    // Without a window manager a full-screen window must not iconify when it loses focus.
    glfwWindowHint(GLFW_AUTO_ICONIFY, GLFW_FALSE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    // The window's class, as the desktop entry's StartupWMClass names it.
    glfwWindowHintString(GLFW_X11_CLASS_NAME, "brelt");
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, "brelt");
    // Full screen takes the monitor as it is, at its own resolution: switching its mode fails on
    // many desktops.
    GLFWmonitor* monitor = windowed ? nullptr : glfwGetPrimaryMonitor();
    int width = screenWidth, height = screenHeight;
    if (const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr) {
        width = mode->width;
        height = mode->height;
        glfwWindowHint(GLFW_RED_BITS, mode->redBits);
        glfwWindowHint(GLFW_GREEN_BITS, mode->greenBits);
        glfwWindowHint(GLFW_BLUE_BITS, mode->blueBits);
        glfwWindowHint(GLFW_REFRESH_RATE, mode->refreshRate);
    }
    GLFWwindow* window = glfwCreateWindow(width, height, "B.R;E.L.T.", monitor, nullptr);
    if (!window) {
        const std::string reason = glfwReason;
        glfwTerminate();
        glfwReason = reason;
        windowSystemFailure("Failed to open window");
    }
    // The game's icon on its window, as its desktop entry has it.
    const PicturePixels icon = readPicturePixels(windowIconFile);
    if (!icon.rgba.empty()) {
        GLFWimage image{icon.width, icon.height, const_cast<unsigned char*>(icon.rgba.data())};
        glfwSetWindowIcon(window, 1, &image);
    }
    // Made smaller than this, the menus' letters would be too small to read.
    glfwSetWindowSizeLimits(window, smallestWindowWidth, smallestWindowHeight, GLFW_DONT_CARE, GLFW_DONT_CARE);
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1); // a fast GPU waits for the display instead of drawing thousands of frames
    // With no window manager nobody gives the window focus, and cursor moves and key reads need it.
    glfwFocusWindow(window);
    startControls(window);
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) fatalError("Failed to initialize glew");
    // GLEW's probing may leave errors that are not the game's.
    discardGlErrors();
    return window;
}

} // namespace

void playLevel(World& world, const Session& session, const std::string& file) {
    renewGameWorld(world);
    deleteTuningBars();
    world.game.difficulty = session.playedAt.value_or(session.settings.difficulty);
    forgetPreviousFrame();
    setUpTuningBar(session.run.mazes ? session.run.label : "");
    loadLevelAnswering(world, file);
    startSeenMap(world);
    startRecording(world, session);
    startGhost(levelKey(session, world.game.difficulty));
}

void playAgain(World& world, const Session& session) {
    const std::string file = world.level.file;
    playLevel(world, session, file);
}

namespace {
// What the window shows and plays of a pause or its end: the sounds, the pointer and the menu.
void showPause(World& world, const Session& session) {
    const bool pause = world.game.phase == GamePhase::Paused;
    pauseSound(pause);
    if (GLFWwindow* window = glfwGetCurrentContext())
        glfwSetInputMode(window, GLFW_CURSOR, pause ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_HIDDEN);
    forgetPointer(); // the pointer went its own way meanwhile: no turn from where it is now
    if (pause) openPauseMenu(session.settings);
    else closeFrontDoor();
}
} // namespace

bool applyPause(World& world, const Session& session, const FrameActions& actions) {
    if (!pauseOrPlayOn(world, actions)) return false;
    showPause(world, session);
    return true;
}

bool continuesIntoRun(const World& world, const Session& session) {
    return world.game.phase == GamePhase::Won && (session.run.mazes || session.levelFile.empty());
}

void continueAfterEnd(World& world, Session& session) {
    if (continuesIntoRun(world, session)) {
        const std::string failed = makeMaze(session, nextMazeOfRun(session));
        if (failed.empty()) {
            playLevel(world, session, session.levelFile);
            return;
        }
        std::cerr << failed << std::endl; // the same level again rather than none
    }
    playAgain(world, session);
}

bool frameGate(World& world, Session& session) {
    StepReport report;
    advanceGame(world, report);
    showStep(world, session, report);
    return report.advanced;
}

namespace {
// Captions that name the side a sound comes from, by the quarter of the view it falls in.
using SideCaptions = std::array<const char*, 4>;
constexpr SideCaptions creatureComes{"a creature, ahead", "a creature, right", "a creature, behind", "a creature, left"};
constexpr SideCaptions creatureFalls{"a creature falls, ahead", "a creature falls, right", "a creature falls, behind",
                                     "a creature falls, left"};
constexpr SideCaptions shotStrikes{"a shot strikes, ahead", "a shot strikes, right", "a shot strikes, behind",
                                   "a shot strikes, left"};

void noteSideCaption(const SideCaptions& captions, const Listener& listener, glm::vec3 at) {
    ui::noteCaption(captions[size_t(quarterOf(sideOnView(listener.eye, listener.view, at)))], ui::captionClock());
}

// The creatures heard chasing: the nearest within their chasing range while the game is played,
// none once it is over.
std::vector<HeardCreature> creaturesHeard(const World& world, const Listener& listener) {
    std::vector<HeardCreature> heard;
    if (world.game.phase != GamePhase::Playing && world.game.phase != GamePhase::Paused) return heard;
    for (const scene::Enemy* enemy : world.level.enemies) {
        const glm::vec3 at = enemy->centre();
        if (pointDistance(at, listener.eye) < enemyChaseRange) heard.push_back({enemy->number, at, false});
    }
    const auto nearer = [&](const HeardCreature& a, const HeardCreature& b) {
        return pointDistance(a.at, listener.eye) < pointDistance(b.at, listener.eye);
    };
    if (heard.size() > mostCreaturesHeard) {
        std::nth_element(heard.begin(), heard.begin() + long(mostCreaturesHeard), heard.end(), nearer);
        heard.resize(mostCreaturesHeard);
    }
    for (HeardCreature& creature : heard) creature.behindWall = !inSight(world, listener.eye, creature.at);
    return heard;
}
} // namespace

void showStep(World& world, Session& session, const StepReport& report) {
    const LevelRecord& level = world.level;
    const PhaseRecord& game = world.game;
    FeedbackRecord::Heard& heard = world.feedback.heard;
    const FeedbackRecord& feedback = world.feedback;
    const Listener listener{level.player->position, level.player->viewDirection};
    showStepOnBar(world, report.advanced);
    if (report.advanced || game.over()) {
        const std::vector<HeardCreature> creatures = creaturesHeard(world, listener);
        placeCreatureSounds(listener, creatures, float(world.deltaTime));
        // The nearest creature heard names its side.
        const auto nearest = std::min_element(creatures.begin(), creatures.end(), [&](const auto& a, const auto& b) {
            return pointDistance(a.at, listener.eye) < pointDistance(b.at, listener.eye);
        });
        if (nearest != creatures.end()) noteSideCaption(creatureComes, listener, nearest->at);
    }
    if (report.advanced) {
        updateSoundVolumes(listener, level.darkness->position, report.darknessBefore, world.pace.breathingVolume,
                           float(world.deltaTime));
        // The loops heard louder than a murmur get their captions too.
        if (darknessVolumeFor(report.darknessBefore) > 0.0f)
            ui::noteCaption("the darkness whispers, nearer", ui::captionClock());
        if (world.pace.sprinting) ui::noteCaption("heavy breathing", ui::captionClock());
    }
    if (report.footstep) {
        playFootstep();
        ui::noteCaption("footsteps", ui::captionClock());
    }
    if (report.shot) {
        playGunfire();
        ui::noteCaption("gunshot", ui::captionClock());
    }
    if (std::exchange(heard.enemyFell, false)) {
        playEnemyFall(listener, feedback.heard.fellAt);
        noteSideCaption(creatureFalls, listener, feedback.heard.fellAt);
    }
    if (std::exchange(heard.strike, false)) {
        playStrike(listener, feedback.sparkAt);
        noteSideCaption(shotStrikes, listener, feedback.sparkAt);
    }
    if (std::exchange(heard.hurt, false)) {
        playHurt(listener, feedback.hurtFrom);
        ui::noteCaption("you are hurt", ui::captionClock());
    }
    if (game.over()) deleteTuningBars(); // a pause keeps them
    if (game.over() && ui::shownNotice().empty()) tellEndOfGame(world, session);
    else if (game.over()) followBoardOnEndPicture();
    if (game.phase == GamePhase::Playing) ui::showNotice({}, 0.0f); // walked back over the line
}

void FrameClock::start(double now) {
    running = true;
    lastTime = now;
}

double FrameClock::advance(double now) {
    if (!running) return 0.0;
    const double seconds = now - lastTime;
    lastTime = now;
    return std::clamp(seconds, 0.0, longestFrameSeconds);
}

void movementAndFootsteps(World& world, Session& session, const FrameActions& actions) {
    StepReport report;
    report.footstep = moveAndStep(world, actions);
    showStep(world, session, report);
}

void updateScene(World& world, Session& session) {
    StepReport report;
    advanceWorld(world, report);
    report.advanced = true;
    showStep(world, session, report);
}

void shooting(World& world, Session& session, bool buttonDown) {
    StepReport report;
    report.shot = fireWhenReady(world, buttonDown);
    showStep(world, session, report);
}

StepReport playFrame(World& world, Session& session, double seconds, const FrameActions& actions, TriggerAfterPause& trigger,
                     FrameActions* stepped) {
    const PlayedStep played = playActions(world, seconds, actions, trigger);
    if (played.pauseChanged) showPause(world, session);
    if (stepped) *stepped = played.stepped;
    const StepReport& report = played.report;
    followGhost(world);
    if (actions.ghost) session.settings.ghost = !session.settings.ghost;
    updateTuningBar(actions);
    return report;
}

StepReport playWindowFrame(World& world, Session& session, FrameClock& clock, double now, const FrameActions& actions,
                           TriggerAfterPause& trigger) {
    // The frame's time in whole microseconds, as a recording keeps it: the game steps by exactly
    // the time it records. The clock runs through a pause, so the frame after one is a frame long.
    const std::uint32_t microseconds =
        std::min(std::uint32_t(std::lround(clock.advance(now) * 1e6)), longestFrameMicroseconds);
    // What is recorded is what the step received: a click the trigger held back (it chose in a
    // menu, or played on after a pause) is no shot in the game, nor in its replay.
    const bool over = world.game.over();
    FrameActions stepped;
    const StepReport report = playFrame(world, session, microseconds / 1e6, actions, trigger, &stepped);
    if (!over) recordFrame(microseconds, stepped);
    return report;
}

void ReplayPace::windowFrame(double seconds) {
    if (!paused) due += seconds * speed;
}

bool ReplayPace::takes(std::uint32_t microseconds) {
    const double seconds = microseconds / 1e6;
    if (seconds > due) return false;
    due -= seconds;
    return true;
}

namespace {
// The replay's line over the play: its speed, the run's time, and the keys.
std::string replayLine(const ReplayPace& pace, double seconds, double recorded) {
    char line[160];
    std::snprintf(line, sizeof line, "Replay %s  x%g   %s of %s   P or Space: pause   1 to 4: speed   %s",
                  pace.paused ? "paused" : "", pace.speed, secondsText(seconds).c_str(), secondsText(recorded).c_str(),
                  replayEscapeWords());
    return line;
}

// A recorded run played back in the window: its frames played at their pace, its end shown, and
// Enter on the end picture playing it again from its start.
// A replay plays at most this many of the run's frames in a frame of the window.
constexpr std::uint64_t replayFramesPerWindowFrame = 4096;

struct ReplayPlayer {
    World& world;
    Session& session;
    const RunRecording& run;
    RunReader frames{run.frames};
    std::uint64_t played = 0;
    ReplayPace pace;
    TriggerAfterPause trigger;
    bool again = false; // Enter asked for the run again

    ReplayPlayer(World& played, Session& playedIn, const RunRecording& recorded)
        : world(played), session(playedIn), run(recorded) {}

    // The run from its first frame, its level afresh.
    void start() {
        playAgain(world, session);
        fromFirstFrame();
    }

    // The run's frames from the first, on its level as it stands.
    void fromFirstFrame() {
        frames.at = 0;
        played = 0;
        pace.due = 0.0;
        pace.paused = false;
        trigger = TriggerAfterPause{};
        again = false;
    }

    // A window frame of `seconds`: the replay's keys, then every frame of the run that is due.
    void windowFrame(double seconds, const MenuPresses& presses, bool enter) {
        if (presses.stopOrGo % 2) {
            pace.paused = !pace.paused;
            pauseSound(pace.paused || world.game.phase == GamePhase::Paused);
        }
        for (char digit : presses.digits)
            if (digit >= '1' && digit <= '4') pace.speed = ReplayPace::speeds[digit - '1'];
        pace.windowFrame(seconds);
        RunFrame frame;
        const PhaseRecord& game = world.game;
        // However many frames are due, the window answers in every one of its own.
        for (std::uint64_t taken = 0; played < run.frameCount && !game.over() && taken < replayFramesPerWindowFrame; ++taken) {
            const std::size_t at = frames.at;
            if (!readRunFrame(frames, frame)) break; // every frame was read once when the file was
            if (!pace.takes(frame.microseconds)) {
                frames.at = at; // its time has not come yet
                break;
            }
            ++played;
            showStep(world, session, playFrame(world, session, frame.microseconds / 1e6, frame.actions, trigger));
        }
        // After its last frame the picture stands as the run left it; a run whose frames end before
        // its game did says so, and Enter watches it again as at an end.
        const bool runOut = played == run.frameCount && !game.over();
        if (played == run.frameCount || game.over()) showStep(world, session, playFrame(world, session, 0.0, FrameActions{}, trigger));
        if (runOut) tellRunEndedEarly(run);
        ui::tellReplay(game.over() || runOut ? "" : replayLine(pace, game.seconds, run.seconds));
        again = enter && (game.over() || runOut);
    }
};
} // namespace

namespace {

// What the command line chose, made ready before the window opens: the run to play back (read
// where the player named it, before the game moves to its content), the content, the records, the
// settings and the maze.
void prepareGame(const LaunchOptions& options, Session& session, RunRecording& replay) {
    if (!options.replayFile.empty()) {
        const std::string refused = readRunFile(options.replayFile, replay);
        if (!refused.empty()) refuseCommandLine("Cannot play the run " + options.replayFile + ": " + refused);
    }
    const std::string missing = findContent(options, session);
    if (!missing.empty()) fatalError(missing);
    const std::string settingsFolder = std::filesystem::path(settingsPath()).parent_path().string();
    if (!settingsFolder.empty()) removeStaleNewFiles(settingsFolder);
    readRecords();
    settleKeptFiles();
    const std::string settingsFile = settingsPath();
    std::error_code noFile;
    session.firstStart = !settingsFile.empty() && !std::filesystem::exists(settingsFile, noFile);
    for (const std::string& told : readSettings(settingsFile, session.settings)) std::cerr << told << std::endl;
    setForThisGame(session, options);
    // The player on the board is made at the first start; what waits to be posted goes now.
    boardPlayer();
    if (options.replayFile.empty()) postKeptRuns(session);
    if (options.maze || options.daily) {
        const std::string failed =
            makeMaze(session, options.daily ? mazeOfTheDay(todayInUtc()) : MazeOrder{options.mazeSeed, 1, ""});
        if (!failed.empty()) fatalError(failed);
    }
    if (!options.replayFile.empty()) {
        const std::string refused = loadRunLevel(replay, session);
        if (!refused.empty()) refuseCommandLine("Cannot play the run " + options.replayFile + ": " + refused);
        session.settings.difficulty = replay.difficulty;
        startPlayback(replay);
    }
}

// The game in its window: the World, the replay if one is played, and what each frame needs.
struct WindowGame {
    GLFWwindow* window;
    World& world;
    Session& session;
    ReplayPlayer& replayer;
    RunRecording& replay; // the run the replayer plays: a board's, once one is watched
    bool replaying;
    FrameClock clock;
    // The render scale the game chooses while the settings leave it to the game, against the
    // display's refresh (asked of the window system when the window goes full screen or back, not
    // every frame).
    AutoRenderScale autoScale;
    double frameBudget;
    TriggerAfterPause trigger;
    // The maze being made while the window keeps drawing, and whether the front door asked for it
    // (else a win's Enter did).
    MazeMaking making;
    bool makingFromDoor = false;
    // With BRELT_START_REPORT in the environment, the first frame shown says when it came (for
    // the start benchmark), once.
    bool reportStart = std::getenv("BRELT_START_REPORT") != nullptr;

    WindowGame(GLFWwindow* shownIn, World& played, Session& playedIn, ReplayPlayer& replayPlayer, RunRecording& run, bool replayed)
        : window(shownIn), world(played), session(playedIn), replayer(replayPlayer), replay(run), replaying(replayed),
          frameBudget(displayFrameSeconds(shownIn)) {}

    // A menu takes what it uses: the click that chose, Escape that went back, Enter; only the
    // pause menu lets a pause key or a click beside it play on. False to quit.
    bool useMenu(FrameActions& actions, const MenuPresses& presses) {
        const DoorAnswer answer = useFrontDoor(session, presses);
        if (answer.escapeTaken) actions.quit = false;
        if (answer.clickTaken) actions.click = false;
        actions.playAgain = false;
        if (frontDoorScreen() != Screen::Pause) actions.pause = actions.focusLost = false;
        const bool keepRunning = followDoor(window, world, session, answer, actions);
        if (answer.order == DoorOrder::WindowChanged) frameBudget = displayFrameSeconds(window);
        if (answer.order == DoorOrder::PlayMaze)
            startMaking(answer.day.empty() ? MazeOrder{answer.seed, answer.number, ""} : mazeOfTheDay(answer.day), true);
        if (answer.order == DoorOrder::Watch || answer.order == DoorOrder::Race) playBoardRun(answer.run, answer.order == DoorOrder::Watch);
        if (answer.order == DoorOrder::Play || answer.order == DoorOrder::Restart || answer.order == DoorOrder::PlayMaze ||
            answer.order == DoorOrder::BackToTitle || answer.order == DoorOrder::Race) {
            clock = FrameClock{};
            trigger.waitingForRelease = true; // the click that chose is no shot
        }
        return keepRunning;
    }

    // A board's run, fetched: watched as a replay at its own pace (Escape comes back to the title),
    // or raced, its way the ghost, on its level at its difficulty. A run that cannot be played is
    // told on the entry's screen.
    void playBoardRun(const std::string& bytes, bool watch) {
        RunRecording run;
        std::string refused = readRunBytes(bytes, run);
        if (refused.empty()) refused = loadRunLevel(run, session);
        if (!refused.empty()) return tellOnFrontDoor("The run cannot be played: " + refused, session.settings);
        const std::string file = run.place.kind == RunPlace::Kind::LevelOne ? levelPath(1) : session.levelFile;
        session.playedAt = run.difficulty;
        closeFrontDoor();
        pauseSound(false);
        showPointer(window, false);
        if (watch) {
            replay = std::move(run);
            startPlayback(replay, true);
            playLevel(world, session, file);
            replayer.fromFirstFrame();
            replaying = true;
        } else {
            raceGhost(levelKey(session, run.difficulty), wayOfRun(run, file));
            playLevel(world, session, file);
        }
        clock = FrameClock{};
    }

    // Escape while a board's run is watched: back to the title, the player's game as it was.
    void stopWatching() {
        stopPlayback();
        replaying = false;
        showTitle(window, world, session);
        clock = FrameClock{};
    }

    // R (or its key): the level again from its start at once, as the pause menu's Restart.
    void restart(FrameActions& actions) {
        DoorAnswer restart;
        restart.order = DoorOrder::Restart;
        followDoor(window, world, session, restart, actions);
        clock = FrameClock{};
        actions = FrameActions{};
    }

    // The frame drawn and shown. No clear: every frame's last pass (the scene, a full-screen pass
    // or a picture) covers the whole target, and the scene clears its own.
    void show() {
        // The picture at the window's size as it is now (the player may have made it larger).
        int width = screenWidth, height = screenHeight;
        glfwGetFramebufferSize(window, &width, &height);
        if (width <= 0 || height <= 0) { // iconified: nothing to draw into, and nothing to hurry for
            glfwWaitEventsTimeout(iconifiedWaitSeconds);
            return;
        }
        const RenderScale& chosen = session.settings.renderScale;
        const float share = chosen.automatic ? autoScale.share() : chosen.share;
        fitPicture(width, height, share);
        ui::setBarScreenSize(width, height);
        showRenderScaleOnBar(share, chosen.automatic);
        startFrameTiming();
        drawFrame(world, session.settings);
        endFrameTiming();
        autoScale.noteFrame(frameGpuSeconds(), glfwGetTime(), frameBudget);
        glfwSwapBuffers(window);
        if (reportStart) {
            glFinish();
            std::printf("first picture %.2f s after the process started\n", secondsSinceProcessStart());
            std::fflush(stdout);
            reportStart = false;
        }
        // Nothing moves while the first frames are being made (their shaders compile for seconds
        // on a slow machine): the game starts when the player can see it.
        if (!clock.running) clock.start(glfwGetTime());
        reportGlError();
    }

    // Enter on the win or lose picture: the next maze, or the level afresh; a replay from its start.
    void afterEnd(const FrameActions& actions) {
        if (replaying && replayer.again) {
            replayer.start();
            clock = FrameClock{};
        } else if (!replaying && actions.playAgain && world.game.over() && !making.busy()) {
            if (continuesIntoRun(world, session)) {
                startMaking(nextMazeOfRun(session), false);
                return;
            }
            playAgain(world, session);
            clock = FrameClock{};
        }
    }

    // A maze made off this thread: the window says how far it has got meanwhile.
    void startMaking(const MazeOrder& order, bool fromDoor) {
        making.start(order);
        makingFromDoor = fromDoor;
        ui::showNotice(making.progressLines(), makingNoticeTop, making.progressShare());
    }

    // While a maze is made: Escape gives it up (the picture as it was), nothing else acts. Once
    // made it is played; one that could not be made is told on the front door, or after a win the
    // same level is played again rather than none.
    void followMaking(FrameActions& actions) {
        if (!making.busy()) return;
        if (actions.quit) {
            making.giveUp();
            ui::showNotice({}, 0.0f);
            actions = FrameActions{};
            return;
        }
        actions = FrameActions{};
        if (!making.made()) {
            ui::showNotice(making.progressLines(), makingNoticeTop, making.progressShare());
            return;
        }
        ui::showNotice({}, 0.0f);
        const std::string failed = making.handOver(session);
        if (!failed.empty()) std::cerr << failed << std::endl;
        if (makingFromDoor && !failed.empty()) return tellOnFrontDoor("That maze could not be made: " + failed, session.settings);
        if (makingFromDoor) {
            closeFrontDoor();
            pauseSound(false);
            showPointer(window, false);
        }
        if (failed.empty()) playLevel(world, session, session.levelFile);
        else playAgain(world, session);
        clock = FrameClock{};
        trigger.waitingForRelease = true; // the click that chose is no shot
    }

    // One frame of the window: the player's devices, the menus, the step (or the replay's), the
    // picture; false to quit.
    bool frame() {
        MenuPresses presses;
        FrameActions actions = readControls(window, world, session.settings, &presses);
        bool keepRunning = true;
        followMaking(actions);
        if (frontDoorOpen() && !replaying && !making.busy()) keepRunning = useMenu(actions, presses);
        if (actions.restart && !frontDoorOpen() && !replaying) restart(actions);
        if (!replaying) showStep(world, session, playWindowFrame(world, session, clock, glfwGetTime(), actions, trigger));
        else replayer.windowFrame(clock.advance(glfwGetTime()), presses, actions.playAgain);
        show();
        if (replaying && watchingFromBoard() && actions.quit && !quitRequested) {
            stopWatching();
            return true;
        }
        if (!keepRunning || actions.quit || quitRequested) return false;
        afterEnd(actions);
        return true;
    }
};

} // namespace

int runGame(const LaunchOptions& options) {
    installCrashReport();
    installQuitSignals();
    if (!options.verifyFile.empty()) return verifyRun(options.verifyFile);
    if (!options.shareFile.empty()) return shareRunFile(options.shareFile);
    // What the program keeps beside the game while it runs: the settings, the level chosen, the run.
    Session session;
    RunRecording replay;
    prepareGame(options, session, replay);
    GLFWwindow* window = openWindow(!session.settings.fullscreen);
    // The game's own World: the title, then each game played in it afresh.
    World world;
    // A run played back steps by its recorded frames at its own pace; the player's devices only
    // pause it, change its speed, play it again from its end, or quit.
    ReplayPlayer replayer(world, session, replay);
    WindowGame game(window, world, session, replayer, replay, !options.replayFile.empty());
    GLDebugDrawer* debugDrawer = new GLDebugDrawer();
    startUp(world, session, debugDrawer);
    setSoundVolumes(session.settings);
    if (!playingBack()) startRecording(world, session);
    startGhost(levelKey(session, world.game.difficulty));
    // Without a level or run chosen on the command line the game opens on its title.
    if (!options.play && options.levelFile.empty() && !options.maze && !options.daily && options.replayFile.empty())
        showTitle(window, world, session, world.level.file == levelPath(1));

    while (!glfwWindowShouldClose(window) && game.frame()) {}

    game.making.giveUp();
    stopSharing();
    closeFrontDoor();
    tearDown(world);
    delete debugDrawer;
    glfwTerminate();
    return 0;
}

} // namespace brelt
