// The player's records: best times and the longest run kept in the data folder, a file made
// where none was, a damaged or unreadable one set aside and replaced, a folder that cannot be
// written told once and the game going on, and no half-written file ever read.
#include "support/TestSupport.h"

#include "app/App.h"
#include "app/Runs.h"

#include <algorithm>
#include <ctime>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

using namespace brelt;
using testing_support::fileText;
using testing_support::GameFolder;
namespace fs = std::filesystem;

namespace {

void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A data folder of the test's own for the player's records, read afresh as at start-up.
class Records : public ::testing::Test {
protected:
    GameFolder folder;
    fs::path data = fs::path(folder.path()) / "data" / "deeper";
    fs::path file = data / "brelt" / "records.txt";
    void SetUp() override { setenv("XDG_DATA_HOME", data.c_str(), 1); }
    void TearDown() override {
        unsetenv("XDG_DATA_HOME");
        readRecords(); // none: the next test starts clean
    }
    // What readRecords said on standard error.
    std::string readTelling() {
        testing::internal::CaptureStderr();
        readRecords();
        return testing::internal::GetCapturedStderr();
    }
};

} // namespace

// No folder yet: the first record makes it. Better times replace worse ones per level, the
// longest run stays, and a new game reads back what the last one kept.
TEST_F(Records, KeptInAFolderMadeForThemAndReadBack) {
    EXPECT_EQ(recordsPath(), file.string());
    EXPECT_EQ(readTelling(), "") << "no file is a first game, not a fault";
    keepTime("level 1", 45.25, 1);
    keepTime("maze 42 step 0", 30.5, 2);
    keepTime("level 1", 50.0, 1); // slower: not kept
    keepTime("maze 42 step 0", 28.125, 1);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(file.string() + ".new")) << "the new file was renamed over the old";
    EXPECT_EQ(readTelling(), "");
    EXPECT_DOUBLE_EQ(bestTime("level 1"), 45.25);
    EXPECT_DOUBLE_EQ(bestTime("maze 42 step 0"), 28.125);
    EXPECT_EQ(bestTime("maze 43 step 0"), 0.0);
    EXPECT_EQ(longestRun(), 2);
    // A level file of the player's is its own key, spaces and all.
    keepTime("/home/a player/my maze.blt", 12.0, 1);
    readRecords();
    EXPECT_DOUBLE_EQ(bestTime("/home/a player/my maze.blt"), 12.0);
}

// Each best time keeps the day it was set (UTC); a file from before days were kept still reads,
// and a key that looks like a day is not taken for one.
TEST_F(Records, ABestTimeKeepsTheDayItWasSet) {
    char today[16];
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    std::strftime(today, sizeof today, "%Y-%m-%d", &parts);
    writeText(file, "best 40.500 level 1\nbest 33.000 2026-01-02 maze 7 step 0\nbest 9.000 2026-01-02x\nrun 2\n");
    EXPECT_EQ(readTelling(), "");
    const std::vector<BestTime> before = bestTimes();
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(before[0].key, "2026-01-02x");
    EXPECT_EQ(before[0].date, "");
    EXPECT_EQ(before[1].key, "level 1");
    EXPECT_EQ(before[1].date, "") << "kept before days were";
    EXPECT_EQ(before[2].key, "maze 7 step 0");
    EXPECT_EQ(before[2].date, "2026-01-02");
    keepTime("level 1", 38.0, 1);
    readRecords();
    const std::vector<BestTime> after = bestTimes();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_DOUBLE_EQ(after[1].seconds, 38.0);
    EXPECT_EQ(after[1].date, today);
    EXPECT_EQ(after[2].date, "2026-01-02") << "a time not beaten keeps its day";
    EXPECT_NE(fileText(file).find(std::string("best 38.000 ") + today + " level 1\n"), std::string::npos) << fileText(file);
}

