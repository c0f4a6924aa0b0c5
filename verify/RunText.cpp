// What a run says of itself, without its level or a replay: its bytes read and its version
// checked, the board it is ranked on, its end and time in words, the day of a maze of the day.
#include "verify/Verify.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#ifndef BRELT_VERSION
#define BRELT_VERSION "unknown"
#endif

namespace brelt {

const char* gameVersion() {
    return BRELT_VERSION;
}

std::string todayInUtc() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
    return text;
}

std::uint64_t daySeed(const std::string& day) {
    std::uint64_t seed = 0;
    for (char c : day)
        if (c >= '0' && c <= '9') seed = seed * 10 + std::uint64_t(c - '0');
    return seed;
}

std::string dayOfSeed(std::uint64_t seed) {
    const unsigned year = unsigned(seed / 10000), month = unsigned(seed / 100 % 100), day = unsigned(seed % 100);
    if (seed < firstDaySeed || seed > lastDaySeed || month < 1 || month > 12 || day < 1 || day > 31) return "";
    // A day the calendar has (no 31 February): the date goes round to itself.
    std::tm date{};
    date.tm_year = int(year) - 1900;
    date.tm_mon = int(month) - 1;
    date.tm_mday = int(day);
    date.tm_hour = 12;
    const std::time_t noon = timegm(&date);
    std::tm back{};
    if (!gmtime_r(&noon, &back) || back.tm_mday != int(day) || back.tm_mon != int(month) - 1) return "";
    char text[16];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", year, month, day);
    return daySeed(text) == seed ? text : "";
}

std::string readRunBytes(const std::string& bytes, RunRecording& run) {
    const std::string fault = readRun(bytes, run);
    if (fault.rfind("recorded by an older version", 0) == 0) return "it was " + fault;
    if (!fault.empty()) return "it is no run this game can play: " + fault;
    if (run.version != gameVersion())
        return "it was recorded by version " + run.version + " of the game; this is version " + gameVersion();
    return "";
}

std::string secondsText(double seconds) {
    // One rounding for every time shown: to the millisecond, as the records keep it, then to the
    // hundredth, half up; a time shown at the end of a game reads the same when the records show it.
    const long long milliseconds = std::llround(seconds * 1000.0);
    const long long hundredths = (milliseconds + (milliseconds < 0 ? -5 : 5)) / 10;
    char text[32];
    std::snprintf(text, sizeof text, "%s%lld.%02lld s", hundredths < 0 ? "-" : "", std::llabs(hundredths) / 100,
                  std::llabs(hundredths) % 100);
    return text;
}

std::string boardKey(const RunPlace& place, Difficulty difficulty) {
    std::string key;
    if (place.kind == RunPlace::Kind::LevelOne) key = "level-1";
    if (place.kind == RunPlace::Kind::Maze) {
        const std::string day = place.step == 0 ? dayOfSeed(place.seed) : "";
        key = !day.empty() ? "maze-of-the-day-" + day
                           : "maze-" + std::to_string(place.seed) + "-step-" + std::to_string(place.step);
    }
    if (key.empty() || difficulty == Difficulty::Standard) return key;
    return key + "-" + difficultyName(difficulty);
}

std::string boardKey(const RunRecording& run) {
    return boardKey(run.place, run.difficulty);
}

std::string practiceText(unsigned practice) {
    std::string text;
    if (practice & practiceCannotLose) text = "the player could not lose";
    if (practice & practiceDarknessStopped) text += std::string(text.empty() ? "" : " and ") + "the darkness was stopped";
    return text;
}

std::string endText(GamePhase end, LossCause cause, double seconds) {
    const std::string time = secondsText(seconds);
    if (end == GamePhase::Won) return "won in " + time;
    const char* why = cause == LossCause::Darkness ? "the darkness caught the player"
                      : cause == LossCause::Enemies ? "the creatures got the player"
                      : cause == LossCause::Fall    ? "the player fell"
                                                    : "lost";
    return std::string("lost after ") + time + " (" + why + ")";
}

std::string runLevelName(const RunRecording& run) {
    std::string name = run.place.kind == RunPlace::Kind::Maze ? "maze " + std::to_string(run.place.seed) + ", step " +
                                                                    std::to_string(run.place.step)
                       : run.place.kind == RunPlace::Kind::File ? run.place.file
                                                                : "level 1";
    return name + " (" + difficultyName(run.difficulty) + ")";
}

} // namespace brelt
