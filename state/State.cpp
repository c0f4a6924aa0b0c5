// What the game's state files share: a file read whole, the bar's number texts, the difficulties, the projection and
// the fatal-error path.
#include "state/State.h"

#include <cmath>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <time.h>
#include <unistd.h>

namespace brelt {

std::string contentFileRefusal(const std::string& path, std::uintmax_t largest) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status)) return "no such file";
    if (!std::filesystem::is_regular_file(status)) return "not a regular file";
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return error.message();
    if (size > largest)
        return "larger than " + std::to_string(largest >> 20) + " MB (" + std::to_string(size >> 20) + " MB)";
    return "";
}

bool readWholeFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) return false;
    std::ostringstream whole;
    whole << file.rdbuf();
    if (file.bad()) return false;
    bytes = whole.str();
    return true;
}

double secondsSinceProcessStart() {
    // The start is field 22 of the process's stat line, in clock ticks since boot; the command's
    // name before it is in parentheses and may hold spaces, so the count starts after the last ')'.
    std::string stat;
    if (!readWholeFile("/proc/self/stat", stat)) return -1.0;
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) return -1.0;
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string field;
    for (int i = 3; i < 22 && fields >> field;) ++i;
    unsigned long long startTicks = 0;
    timespec now{};
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    if (!(fields >> startTicks) || ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1.0;
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9 - double(startTicks) / double(ticksPerSecond);
}

std::string formatInt(int value) {
    return std::to_string(value);
}

std::string formatReal(double value) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    return buffer;
}

DifficultyScale difficultyScale(Difficulty difficulty) {
    switch (difficulty) {
    case Difficulty::Gentle: return gentleScale;
    case Difficulty::Relentless: return relentlessScale;
    case Difficulty::Standard: break;
    }
    return standardScale;
}

const char* difficultyName(Difficulty difficulty) {
    switch (difficulty) {
    case Difficulty::Gentle: return "gentle";
    case Difficulty::Relentless: return "relentless";
    case Difficulty::Standard: break;
    }
    return "standard";
}

const char* headphonesName(Headphones headphones) {
    switch (headphones) {
    case Headphones::On: return "on";
    case Headphones::Off: return "off";
    case Headphones::Auto: break;
    }
    return "auto";
}

bool TriggerAfterPause::fires(bool held, bool playedOn) {
    if (playedOn) waitingForRelease = true;
    if (!held) waitingForRelease = false;
    return held && !waitingForRelease;
}

glm::mat4 buildProjectionMatrix(float fieldOfView, float shape) {
    glm::mat4 m(0.0f);
    const float fovyHalf = float(double(fieldOfView) * M_PI / 360.0);
    const double t = std::tan(double(fovyHalf));
    m[0][0] = float(1.0 / (t * double(shape)));
    m[1][1] = float(1.0 / t);
    m[2][2] = float(-(100.0 + 0.01) / (100.0 - 0.01));
    m[2][3] = -1.0f;
    m[3][2] = float(-(2.0 * 100.0 * 0.01) / (100.0 - 0.01));
    return m;
}

void consolePause() {
    std::cout << std::flush;
    if (!isatty(STDIN_FILENO)) return;
    std::cout << "Press Enter to continue . . ." << std::endl;
    int c;
    while ((c = std::getchar()) != '\n' && c != EOF) {}
}

namespace {
void (*fatalCleanup)() = nullptr;

[[noreturn]] void endAfterFatal() {
    consolePause();
    // What start-up made so far is released first, so that leak checkers stay quiet on a fatal
    // error; a fatal error inside the release itself does not release again.
    if (void (*cleanup)() = fatalCleanup) {
        fatalCleanup = nullptr;
        cleanup();
    }
    std::exit(-1);
}
} // namespace

void setFatalCleanup(void (*cleanup)()) {
    fatalCleanup = cleanup;
}

void fatalError(const std::string& message) {
    std::cout << message << std::endl;
    endAfterFatal();
}

void fatalError(const std::string& message, const std::string& detail) {
    std::cout << message << std::endl;
    std::cout << detail << std::endl;
    endAfterFatal();
}

} // namespace brelt