// A records file that is not records (damaged, or a folder where the file should be) is told once,
// kept aside under another name with its bytes, and the next record starts a good file.
TEST_F(Records, ADamagedFileIsToldOnceSetAsideAndReplaced) {
    const struct {
        const char* what;
        std::string text; // empty: a folder in the file's place
        const char* told;
    } cases[] = {{"a negative time", "best -3 level 1\n", "line 1 is not a record"},
                 // Kept to the millisecond, it would be written back as 0.000 and refused next time.
                 {"a time under half a millisecond", "best 0.0004 level 1\n", "line 1 is not a record"},
                 {"a run that is not a number", "run many\n", "line 1 is not a record"},
                 {"binary rubbish", std::string("\x7f" "ELF\0\1\2", 7), "line 1 is not a record"},
                 {"a folder", "", "it is not a file"}};
    for (const auto& c : cases) {
        fs::remove_all(data);
        if (c.text.empty()) fs::create_directories(file);
        else writeText(file, c.text);
        const std::string told = readTelling();
        EXPECT_NE(told.find("The records file " + file.string() + " cannot be read (" + c.told + ")"), std::string::npos)
            << c.what << ": " << told;
        EXPECT_NE(told.find("set aside as " + file.string() + ".damaged"), std::string::npos) << c.what;
        EXPECT_EQ(told.find('\n'), told.size() - 1) << c.what << ": told once";
        if (!c.text.empty()) {
            EXPECT_EQ(fileText(file.string() + ".damaged"), c.text) << c.what;
        }
        EXPECT_EQ(bestTime("level 1"), 0.0) << c.what;
        keepTime("level 1", 44.0, 1);
        EXPECT_EQ(readTelling(), "") << c.what << ": the new file reads";
        EXPECT_DOUBLE_EQ(bestTime("level 1"), 44.0) << c.what;
    }
}

// A line that is no record costs only that line: a time that is no number ("nan", "inf", a
// word), a run that is none; the file goes aside whole with it, told once, and every other best
// time and the longest run are read and written again. A file written with Windows line ends
// reads as any other.
TEST_F(Records, ABadLineCostsOnlyThatLineAndWindowsLineEndsRead) {
    const std::string good = "best 40.000 2026-12-01 level 1\nbest 51.250 maze 42 step 0\nrun 3\n";
    const struct {
        const char* what;
        std::string text;
        const char* told; // empty: nothing to tell
    } cases[] = {{"a nan time", "best nan level 2\n" + good, "1 line that is no record (line 1 is not a record)"},
                 {"an infinite time and a word", good + "best inf level 3\nbest fast level 4\n",
                  "2 lines that are no record (line 4 is not a record)"},
                 {"a run that is none", "run many\n" + good, "1 line that is no record (line 1 is not a record)"},
                 {"Windows line ends", "# records\r\nbest 40.000 2026-12-01 level 1\r\nbest 51.250 maze 42 step 0\r\nrun 3\r\n", ""}};
    for (const auto& c : cases) {
        fs::remove_all(data);
        writeText(file, c.text);
        const std::string told = readTelling();
        EXPECT_DOUBLE_EQ(bestTime("level 1"), 40.0) << c.what;
        EXPECT_DOUBLE_EQ(bestTime("maze 42 step 0"), 51.25) << c.what << ": the key without a carriage return";
        EXPECT_EQ(longestRun(), 3) << c.what;
        EXPECT_EQ(bestTimes().size(), 2u) << c.what << ": nothing doubled, nothing more";
        if (!*c.told) {
            EXPECT_EQ(told, "") << c.what;
            continue;
        }
        EXPECT_NE(told.find("The records file " + file.string() + " has " + c.told), std::string::npos) << c.what << ": " << told;
        EXPECT_EQ(told.find('\n'), told.size() - 1) << c.what << ": told once";
        EXPECT_EQ(fileText(file.string() + ".damaged"), c.text) << c.what << ": the bad lines kept";
        EXPECT_EQ(readTelling(), "") << c.what << ": the file written again reads whole";
        EXPECT_DOUBLE_EQ(bestTime("level 1"), 40.0) << c.what;
        EXPECT_EQ(longestRun(), 3) << c.what;
    }
}

// A new file a killed game left beside the player's files goes at the next start, once it is a
// minute old; a younger one may be another game's, being written, and stays; so do the files
// themselves and a folder that happens to end in ".new".
TEST_F(Records, StaleNewFilesGoAtTheStart) {
    const fs::path folder = data / "brelt";
    writeText(folder / "records.txt", "run 3\n");
    writeText(folder / "records.txt.new", "best 1");
    writeText(folder / "settings.toml.new", "volume = 5");
    writeText(folder / "last.brun.new", "young");
    fs::create_directories(folder / "odd.new");
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    for (const char* name : {"records.txt.new", "settings.toml.new"}) fs::last_write_time(folder / name, old);
    EXPECT_EQ(removeStaleNewFiles(folder.string()), 2);
    EXPECT_FALSE(fs::exists(folder / "records.txt.new"));
    EXPECT_FALSE(fs::exists(folder / "settings.toml.new"));
    EXPECT_TRUE(fs::exists(folder / "last.brun.new")) << "another game's, being written";
    EXPECT_TRUE(fs::is_directory(folder / "odd.new"));
    EXPECT_EQ(fileText(folder / "records.txt"), "run 3\n");
    EXPECT_EQ(removeStaleNewFiles((folder / "nowhere").string()), 0);
}

