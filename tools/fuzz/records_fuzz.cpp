// Fuzz target for the records file's reader: any bytes as records.txt must give records or the
// line that is none, never a crash, a hang or undefined behaviour; records read and written again
// must read back the same, or the next game would set the player's records aside.
#include "keep/Keep.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brelt::RecordsFile read;
    std::string why;
    if (!brelt::readRecordsText(std::string(reinterpret_cast<const char*>(data), size), read, why)) {
        if (why.empty()) __builtin_trap();
        return 0;
    }
    brelt::RecordsFile again;
    if (!brelt::readRecordsText(brelt::recordsText(read), again, why)) __builtin_trap();
    if (again.longestRun != read.longestRun || again.best.size() != read.best.size()) __builtin_trap();
    for (const auto& [key, best] : read.best) {
        const auto found = again.best.find(key);
        if (found == again.best.end() || found->second.seconds != best.seconds || found->second.date != best.date)
            __builtin_trap();
    }
    return 0;
}
