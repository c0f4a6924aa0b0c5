// The player's own files (settings, records) written whole: into a new file beside the old one,
// flushed to the disk, renamed over it and the folder synced, so that a game killed at any moment
// leaves the old file or the new, never half of one; a damaged file is set aside under a name no
// earlier one has.
#include "keep/Keep.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace brelt {

namespace fs = std::filesystem;

namespace {
// How many damaged files of one name are kept before the oldest name is used again.
constexpr int mostSetAside = 100;
// A new file not renamed into place for this long was left by a game that was killed or ran out of
// room while writing it; a younger one may be another game's, still being written.
constexpr auto staleNewFileAge = std::chrono::seconds(60);
} // namespace

int removeStaleNewFiles(const std::string& folder) {
    std::error_code error;
    int removed = 0;
    const auto now = fs::file_time_type::clock::now();
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() != ".new" || !entry.is_regular_file(error)) continue;
        const auto written = entry.last_write_time(error);
        if (!error && now - written > staleNewFileAge && fs::remove(entry.path(), error)) ++removed;
    }
    return removed;
}

namespace {
// The write fault a test asked for: how many operations are left before it, and its kind.
struct FaultRecord {
    int untilFault = 0; // 0: none
    WriteFault how = WriteFault::DiskFull;
};
FaultRecord fault;

enum class Faulted { No, Fails, Vanishes };
// Counts one file operation against the fault asked for; a full disk fails writes only (a rename
// or a removal needs no room).
Faulted nextOperation(bool writes) {
    if (fault.untilFault <= 0) return Faulted::No;
    if (fault.untilFault > 1) {
        --fault.untilFault;
        return Faulted::No;
    }
    if (fault.how == WriteFault::Killed) return Faulted::Vanishes;
    return writes ? Faulted::Fails : Faulted::No;
}

// A file the player keeps elsewhere behind a link is written where the link leads, the link kept.
std::string throughLink(const std::string& named) {
    std::error_code linked;
    return fs::is_symlink(named, linked) ? fs::weakly_canonical(named, linked).string() : named;
}

void syncFolder(const fs::path& folder) {
    // A rename lasts only once the folder that holds it is on the disk too.
    const int handle = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (handle >= 0) {
        fsync(handle);
        close(handle);
    }
}

fs::path folderOf(const std::string& path) {
    return fs::path(path).parent_path().empty() ? fs::path(".") : fs::path(path).parent_path();
}

// Writes PATH.new whole and synced; empty, or why not (nothing staged then).
std::string writeStaged(const std::string& path, const std::string& text) {
    std::error_code error;
    fs::create_directories(folderOf(path), error);
    if (error) return error.message();
    const Faulted faulted = nextOperation(true);
    if (faulted == Faulted::Vanishes) return "";
    if (faulted == Faulted::Fails) return std::strerror(ENOSPC);
    const std::string fresh = stagedName(path);
    std::FILE* out = std::fopen(fresh.c_str(), "wb");
    if (!out) return std::strerror(errno);
    bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    written = std::fflush(out) == 0 && fsync(fileno(out)) == 0 && written;
    std::string why = written ? "" : std::strerror(errno);
    if (std::fclose(out) != 0 && written) {
        written = false;
        why = std::strerror(errno);
    }
    if (!written) fs::remove(fresh, error);
    return why;
}

// Renames PATH.new over PATH; empty, or why not (left staged then).
std::string renameStaged(const std::string& path) {
    if (nextOperation(false) == Faulted::Vanishes) return "";
    std::error_code error;
    fs::rename(stagedName(path), path, error);
    if (error) return error.message();
    syncFolder(folderOf(path));
    return "";
}

void removeStaged(const std::string& path) {
    if (nextOperation(false) == Faulted::Vanishes) return;
    std::error_code ignored;
    fs::remove(stagedName(path), ignored);
}
} // namespace

std::string stagedName(const std::string& path) {
    return path + ".new";
}

void injectWriteFault(int nth, WriteFault how) {
    fault = FaultRecord{nth > 0 ? nth : 0, how};
}

std::string StagedFiles::stage(const std::string& named, const std::string& text) {
    const std::string path = throughLink(named);
    const std::string why = writeStaged(path, text);
    if (why.empty()) paths.push_back(path);
    return why;
}

std::string StagedFiles::commit() {
    while (!paths.empty()) {
        const std::string why = renameStaged(paths.front());
        if (!why.empty()) return why;
        paths.erase(paths.begin());
    }
    return "";
}

void StagedFiles::drop() {
    for (auto path = paths.rbegin(); path != paths.rend(); ++path) removeStaged(*path);
    paths.clear();
}

std::string replaceFileWhole(const std::string& named, const std::string& text) {
    const std::string path = throughLink(named);
    const std::string why = writeStaged(path, text);
    if (!why.empty()) return why;
    const std::string renamed = renameStaged(path);
    if (!renamed.empty()) removeStaged(path);
    return renamed;
}

std::string setFileAside(const std::string& path, const std::string& suffix, std::error_code& error) {
    std::string aside = path + suffix;
    for (int number = 2; number <= mostSetAside && fs::exists(aside, error); ++number)
        aside = path + suffix + "." + std::to_string(number);
    fs::rename(path, aside, error);
    return aside;
}

std::string playerFolder(const char* variable, const char* underHome) {
    const char* base = std::getenv(variable);
    if (base && base[0] == '/') return std::string(base) + "/brelt";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/" + underHome + "/brelt";
    return "";
}

} // namespace brelt
