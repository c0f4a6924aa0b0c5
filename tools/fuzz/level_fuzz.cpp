// Fuzz target for the level file reader: any bytes as a level file's text must give either a
// description or an error message, never a crash, a hang or undefined behaviour.
#include "content/Content.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brelt::LevelDescription level;
    std::string error;
    const bool read = brelt::readLevelText("fuzz.blt", std::string(reinterpret_cast<const char*>(data), size),
                                           level, error);
    if (read != error.empty()) __builtin_trap(); // exactly one of the two
    if (read && level.enemies.size() > size_t(brelt::maxLevelEnemies)) __builtin_trap();
    return 0;
}
