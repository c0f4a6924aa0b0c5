// The front door: the title over level 1's first frame held still, the pause menu, and the screens
// they lead to (settings with the keys, the controls, the best times, a maze by its seed), moved
// through with the keys, the mouse or a pad. What a choice asks of the window is the frame loop's.
#include "app/App.h"
#include "app/Controls.h"
#include "app/FrontDoor.h"
#include "app/Runs.h"
#include "audio/Audio.h"
#include "maze/Maze.h"
#include "ui/Ui.h"

#include <cstdio>

namespace brelt {

namespace {

// A seed has at most twenty digits (the largest is 18446744073709551615).
constexpr std::size_t longestSeed = 20;
// Entries of the maze of the day's board the title shows, and of a board its screen shows.
constexpr std::size_t dayBoardShown = 5, boardEntriesShown = 10, dayBoardEntriesALine = 2;
// The seed screen's line that plays the maze typed.
constexpr int seedPlayItem = 1;

enum class TitleItem { Play, Continue, Daily, Seed, BestTimes, Settings, Controls, Quit };
const char* const titleWords[] = {"Play",       "Continue the run", "Maze of the day", "A maze by seed",
                                  "Best times", "Settings",         "Controls",        "Quit"};
enum class PauseItem { Resume, Restart, Settings, Controls, Title, Quit };
const char* const pauseWords[] = {"Resume", "Restart the level", "Settings", "Controls", "Back to the title", "Quit"};

// The keys that are the game's own, for the controls screen.
const char* const fixedControls[][2] = {
    {"Look", "mouse, right stick"},     {"Quit", "Escape"},
    {"Go on after an end picture", "Enter, A"},
    {"Tuning bar", "F2 to F11"},        {"Pause (pad)", "Start"},
};

struct FrontDoorRecord {
    std::vector<Screen> screens; // the way in: the title or the pause menu first; empty: closed
    std::vector<int> chosen;     // the line chosen on each screen below the one on top
    ui::Menu menu;
    int binding = -1;       // the action waiting for its new key
    std::string seedDigits; // typed on the seed screen
    std::string name;       // typed on the name screen
    // The best times' boards (by their lines, empty: none), the board shown, the entry chosen on
    // it, and what its run is fetched for.
    std::vector<std::string> bestBoards;
    std::string board;
    BoardEntry entry;
    DoorOrder afterFetch = DoorOrder::None;
    std::string message;    // the last thing refused or failed
    bool continueRun = false;
    std::uint64_t continueSeed = 0;
    int continueNumber = 0;
};
FrontDoorRecord door;

// The maze a run goes on with: the one after the last game's when that was a win, else the same.
void findRunToContinue() {
    door.continueRun = false;
    const std::string folder = runsFolder();
    RunRecording last;
    if (folder.empty() || !readRunFile(folder + "/last.brun", last).empty()) return;
    const bool won = last.end == GamePhase::Won;
    if (last.place.kind == RunPlace::Kind::Maze) {
        door.continueRun = true;
        door.continueSeed = won ? maze::nextMazeSeed(last.place.seed) : last.place.seed;
        door.continueNumber = last.place.step + 1 + int(won);
    } else if (last.place.kind == RunPlace::Kind::LevelOne && won) {
        door.continueRun = true; // level 1 won leads into a run of mazes
        door.continueSeed = freshMazeSeed();
        door.continueNumber = 1;
    }
}

// The maze of the day's board under the title: its first five and the player's own place.
std::vector<std::string> dayBoardLines(const BoardRead& day) {
    switch (day.state) {
    case BoardRead::State::Unread:
    case BoardRead::State::Reading: return {"The maze of the day's board: asking ..."};
    case BoardRead::State::Unreachable: return {"The maze of the day's board cannot be reached now"};
    case BoardRead::State::Read: break;
    }
    if (day.entries.empty()) return {"The maze of the day's board: no time yet, be the first"};
    // Two entries a line: a name may be 24 characters long.
    std::vector<std::string> lines{"The maze of the day's board:"};
    for (std::size_t i = 0; i < day.entries.size() && i < dayBoardShown; ++i) {
        const std::string entry = std::to_string(day.entries[i].rank) + ". " + day.entries[i].name + "  " +
                                  secondsText(day.entries[i].time);
        if (i % dayBoardEntriesALine == 0) lines.push_back(entry);
        else lines.back() += "      " + entry;
    }
    lines.push_back(day.mine.rank > 0 ? "You: rank " + std::to_string(day.mine.rank) + ", " + secondsText(day.mine.time)
                                      : "You: no time on it yet");
    return lines;
}

// The board of each best time, from its best run's own record (empty: a level file's, or no run).
void findBestBoards() {
    door.bestBoards.clear();
    for (const BestTime& best : bestTimes()) {
        RunRecording run;
        const std::string file = bestRunFile(best.key);
        door.bestBoards.push_back(!file.empty() && readRunFile(file, run).empty() ? boardKey(run) : "");
    }
}

void addItems(const char* const* words, int count) {
    for (int i = 0; i < count; ++i) door.menu.items.push_back({words[i], "", true});
}

// The menu of the screen on top, the chosen line kept where it was.
void buildMenu(const SettingsRecord& settings) {
    ui::Menu& menu = door.menu;
    const int selected = menu.selected;
    menu = ui::Menu{};
    const std::string pauseKey = keyName(settings.keys[PlayKey::Pause]);
    switch (door.screens.back()) {
    case Screen::Title:
        menu.title = "B.R;E.L.T.";
        addItems(titleWords, int(std::size(titleWords)));
        menu.items[size_t(TitleItem::Continue)].choosable = door.continueRun;
        if (door.continueRun)
            menu.items[size_t(TitleItem::Continue)].value = "maze " + std::to_string(door.continueNumber);
        menu.items[size_t(TitleItem::Daily)].value = todayInUtc();
        if (!settings.board.empty()) menu.footer = dayBoardLines(boardRead(dayBoardKey(settings)));
        menu.footer.push_back("Escape the maze before the darkness catches you.");
        menu.footer.push_back("Up, Down and Enter, the mouse, or a pad; Escape: quit");
        break;
    case Screen::Pause:
        menu.title = "PAUSED";
        addItems(pauseWords, int(std::size(pauseWords)));
        menu.footer = {(pauseKey.empty() ? std::string("Start") : pauseKey) + " or a click beside the menu: play on;  Escape: quit"};
        break;
    case Screen::Settings:
        menu.title = "Settings";
        for (int i = 0; i < settingCount(); ++i) menu.items.push_back({settingWords(i), settingValueText(i, settings), true});
        for (int action = 0; action < playKeyCount; ++action) {
            const bool waiting = door.binding == action;
            const std::string key = keyName(settings.keys.key[action]);
            menu.items.push_back({std::string("Key: ") + playKeyWords(PlayKey(action)),
                                  waiting ? "press a key" : key.empty() ? "none" : key, true});
        }
        menu.items.push_back({"Back", "", true});
        menu.footer = {door.message.empty()
                           ? "Left, Right: change;  Enter on a key: press the new one, on Brightness: its marks;  Escape: back"
                           : door.message};
        break;
    case Screen::Controls:
        menu.title = "Controls";
        for (int action = 0; action < playKeyCount; ++action)
            menu.items.push_back({playKeyWords(PlayKey(action)), keyName(settings.keys.key[action]), false});
        for (const auto& control : fixedControls) menu.items.push_back({control[0], control[1], false});
        menu.items.push_back({"Back", "", true});
        menu.footer = {"Keys are changed in Settings"};
        break;
    case Screen::BestTimes: {
        menu.title = "Best times";
        const bool boards = !settings.board.empty();
        if (boards) menu.items.push_back({"The maze of the day's board", "", true});
        std::size_t line = 0;
        for (const BestTime& best : bestTimes()) {
            const bool onBoard = line < door.bestBoards.size() && !door.bestBoards[line].empty();
            menu.items.push_back({best.key, secondsText(best.seconds) + (best.date.empty() ? "" : "   " + best.date), boards && onBoard});
            ++line;
        }
        if (menu.items.empty()) menu.items.push_back({"No time kept yet: win a level", "", false});
        menu.items.push_back({"Longest run", std::to_string(longestRun()) + (longestRun() == 1 ? " level" : " levels"), false});
        menu.items.push_back({"Back", "", true});
        if (boards) menu.footer = {"Enter on a time: its board of times, where you can watch or race the runs"};
        break;
    }
    case Screen::Board: {
        // The board's first ten, the player's own place under them.
        menu.title = "The board of times";
        const BoardRead read = boardRead(door.board);
        for (std::size_t i = 0; i < read.entries.size() && i < boardEntriesShown; ++i)
            menu.items.push_back({std::to_string(read.entries[i].rank) + ".  " + read.entries[i].name,
                                  secondsText(read.entries[i].time), true});
        const std::string state = read.state == BoardRead::State::Read
                                      ? (read.entries.empty() ? "No time on it yet" : "")
                                      : read.state == BoardRead::State::Unreachable ? "The board cannot be reached now"
                                                                                    : "Asking the board ...";
        if (!state.empty()) menu.items.push_back({state, "", false});
        if (read.state == BoardRead::State::Read)
            menu.items.push_back({"You", read.mine.rank > 0 ? "rank " + std::to_string(read.mine.rank) + ", " + secondsText(read.mine.time)
                                                            : "no time on it yet",
                                  false});
        menu.items.push_back({"Back", "", true});
        menu.footer = {"Of " + door.board, "Enter on a time: watch its run, or race it as the ghost"};
        break;
    }
    case Screen::Entry:
        menu.title = door.entry.name + ", " + secondsText(door.entry.time);
        menu.items.push_back({"Watch the run", "", door.afterFetch == DoorOrder::None});
        menu.items.push_back({"Race it as the ghost", "", door.afterFetch == DoorOrder::None});
        menu.items.push_back({"Back", "", true});
        menu.footer = {door.message.empty() ? (door.afterFetch != DoorOrder::None ? "Fetching the run ..."
                                                                                  : "Rank " + std::to_string(door.entry.rank) + " on " + door.board)
                                            : door.message};
        break;
    case Screen::Brightness: {
        // The brightness setting's own line, and a mark in the dark to set it by.
        menu.title = "Brightness";
        const int row = settingIndex("brightness");
        menu.items.push_back({settingWords(row), settingValueText(row, settings), true});
        menu.items.push_back({"Done", "", true});
        menu.markBrightness = settings.brightness;
        menu.footer = {"Set it so that the faint mark in the box is barely seen, the other clearly",
                       door.screens.size() > 1 && door.screens[door.screens.size() - 2] == Screen::Settings
                           ? "Left, Right: change;  Enter on Done or Escape: back to the settings"
                           : "Left, Right: change;  Enter on Done or Escape: on to the title (Settings change it later)"};
        break;
    }
    case Screen::Name:
        menu.title = "Your name on the board";
        menu.items.push_back({"Name", door.name + "_", false});
        menu.items.push_back({"Done", "", !door.name.empty()});
        menu.items.push_back({"Not now", "", true});
        menu.footer = {"The board of times at " + settings.board + " ranks your won games under it",
                       door.message.empty() ? "Type it (up to 24 characters); Backspace takes one back; Escape: not now"
                                            : door.message};
        break;
    case Screen::Seed:
        menu.title = "A maze by seed";
        menu.items.push_back({"Seed", door.seedDigits + "_", false});
        menu.items.push_back({"Play this maze", "", !door.seedDigits.empty()});
        menu.items.push_back({"Back", "", true});
        menu.footer = {door.message.empty() ? "Type the seed's digits; Backspace takes one back" : door.message};
        break;
    }
    menu.alone = door.screens.front() == Screen::Title;
    menu.selected = selected;
    if (menu.selected < 0 || menu.selected >= int(menu.items.size()) || !menu.items[size_t(menu.selected)].choosable)
        menu.selected = ui::firstChoice(menu);
    ui::showMenu(&door.menu);
}

void open(Screen screen, const SettingsRecord& settings) {
    if (!door.screens.empty()) door.chosen.push_back(door.menu.selected);
    door.screens.push_back(screen);
    door.message.clear();
    door.binding = -1;
    door.menu.selected = -1;
    buildMenu(settings);
}

// Leaves the screen on top; the settings are written when their screen (or the brightness's) is left.
DoorOrder back(const Session& session) {
    if (door.screens.back() == Screen::Settings || door.screens.back() == Screen::Brightness) {
        const std::string why = writeSettings(settingsPath(), settingsToKeep(session));
        if (!why.empty()) std::fprintf(stderr, "Cannot write the settings file %s: %s\n", settingsPath().c_str(), why.c_str());
    }
    door.screens.pop_back();
    door.message.clear();
    door.binding = -1;
    door.menu.selected = door.chosen.empty() ? -1 : door.chosen.back();
    if (!door.chosen.empty()) door.chosen.pop_back();
    buildMenu(session.settings);
    return DoorOrder::None;
}

// A setting changed on the screen acts at once: the volume here, the window by the frame loop,
// the rest as the game reads them each frame (the difficulty from the next game).
DoorOrder changeSetting(Session& session, int index, int direction) {
    SettingsRecord& settings = session.settings;
    const bool fullscreen = settings.fullscreen;
    stepSetting(index, direction, settings);
    settingChangedOnScreen(session, index);
    setSoundVolumes(settings);
    return settings.fullscreen != fullscreen ? DoorOrder::WindowChanged : DoorOrder::None;
}

DoorOrder take(Session& session, ui::MenuAnswer answer, DoorAnswer& result) {
    const SettingsRecord& settings = session.settings;
    const int item = door.menu.selected;
    const Screen screen = door.screens.back();
    if (answer == ui::MenuAnswer::Back) return screen == Screen::Title || screen == Screen::Pause ? DoorOrder::None : back(session);
    if (answer == ui::MenuAnswer::None || item < 0) return DoorOrder::None;
    // Enter on the brightness's line opens its own screen, with the marks to set it by.
    if (screen == Screen::Settings && item == settingIndex("brightness") && answer == ui::MenuAnswer::Taken) {
        open(Screen::Brightness, settings);
        return DoorOrder::None;
    }
    if (screen == Screen::Settings && item < settingCount())
        return changeSetting(session, item, answer == ui::MenuAnswer::Lower ? -1 : 1);
    if (screen == Screen::Brightness && item == 0 && answer != ui::MenuAnswer::Taken)
        return changeSetting(session, settingIndex("brightness"), answer == ui::MenuAnswer::Lower ? -1 : 1);
    if (answer != ui::MenuAnswer::Taken) return DoorOrder::None;
    if (screen == Screen::Name && door.menu.items[size_t(item)].label == "Done") {
        // The name kept in the settings file; what waited for it is posted now.
        session.settings.name = session.fromFile.name = door.name;
        const std::string why = writeSettings(settingsPath(), settingsToKeep(session));
        if (!why.empty()) std::fprintf(stderr, "Cannot write the settings file %s: %s\n", settingsPath().c_str(), why.c_str());
        postKeptRuns(session);
        return back(session);
    }
    const std::string& label = door.menu.items[size_t(item)].label;
    if (label == "Back" || label == "Done" || label == "Not now") return back(session);
    switch (screen) {
    case Screen::Title:
        switch (TitleItem(item)) {
        case TitleItem::Play: return DoorOrder::Play;
        case TitleItem::Continue:
            result.seed = door.continueSeed;
            result.number = door.continueNumber;
            return DoorOrder::PlayMaze;
        case TitleItem::Daily:
            result.day = todayInUtc();
            return DoorOrder::PlayMaze;
        case TitleItem::Seed: open(Screen::Seed, settings); return DoorOrder::None;
        case TitleItem::BestTimes:
            findBestBoards();
            open(Screen::BestTimes, settings);
            return DoorOrder::None;
        case TitleItem::Settings: open(Screen::Settings, settings); return DoorOrder::None;
        case TitleItem::Controls: open(Screen::Controls, settings); return DoorOrder::None;
        case TitleItem::Quit: return DoorOrder::Quit;
        }
        break;
    case Screen::Pause:
        switch (PauseItem(item)) {
        case PauseItem::Resume: return DoorOrder::Resume;
        case PauseItem::Restart: return DoorOrder::Restart;
        case PauseItem::Settings: open(Screen::Settings, settings); return DoorOrder::None;
        case PauseItem::Controls: open(Screen::Controls, settings); return DoorOrder::None;
        case PauseItem::Title: return DoorOrder::BackToTitle;
        case PauseItem::Quit: return DoorOrder::Quit;
        }
        break;
    case Screen::Settings: // a key: the next key pressed is its new one
        door.binding = item - settingCount();
        door.message = std::string("Press the new key for ") + playKeyWords(PlayKey(door.binding)) + " (Escape: keep " +
                       keyName(settings.keys.key[door.binding]) + ")";
        buildMenu(settings);
        return DoorOrder::None;
    case Screen::BestTimes: {
        // The day's board first (when a board is set), then a line a best time.
        const int first = settings.board.empty() ? 0 : 1;
        door.board = item < first ? dayBoardKey(settings)
                     : std::size_t(item - first) < door.bestBoards.size() ? door.bestBoards[std::size_t(item - first)]
                                                                          : "";
        if (door.board.empty()) return DoorOrder::None;
        readBoardOf(session, door.board);
        open(Screen::Board, settings);
        return DoorOrder::None;
    }
    case Screen::Board: {
        const BoardRead read = boardRead(door.board);
        if (std::size_t(item) >= read.entries.size()) return DoorOrder::None;
        door.entry = read.entries[std::size_t(item)];
        open(Screen::Entry, settings);
        return DoorOrder::None;
    }
    case Screen::Entry:
        door.afterFetch = item == 0 ? DoorOrder::Watch : DoorOrder::Race;
        door.message.clear();
        fetchBoardRun(session, door.entry.run);
        buildMenu(settings);
        return DoorOrder::None;
    case Screen::Seed:
        if (!maze::readSeed(door.seedDigits, result.seed)) {
            door.message = "A seed is a whole number up to 18446744073709551615";
            buildMenu(settings);
            return DoorOrder::None;
        }
        result.number = 1;
        return DoorOrder::PlayMaze;
    default: break;
    }
    return DoorOrder::None;
}

} // namespace

void openTitle(const SettingsRecord& settings, bool firstStart, bool askName) {
    door = FrontDoorRecord{};
    findRunToContinue();
    open(Screen::Title, settings);
    if (askName) open(Screen::Name, settings);
    if (firstStart) open(Screen::Brightness, settings);
}

void openPauseMenu(const SettingsRecord& settings) {
    door = FrontDoorRecord{};
    open(Screen::Pause, settings);
}

void closeFrontDoor() {
    door = FrontDoorRecord{};
    ui::showMenu(nullptr);
}

bool frontDoorOpen() {
    return !door.screens.empty();
}

Screen frontDoorScreen() {
    return door.screens.empty() ? Screen::Title : door.screens.back();
}

const ui::Menu& frontDoorMenu() {
    return door.menu;
}

void tellOnFrontDoor(const std::string& message, const SettingsRecord& settings) {
    door.message = message;
    if (frontDoorOpen()) buildMenu(settings);
}

DoorAnswer useFrontDoor(Session& session, const MenuPresses& presses) {
    SettingsRecord& settings = session.settings;
    DoorAnswer result;
    if (door.screens.empty()) return result;
    result.escapeTaken = presses.back && door.screens.size() > 1;
    if (door.binding >= 0) {
        // Escape keeps the key it had; any other key or button is tried as the new one.
        if (presses.back) {
            door.binding = -1;
            door.message.clear();
        } else if (presses.key >= 0) {
            door.message = bindKey(settings.keys, PlayKey(door.binding), presses.key);
            door.binding = -1;
        }
        buildMenu(settings);
        return result;
    }
    // The run asked for on an entry's screen, once fetched, is watched or raced.
    if (door.afterFetch != DoorOrder::None) {
        const FetchedRun fetched = fetchedRun();
        if (fetched.state == FetchedRun::State::Fetched) {
            result.order = std::exchange(door.afterFetch, DoorOrder::None);
            result.run = fetched.bytes;
            forgetFetchedRun();
            return result;
        }
        if (fetched.state != FetchedRun::State::Fetching) {
            door.afterFetch = DoorOrder::None;
            door.message = "The run cannot be fetched: " + fetched.failed;
        }
        if (presses.back) door.afterFetch = DoorOrder::None;
    }
    if (door.screens.back() == Screen::Name && (!presses.typed.empty() || presses.erase)) {
        if (presses.erase && !door.name.empty()) door.name.pop_back();
        door.name = (door.name + presses.typed).substr(0, longestBoardName);
        door.message.clear();
        door.menu.selected = 1; // typed: Enter keeps it
        buildMenu(settings);
    }
    if (door.screens.back() == Screen::Seed && (!presses.digits.empty() || presses.erase)) {
        if (presses.erase && !door.seedDigits.empty()) door.seedDigits.pop_back();
        door.seedDigits = (door.seedDigits + presses.digits).substr(0, longestSeed);
        door.message.clear();
        door.menu.selected = seedPlayItem; // typed: Enter plays it
        buildMenu(settings);
    }
    const ui::Menu& menu = door.menu;
    const glm::vec2 laidOut = ui::layoutSize();
    const int pointed = ui::menuItemAt(menu, presses.pointerX, presses.pointerY, laidOut.x, laidOut.y);
    if (presses.pointerMoved && pointed >= 0) door.menu.selected = pointed;
    result.clickTaken = presses.click && (pointed >= 0 || door.screens.back() != Screen::Pause);
    const struct {
        int MenuPresses::*pressed;
        ui::MenuMove move;
    } moves[] = {{&MenuPresses::up, ui::MenuMove::Up},       {&MenuPresses::down, ui::MenuMove::Down},
                 {&MenuPresses::left, ui::MenuMove::Left},   {&MenuPresses::right, ui::MenuMove::Right},
                 {&MenuPresses::choose, ui::MenuMove::Choose}, {&MenuPresses::back, ui::MenuMove::Back}};
    for (const auto& move : moves) {
        for (int press = 0; press < presses.*move.pressed; ++press) {
            result.order = take(session, ui::moveInMenu(door.menu, move.move), result);
            if (result.order != DoorOrder::None) return result;
        }
    }
    if (presses.click && pointed >= 0) {
        door.menu.selected = pointed;
        result.order = take(session, ui::MenuAnswer::Taken, result);
    } else if (frontDoorOpen()) {
        buildMenu(settings); // the values shown as they are now
    }
    return result;
}

} // namespace brelt
