// The ghost file's form: a line of its own, then a place a line (seconds on the rules' clock, x, y,
// z, the view's heading), read with every value checked; and where a way stands at a given time.
#include "keep/Keep.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace brelt {

namespace {

// Turns a ghost's way into text and back, and finds where it stands at a given time. The writer
// puts this heading first and the reader wants it letter for letter, so a change here shuts out
// files written before. The reader takes only times that strictly rise, and the lookup rests on
// that: it searches by halves and divides by the gap between two neighbours.
constexpr const char* ghostHeading = "brelt-ghost 1";

} // namespace

std::string ghostText(const std::vector<GhostPlace>& way) {
    std::string text = std::string(ghostHeading) + "\n";
    char line[128];
    for (const GhostPlace& place : way) {
        std::snprintf(line, sizeof line, "%.4f %.4f %.4f %.4f %.5f\n", double(place.seconds), double(place.position.x),
                      double(place.position.y), double(place.position.z), double(place.heading));
        text += line;
    }
    return text;
}

std::string readGhost(const std::string& text, std::vector<GhostPlace>& way) {
    way.clear();
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != ghostHeading) return "not a ghost of this game";
    for (int number = 2; std::getline(lines, line); ++number) {
        GhostPlace place;
        char rest = 0;
        // The last %c catches anything after the fifth number: "1 2 3 4 5" gives 5, "1 2 3 4 5 x"
        // gives 6, and a short line gives fewer. Blanks at the end of the line pass.
        const int read = std::sscanf(line.c_str(), "%f %f %f %f %f %c", &place.seconds, &place.position.x, &place.position.y,
                                     &place.position.z, &place.heading, &rest);
        // sscanf takes "nan" and "inf" as numbers, so a count of 5 alone does not make a place.
        const bool finite = std::isfinite(place.seconds) && std::isfinite(place.position.x) && std::isfinite(place.position.y) &&
                            std::isfinite(place.position.z) && std::isfinite(place.heading);
        if (read != 5 || !finite || std::fabs(place.position.x) > 1e6f || std::fabs(place.position.y) > 1e6f ||
            std::fabs(place.position.z) > 1e6f || std::fabs(place.heading) > 1e6f) {
            way.clear();
            return "line " + std::to_string(number) + " is not a place";
        }
        // An equal time is refused like an earlier one, so no two neighbours are zero seconds
        // apart.
        if ((!way.empty() && !(place.seconds > way.back().seconds)) || place.seconds < 0.0f || way.size() >= ghostMostPlaces) {
            way.clear();
            return "line " + std::to_string(number) + " is out of time's order";
        }
        way.push_back(place);
    }
    return "";
}

GhostPlace ghostPlaceAt(const std::vector<GhostPlace>& way, double seconds) {
    if (way.empty()) return GhostPlace{};
    if (seconds <= way.front().seconds) return way.front();
    // Past these two returns the time lies strictly inside the way, so there are at least two
    // places to search between.
    if (seconds >= way.back().seconds) return way.back();
    std::size_t low = 0, high = way.size() - 1; // way[low] before, way[high] after
    while (high - low > 1) {
        // With places at 0, 1, 2 and 3 seconds and 1.5 asked for, middle 1 becomes low, then
        // middle 2 becomes high, and the search stops at that pair with a share of 0.5.
        const std::size_t middle = (low + high) / 2;
        (way[middle].seconds <= seconds ? low : high) = middle;
    }
    const GhostPlace& a = way[low];
    const GhostPlace& b = way[high];
    const float share = float((seconds - a.seconds) / double(b.seconds - a.seconds));
    GhostPlace between;
    between.seconds = float(seconds);
    between.position = a.position + (b.position - a.position) * share;
    between.heading = a.heading + (b.heading - a.heading) * share;
    return between;
}

} // namespace brelt
