// The player's settings in this game: as the file gave them, with the command line's for this game
// alone, which the file does not take unless the player changes them on the settings screen.
#include "app/App.h"

#include <algorithm>

namespace brelt {

SettingsRecord settings;

namespace {
// The settings as the file gave them, and those the command line set for this game alone (by
// their index among the keys) and the player has not changed on the screen since.
struct ThisGameRecord {
    SettingsRecord fromFile;
    std::vector<int> given;
};
ThisGameRecord thisGame;
} // namespace

void setForThisGame(const LaunchOptions& options) {
    thisGame = ThisGameRecord{settings, {}};
    std::string range;
    const auto give = [](const std::string& name) {
        const int index = settingIndex(name);
        if (index >= 0) thisGame.given.push_back(index);
    };
    for (const auto& [key, text] : options.settings)
        if (settingFromText(key, text, settings, range)) give(key);
    // --windowed is full screen off for this game, as the settings screen then shows it.
    if (options.windowed) {
        settings.fullscreen = false;
        give("fullscreen");
    }
}

void settingChangedOnScreen(int index) {
    thisGame.given.erase(std::remove(thisGame.given.begin(), thisGame.given.end(), index), thisGame.given.end());
}

SettingsRecord settingsToKeep() {
    SettingsRecord kept = settings;
    for (int index : thisGame.given) copySetting(index, thisGame.fromFile, kept);
    return kept;
}

} // namespace brelt
