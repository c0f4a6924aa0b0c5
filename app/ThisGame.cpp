// The player's settings in this game: as the file gave them, with the command line's for this game
// alone, which the file does not take unless the player changes them on the settings screen.
#include "app/App.h"

#include <algorithm>

namespace brelt {

void setForThisGame(Session& session, const LaunchOptions& options) {
    session.fromFile = session.settings;
    session.givenForThisGame.clear();
    std::string range;
    const auto give = [&session](const std::string& name) {
        const int index = settingIndex(name);
        if (index >= 0) session.givenForThisGame.push_back(index);
    };
    for (const auto& [key, text] : options.settings)
        if (settingFromText(key, text, session.settings, range)) give(key);
    // --windowed is full screen off for this game, as the settings screen then shows it.
    if (options.windowed) {
        session.settings.fullscreen = false;
        give("fullscreen");
    }
}

void settingChangedOnScreen(Session& session, int index) {
    std::vector<int>& given = session.givenForThisGame;
    given.erase(std::remove(given.begin(), given.end(), index), given.end());
}

SettingsRecord settingsToKeep(const Session& session) {
    SettingsRecord kept = session.settings;
    for (int index : session.givenForThisGame) copySetting(index, session.fromFile, kept);
    return kept;
}

} // namespace brelt
