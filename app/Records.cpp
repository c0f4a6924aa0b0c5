// The player's records: the best time of each level and maze and the longest run, kept in a small
// text file in the player's data folder, written whole into a new file renamed over the old one.
#include "app/App.h"
#include "app/Runs.h"
#include "ui/Ui.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

namespace brelt {

namespace fs = std::filesystem;

namespace {

// The end notice stands in the empty band above the end pictures' own words.
constexpr float noticeTop = 0.05f;
// The notice's letters are large: a line longer than this would run off the screen.
constexpr size_t noticeLineChars = 56;
// A records file longer than this is not one the game wrote.
constexpr std::uintmax_t largestRecordsFile = 1 << 20;
// The records keep a time to the millisecond; a run's own time is to the bit.
constexpr double keptTimeTolerance = 0.0005 + 1e-9;

// The file's records, and what this game has told of them.
struct RecordsBook : RecordsFile {
    bool warned = false; // a failure to read or write is told once a game
    bool unread = false; // the file is there but could not be read: left as it is, never written
    std::string writeFailed; // why the last write of the records failed, or empty
    std::vector<std::string> endNotice; // of the game that ended last
    std::size_t boardLine = 0;          // its line of the board's answer (0: none)
};
RecordsBook records;

void warnOnce(const std::string& message) {
    if (records.warned) return;
    records.warned = true;
    std::cerr << message << std::endl;
}

// A file that cannot be read as records goes aside under another name, so nothing is lost and
// the next record starts a good file.
void setAside(const std::string& path, const std::string& why) {
    std::error_code error;
    const std::string aside = setFileAside(path, ".damaged", error);
    warnOnce("The records file " + path + " cannot be read (" + why + "); " +
             (error ? "it could not be moved aside (" + error.message() + ")"
                    : "it was set aside as " + aside + " and a new one is started"));
}

} // namespace

std::string recordsPath() {
    const std::string data = playerFolder("XDG_DATA_HOME", ".local/share");
    return data.empty() ? "" : data + "/records.txt";
}

void readRecords() {
    records = RecordsBook{};
    const std::string path = recordsPath();
    std::error_code error;
    if (path.empty() || !fs::exists(path, error)) return; // a first game
    if (!fs::is_regular_file(path, error)) return setAside(path, "it is not a file");
    if (fs::file_size(path, error) > largestRecordsFile) return setAside(path, "it is too large");
    std::string text;
    if (!readWholeFile(path, text)) {
        // There, but not to be read by this player (its permissions): theirs to mend, so it is
        // neither set aside nor written over while this game runs.
        records.unread = true;
        return warnOnce("The records file " + path + " cannot be read (" + std::strerror(errno) +
                        "); it is left as it is, and no time is kept in it while the game runs");
    }
    RecordsFile book;
    std::string why;
    if (!readRecordsText(text, book, why)) return setAside(path, why);
    static_cast<RecordsFile&>(records) = book;
    if (book.refusedLines == 0) return;
    // Lines that are no records cost only themselves: the file goes aside whole, with them, and the
    // records read from it start the new one.
    error.clear();
    const std::string aside = setFileAside(path, ".damaged", error);
    const std::string kept = error ? "" : replaceFileWhole(path, recordsText(records));
    warnOnce("The records file " + path + " has " + std::to_string(book.refusedLines) +
             (book.refusedLines == 1 ? " line" : " lines") + " that " + (book.refusedLines == 1 ? "is" : "are") +
             " no record (" + why + "); " +
             (error ? "it could not be moved aside (" + error.message() + ")"
                    : "it was set aside as " + aside + " and the other records were read" +
                          (kept.empty() ? "" : ", but could not be written again: " + kept)));
}

bool writeRecords() {
    const std::string path = recordsPath();
    records.writeFailed = path.empty()   ? "the game has no folder for its records"
                          : records.unread ? "the records file cannot be read"
                                           : "";
    if (!records.writeFailed.empty()) return false;
    const std::string why = replaceFileWhole(path, recordsText(records));
    records.writeFailed = why;
    if (why.empty()) return true;
    warnOnce("Cannot keep the records in " + path + ": " + why);
    return false;
}

double bestTime(const std::string& key) {
    const auto found = records.best.find(key);
    return found == records.best.end() ? 0.0 : found->second.seconds;
}

std::vector<BestTime> bestTimes() {
    std::vector<BestTime> all;
    for (const auto& [key, best] : records.best) all.push_back(best);
    return all;
}

int longestRun() {
    return records.longestRun;
}

namespace {
// The records' lock: a file beside them that one game at a time holds while it reads, merges and
// writes them (and the best runs they name). A folder where none can be made goes unlocked.
struct RecordsLock {
    int fd = -1;
    explicit RecordsLock(const std::string& recordsFile) {
        if (recordsFile.empty()) return;
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(recordsFile).parent_path(), error);
        fd = open((recordsFile + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) flock(fd, LOCK_EX);
    }
    ~RecordsLock() {
        if (fd >= 0) close(fd); // the lock goes with the file
    }
    RecordsLock(const RecordsLock&) = delete;
    RecordsLock& operator=(const RecordsLock&) = delete;
};

// What another game kept since this one read the records: the better of each time, the longer run.
void mergeRecordsOnDisk(const std::string& path) {
    std::string text;
    RecordsFile disk;
    std::string why;
    if (path.empty() || records.unread || !readWholeFile(path, text) || !readRecordsText(text, disk, why)) return;
    for (const auto& [key, best] : disk.best) {
        const auto mine = records.best.find(key);
        if (mine == records.best.end() || best.seconds < mine->second.seconds) records.best[key] = best;
    }
    records.longestRun = std::max(records.longestRun, disk.longestRun);
}
} // namespace

KeptTime keepTime(const std::string& key, double seconds, int run,
                  const std::function<std::string(bool best, StagedFiles& staged)>& alsoKeep) {
    const std::string path = recordsPath();
    const RecordsLock lock(path);
    mergeRecordsOnDisk(path);
    KeptTime kept;
    kept.before = bestTime(key);
    bool better = kept.before <= 0.0 || seconds < kept.before;
    const bool longer = run > records.longestRun;
    StagedFiles staged;
    const std::string notStaged = alsoKeep ? alsoKeep(better, staged) : "";
    if (better && !notStaged.empty()) {
        // A best time without its run is no best the game can prove: neither is kept.
        staged.drop();
        kept.notKept = notStaged;
        better = false;
    }
    const RecordsFile was = records;
    if (better) records.best[key] = BestTime{key, seconds, todayInUtc()};
    if (longer) records.longestRun = run;
    if ((better || longer) && !writeRecords()) {
        // Not kept: the records stay as the file has them, and no best run or ghost goes into place
        // that they would not name.
        static_cast<RecordsFile&>(records) = was;
        staged.drop();
        kept.notKept = records.writeFailed;
        return kept;
    }
    kept.best = better;
    const std::string unplaced = staged.commit();
    if (!unplaced.empty())
        std::fprintf(stderr, "The best run is kept beside its place (%s); the next start puts it there\n",
                     unplaced.c_str());
    return kept;
}

void underRecordsLock(const std::function<void()>& work) {
    const RecordsLock lock(recordsPath());
    work();
}

namespace {
// The time a run file holds, or a negative one for a file that is no run.
double runSeconds(const std::string& path) {
    std::string bytes;
    RunRecording run;
    if (!readWholeFile(path, bytes) || !readRun(bytes, run).empty()) return -1.0;
    return run.seconds;
}

bool sameKeptTime(double a, double b) {
    return std::fabs(a - b) <= keptTimeTolerance;
}

void removeFile(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}
} // namespace

void settleKeptFiles() {
    const std::string path = recordsPath();
    const std::string folder = runsFolder();
    if (path.empty() || records.unread) return;
    const RecordsLock lock(path);
    removeFile(stagedName(path));
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) return;
    // Staged in this order (best run, ghost) and put in place in it: a best run still staged whose
    // time the records hold was being put in place; a ghost staged alone, after a best run in place
    // that the records name.
    for (const auto& [key, best] : records.best) {
        const std::string run = bestRunFile(key), ghostFile = bestGhostFile(key);
        const bool runStaged = std::filesystem::exists(stagedName(run), error);
        const bool ghostStaged = std::filesystem::exists(stagedName(ghostFile), error);
        if (!runStaged && !ghostStaged) continue;
        const double held = runSeconds(runStaged ? stagedName(run) : run);
        StagedFiles staged;
        if (runStaged) staged.paths.push_back(run);
        if (ghostStaged) staged.paths.push_back(ghostFile);
        if (sameKeptTime(held, best.seconds)) staged.commit();
        staged.drop();
    }
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == ".new") removeFile(entry.path().string());
}