// A records file the player cannot read (its permissions) is told once and left byte for byte:
// neither set aside nor written over; a time won meanwhile is not kept, and says why.
// (Run as root, the test reads and writes as nobody, who cannot.)
TEST_F(Records, AnUnreadableFileIsToldAndLeftAsItIs) {
    writeText(file, "best 40.000 level 1\n");
    fs::permissions(file, fs::perms::none);
    for (fs::path up = file.parent_path(); up != fs::path(folder.path()).parent_path(); up = up.parent_path())
        fs::permissions(up, fs::perms::all, fs::perm_options::add);
    const uid_t was = geteuid();
    if (was == 0) {
        ASSERT_EQ(seteuid(65534), 0);
    }
    const std::string told = readTelling();
    const KeptTime kept = keepTime("level 1", 30.0, 1);
    if (was == 0) {
        ASSERT_EQ(seteuid(0), 0);
    }
    EXPECT_NE(told.find("The records file " + file.string() + " cannot be read (Permission denied)"), std::string::npos)
        << told;
    EXPECT_EQ(kept.notKept, "the records file cannot be read");
    EXPECT_FALSE(kept.best);
    EXPECT_EQ(bestTime("level 1"), 0.0) << "no best the file does not hold";
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fileText(file), "best 40.000 level 1\n") << "left byte for byte";
    EXPECT_FALSE(fs::exists(file.string() + ".damaged")) << "not set aside";
}

// Two games at once: each keeps its time merged with what the other wrote meanwhile, the better
// of each and the longer run, and hears whether its time is the best as it now stands (to keep
// its run and ghost only then). In both orders the faster time is kept, and nothing of the other's.
TEST_F(Records, TwoGamesAtOnceLoseNoBest) {
    const struct {
        const char* order;
        double other, mine;
        bool mineBest;
    } cases[] = {{"the other game faster, this one after", 40.0, 42.0, false},
                 {"the other game slower, this one after", 50.0, 44.0, true}};
    for (const auto& c : cases) {
        fs::remove_all(data);
        readRecords(); // this game starts with none
        // Meanwhile the other game keeps its time, a maze's and a longer run.
        char line[64];
        std::snprintf(line, sizeof line, "best %.3f 2027-01-04 level 1\n", c.other);
        writeText(file, std::string(line) + "best 30.500 2027-01-04 maze 7 step 0\nrun 4\n");
        bool heardBest = !c.mineBest;
        const double before = keepTime("level 1", c.mine, 1, [&](bool best, StagedFiles&) {
                                    heardBest = best;
                                    return std::string();
                                }).before;
        EXPECT_DOUBLE_EQ(before, c.other) << c.order << ": the best before is the other game's";
        EXPECT_EQ(heardBest, c.mineBest) << c.order;
        readRecords();
        EXPECT_DOUBLE_EQ(bestTime("level 1"), std::min(c.other, c.mine)) << c.order;
        EXPECT_DOUBLE_EQ(bestTime("maze 7 step 0"), 30.5) << c.order << ": the other game's maze kept";
        EXPECT_EQ(longestRun(), 4) << c.order;
    }
}

// Where nothing can be written (the data folder is a file), the game goes on, says so once however
// many times follow, and keeps no best it could not write: each says why it was not kept.
TEST_F(Records, AFolderThatCannotBeWrittenIsToldOnce) {
    writeText(data / "brelt", "not a folder");
    readRecords();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(writeRecords());
    const KeptTime first = keepTime("level 1", 40.0, 1), second = keepTime("level 1", 39.0, 2);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("Cannot keep the records in " + file.string()), std::string::npos) << told;
    EXPECT_EQ(told.find('\n'), told.size() - 1) << "told once: " << told;
    EXPECT_NE(first.notKept, "");
    EXPECT_NE(second.notKept, "");
    EXPECT_EQ(second.before, 0.0) << "the first was not kept either";
    EXPECT_EQ(bestTime("level 1"), 0.0) << "no best the file does not hold";
    EXPECT_EQ(fileText(data / "brelt"), "not a folder") << "nothing in its place was touched";
}

