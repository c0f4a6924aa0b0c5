// The records file's form: a heading, a line per best time ("best SECONDS DATE KEY") and the
// longest run ("run N"), read with every line checked.
#include "keep/Keep.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace brelt {

namespace {

constexpr const char* recordsHeading = "# B.R;E.L.T. records: best times in seconds with the day they were set, the longest run of levels won";
// Seconds a best time may be, more than zero and under this (about four months).
constexpr double longestBestTime = 1e7;

// A date as the records write it: YYYY-MM-DD.
constexpr std::size_t dateLength = 10;
bool isDate(const std::string& text) {
    if (text.size() != dateLength) return false;
    for (std::size_t i = 0; i < dateLength; ++i)
        if ((i == 4 || i == 7) ? text[i] != '-' : !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

} // namespace

bool readRecordsText(const std::string& text, RecordsFile& into, std::string& why) {
    std::istringstream lines(text);
    std::string line;
    bool anyRecord = false;
    for (int number = 1; std::getline(lines, line); ++number) {
        while (!line.empty() && line.back() == '\r') line.pop_back(); // written on Windows
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "best") {
            // "best SECONDS DATE KEY"; a file written before dates were kept has none.
            double seconds = 0;
            std::string key;
            // Kept to the millisecond, as the file writes it: a time read is the time written back.
            if (words >> seconds) seconds = std::round(seconds * 1000.0) / 1000.0;
            if (words && seconds > 0 && seconds < longestBestTime && std::getline(words >> std::ws, key) && !key.empty()) {
                std::string date;
                if (isDate(key.substr(0, std::min(key.size(), dateLength))) && key.size() > dateLength + 1 && key[dateLength] == ' ') {
                    date = key.substr(0, dateLength);
                    key.erase(0, dateLength + 1);
                }
                into.best[key] = BestTime{key, seconds, date};
                anyRecord = true;
                continue;
            }
        } else if (kind == "run") {
            int run = 0;
            std::string rest;
            if ((words >> run) && run >= 0 && !(words >> rest)) {
                into.longestRun = run;
                anyRecord = true;
                continue;
            }
        }
        if (into.refusedLines++ == 0) why = "line " + std::to_string(number) + " is not a record";
    }
    return anyRecord || into.refusedLines == 0;
}

std::string recordsText(const RecordsFile& records) {
    std::ostringstream text;
    text << recordsHeading << "\n";
    for (const auto& [key, best] : records.best) {
        char number[32];
        std::snprintf(number, sizeof number, "%.3f", best.seconds);
        text << "best " << number << " " << (best.date.empty() ? "" : best.date + " ") << key << "\n";
    }
    text << "run " << records.longestRun << "\n";
    return text.str();
}

} // namespace brelt
