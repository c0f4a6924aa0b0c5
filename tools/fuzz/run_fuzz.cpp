// Fuzz target for the recorded-run reader: any bytes as a run file must give either a run whose
// every frame then reads, or a reason it is refused; never a crash, a hang or undefined behaviour.
#include "keep/Keep.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brelt::RunRecording run;
    const std::string fault = brelt::readRun(std::string(reinterpret_cast<const char*>(data), size), run);
    if (!fault.empty()) return 0;
    // Read as a replay reads it: every frame the count promises, and nothing after them.
    brelt::RunReader frames(run.frames);
    brelt::RunFrame frame;
    for (std::uint64_t i = 0; i < run.frameCount; ++i)
        if (!brelt::readRunFrame(frames, frame)) __builtin_trap();
    if (frames.at != run.frames.size()) __builtin_trap();
    return 0;
}