// A game killed while writing leaves at most a partial new file beside the records; the records
// themselves are whole, and the next write replaces the leftover. The records are never written
// in place: the new file is written and renamed over the old (the old file's bytes, still reached
// by another name, are untouched).
TEST_F(Records, AWriteCutShortLeavesTheOldRecordsWhole) {
    keepTime("level 1", 41.5, 3);
    const std::string whole = fileText(file);
    writeText(file.string() + ".new", "best 1");
    EXPECT_EQ(readTelling(), "");
    EXPECT_DOUBLE_EQ(bestTime("level 1"), 41.5);
    EXPECT_EQ(fileText(file), whole);
    fs::create_hard_link(file, data / "brelt" / "records-before.txt");
    const std::vector<std::string> changes =
        testing_support::folderChanges((data / "brelt").string(), [] { keepTime("level 1", 40.0, 3); });
    EXPECT_EQ(fileText(data / "brelt" / "records-before.txt"), whole) << "written in place";
    EXPECT_EQ(std::count(changes.begin(), changes.end(), "renamed to records.txt"), 1);
    EXPECT_EQ(std::count(changes.begin(), changes.end(), "written records.txt"), 0) << "written in place";
    EXPECT_FALSE(fs::exists(file.string() + ".new"));
    readRecords();
    EXPECT_DOUBLE_EQ(bestTime("level 1"), 40.0);
    EXPECT_EQ(longestRun(), 3);
}

// A second damaged file goes aside beside the first, which keeps its bytes.
TEST_F(Records, ASecondDamagedFileKeepsTheFirstSetAside) {
    for (const char* damage : {"best fast\n", "run many\n", "best -1 level 1\n"}) {
        writeText(file, damage);
        readTelling();
        keepTime("level 1", 44.0, 1);
    }
    EXPECT_EQ(fileText(file.string() + ".damaged"), "best fast\n");
    EXPECT_EQ(fileText(file.string() + ".damaged.2"), "run many\n");
    EXPECT_EQ(fileText(file.string() + ".damaged.3"), "best -1 level 1\n");
}

// One rounding for every time shown: to the millisecond the records keep, then to the hundredth,
// half up; a time at the end of a game reads as the best times later read it from the file.
TEST(RecordsText, TimesAreRoundedOnceTheSameEverywhere) {
    const struct {
        double seconds;
        const char* shown;
    } cases[] = {{28.51499, "28.52 s"}, {28.515, "28.52 s"}, {28.5144, "28.51 s"}, {64.25, "64.25 s"},
                 {0.004, "0.00 s"},    {0.005, "0.01 s"},    {59.995, "60.00 s"}, {120.0, "120.00 s"}};
    for (const auto& c : cases) EXPECT_EQ(secondsText(c.seconds), c.shown) << c.seconds;
    // Kept in the records file and read back, the same time reads the same.
    RecordsFile kept;
    kept.best["level 1"] = BestTime{"level 1", 28.51499, "2026-12-17"};
    RecordsFile read;
    std::string why;
    ASSERT_TRUE(readRecordsText(recordsText(kept), read, why)) << why;
    EXPECT_EQ(secondsText(read.best["level 1"].seconds), secondsText(28.51499));
}

// A run's path on the win picture, broken after its folders into lines that fit the screen.
TEST(RecordsText, APathIsBrokenAtItsFolders) {
    EXPECT_EQ(wrappedPath("~/.local/share/brelt/runs/best-level-1.brun", 56),
              std::vector<std::string>{"~/.local/share/brelt/runs/best-level-1.brun"});
    const std::string path = "~/.local/share/brelt/runs/best-maze-of-the-day-2026-12-17-relentless.brun";
    const std::vector<std::string> lines = wrappedPath(path, 30);
    EXPECT_EQ(lines, (std::vector<std::string>{"~/.local/share/brelt/runs/", "best-maze-of-the-day-2026-12-17-relentless.brun"}));
    std::string joined;
    for (const std::string& line : lines) joined += line;
    EXPECT_EQ(joined, path);
}
