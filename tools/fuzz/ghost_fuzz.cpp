// Fuzz target for the ghost file's reader: any bytes as best-KEY.ghost must give a way of places in
// time's order or why it is none, never a crash, a hang or undefined behaviour; and the ghost
// following the way stands within it at every time.
#include "keep/Keep.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<brelt::GhostPlace> way;
    const std::string why = brelt::readGhost(std::string(reinterpret_cast<const char*>(data), size), way);
    if (!why.empty()) {
        if (!way.empty()) __builtin_trap();
        return 0;
    }
    if (way.size() > brelt::ghostMostPlaces) __builtin_trap();
    if (way.empty()) return 0;
    glm::vec3 low = way.front().position, high = low;
    for (const brelt::GhostPlace& place : way) {
        low = glm::min(low, place.position);
        high = glm::max(high, place.position);
    }
    const double first = way.front().seconds, last = way.back().seconds;
    for (int i = -1; i <= 17; ++i) {
        const brelt::GhostPlace at = brelt::ghostPlaceAt(way, first + (last - first) * i / 16.0);
        const glm::vec3 slack(1e-3f * (1.0f + glm::length(high - low)));
        if (!std::isfinite(at.heading) || glm::any(glm::lessThan(at.position, low - slack)) ||
            glm::any(glm::greaterThan(at.position, high + slack)))
            __builtin_trap();
    }
    return 0;
}