std::string plainReason(const std::string& why) {
    return why == std::strerror(ENOSPC) ? "the disk is full" : why;
}

std::string levelKey(const Session& session, Difficulty played) {
    const RunRecord& mazeRun = session.run;
    // Times are kept per difficulty; the standard game's keys are as they always were.
    const std::string difficulty = played == Difficulty::Standard ? "" : std::string(", ") + difficultyName(played);
    if (mazeRun.mazes && !mazeRun.day.empty()) return "maze of the day " + mazeRun.day + difficulty;
    if (mazeRun.mazes)
        return "maze " + std::to_string(mazeRun.seed) + " step " + std::to_string(mazeRun.number - 1) + difficulty;
    if (session.levelFile.empty()) return "level 1" + difficulty;
    return session.levelFile + difficulty;
}

namespace {
// A path under the home folder as ~/...
std::string homeShortened(const std::string& path) {
    const char* home = std::getenv("HOME");
    const std::string prefix = home && *home ? std::string(home) + "/" : "";
    return !prefix.empty() && path.rfind(prefix, 0) == 0 ? "~/" + path.substr(prefix.size()) : path;
}

} // namespace

std::vector<std::string> wrappedPath(const std::string& path, size_t widest) {
    std::vector<std::string> lines;
    std::string line;
    size_t from = 0;
    while (from < path.size()) {
        // A piece up to and with the next '/', or the rest.
        const size_t slash = path.find('/', from);
        const size_t end = slash == std::string::npos ? path.size() : slash + 1;
        const std::string piece = path.substr(from, end - from);
        if (!line.empty() && line.size() + piece.size() > widest) {
            lines.push_back(line);
            line.clear();
        }
        line += piece;
        from = end;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

void tellRunEndedEarly(const RunRecording& run) {
    ui::showNotice({"Replay: the run's frames end at " + secondsText(run.seconds) + ", before its game did: not as recorded",
                    std::string("Enter: watch it again   ") + replayEscapeWords()},
                   noticeTop);
}

void followBoardOnEndPicture() {
    // The board answers on its own thread: the end picture's line follows what it has said so far.
    std::vector<std::string>& lines = records.endNotice;
    if (!records.boardLine || records.boardLine >= lines.size() || ui::shownNotice() != lines) return;
    const std::string said = sharingLine();
    if (said.empty() || said == lines[records.boardLine]) return;
    lines[records.boardLine] = said;
    ui::showNotice(lines, noticeTop);
}

void tellEndOfGame(World& world, Session& session) {
    RunRecord& mazeRun = session.run;
    PhaseRecord& game = world.game;
    // A win shown again (the player walked back over the line and on again) keeps no second time.
    std::vector<std::string>& lines = records.endNotice;
    if (game.ended) return ui::showNotice(lines, noticeTop);
    game.ended = true;
    lines.clear();
    records.boardLine = 0;
    std::string named;
    if (mazeRun.mazes && !mazeRun.day.empty()) named = "Maze of the day, " + mazeRun.day + ", seed " + std::to_string(mazeRun.seed);
    else if (mazeRun.mazes) named = "Maze " + std::to_string(mazeRun.number) + " of the run, seed " + std::to_string(mazeRun.seed);
    else if (session.levelFile.empty()) named = "Level 1";
    else named = "Your level";
    lines.push_back((playingBack() ? "Replay: " + named : named) + " (" + difficultyName(game.difficulty) + ")");
    const std::string key = levelKey(session, game.difficulty);
    if (playingBack()) {
        // A replay keeps nothing and beats nothing: it gives the time as recorded.
        const RunRecording& run = runPlayedBack();
        lines.push_back("Recorded time " + secondsText(run.seconds) +
                        (endedAsRecorded(world.game, run) ? ", played as recorded" : "; this replay ended otherwise"));
        if (game.practice) lines.push_back("Practice: no time kept");
        lines.push_back(std::string("Enter: watch it again   ") + replayEscapeWords());
        return ui::showNotice(lines, noticeTop);
    }
    const auto keepLast = [&world] { underRecordsLock([&world] { keepLastRun(world); }); };
    if (game.practice) {
        // Practice is kept as the last game only: no best time, no run of levels, no ghost.
        lines.push_back("Time " + secondsText(game.seconds));
        lines.push_back("Practice: no time kept");
        keepLast();
    } else if (game.phase == GamePhase::Won) {
        ++mazeRun.won;
        std::string kept, runNotKept;
        const KeptTime time = keepTime(key, game.seconds, mazeRun.won, [&](bool best, StagedFiles& staged) {
            kept = keepLastRun(world, &runNotKept);
            return best ? stageBestRun(staged) : std::string();
        });
        if (time.best) kept = bestRunFile(key);
        std::string said = "Time " + secondsText(game.seconds);
        // What the screen says is what the files hold: never a best that was not kept.
        if (!time.notKept.empty()) said += ", not kept: " + plainReason(time.notKept);
        else if (time.before <= 0.0) said += ", the first kept";
        else if (time.best) said += ", a new best (was " + secondsText(time.before) + ")";
        else said += ", best " + secondsText(time.before);
        lines.push_back(said);
        if (kept.empty() && !runNotKept.empty()) lines.push_back("Its run not kept: " + plainReason(runNotKept));
        lines.push_back("Run: " + std::to_string(mazeRun.won) + " won, longest " + std::to_string(longestRun()));
        forgetSharingLine();
        shareEndedRun(session);
        if (!sharingLine().empty()) {
            records.boardLine = lines.size();
            lines.push_back(sharingLine());
        }
        // The file that proves the time: `brelt --verify FILE` plays it again. Shown whole, broken
        // at its folders; the terminal has it on one line.
        if (!kept.empty()) {
            lines.push_back("Kept as");
            for (const std::string& part : wrappedPath(homeShortened(kept), noticeLineChars)) lines.push_back(part);
            std::printf("Run kept as %s\n", kept.c_str());
            std::fflush(stdout);
        }
    } else {
        lines.push_back("Time " + secondsText(game.seconds));
        keepLast();
    }
    // What Enter does now.
    if (!continuesIntoRun(world, session)) lines.push_back("Enter: play again");
    else if (mazeRun.mazes) lines.push_back("Enter: on to the next maze of the run");
    else lines.push_back("Enter: on to a run of mazes");
    ui::showNotice(lines, noticeTop);
}

} // namespace brelt
