// The command line and where the game's content is found.
#include "app/App.h"
#include "maze/Maze.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace brelt {

namespace fs = std::filesystem;

// A fresh seed stays short enough to read out and type: below ten digits.
constexpr std::uint64_t freshSeedLimit = 1000000000ull;

namespace {

// Goes to stdout for --help and behind most refusals on stderr. It is passed to fputs or as a %s
// argument, not as a format string, so a percent sign in it would print as it stands.
const char usage[] =
    "Usage: brelt [--windowed] [--play] [--sensitivity X] [--volume N] [--difficulty NAME]\n"
    "             [--level PATH | --maze [SEED] | --daily | --replay FILE | --verify FILE | --share FILE]\n"
    "Escape the maze before the darkness catches you.\n"
    "\n"
    "  --windowed     play in a 1024 x 768 window instead of full screen\n"
    "  --play         start level 1 at once, without the title (so do --level, --maze and --replay)\n"
    "  --sensitivity X  turn the view X times as far for the mouse's motion (0.1 to 10), for this\n"
    "                 game over the settings file's\n"
    "  --volume N     the volume of every sound, 0 to 100, for this game over the settings file's\n"
    "  --difficulty NAME  gentle (the darkness slower, a touch costing half), standard, or\n"
    "                 relentless (the darkness faster, a touch costing more), for this game\n"
    "  --level PATH   play the level file PATH instead of level 1; its models lie beside it,\n"
    "                 named after it: for NAME.blt in OBJ/NAME/ (first letter upper case) as\n"
    "                 NAME_walls.obj, NAME_floor.obj, NAME_crates.obj and NAME_finish.obj\n"
    "                 (brelt-levelgen makes such a folder from a text map)\n"
    "  --maze [SEED]  play a maze of the game's own made from SEED (a whole number; without one,\n"
    "                 a fresh seed): the same seed gives the same maze on every machine\n"
    "  --daily        play the maze of the day: made from today's date in UTC (seed YYYYMMDD), the\n"
    "                 same for every player that day\n"
    "  --replay FILE  play a recorded run (FILE.brun; the game keeps the last one and each level's\n"
    "                 best in ~/.local/share/brelt/runs) in the window as it was played\n"
    "  --verify FILE  replay a recorded run without a window and print the level, the end and the\n"
    "                 time: exit code 0 when it ends as recorded, 1 when not, 2 when it cannot\n"
    "  --share FILE   post a recorded run to the board of times the settings name (board = ...)\n"
    "                 and print its rank: exit code 0 when it is ranked, 1 when the board refuses\n"
    "                 it, 3 when the board cannot be reached (the run is kept to post later)\n"
    "  --version      print the version and exit\n"
    "  --help         print this help and exit\n";

} // namespace

// Does not return: callers count on the exit and carry on as if the input were good. Unlike the
// refusals inside readCommandLine, it leaves out the usage text, so the reason is not pushed off
// the screen.
void refuseCommandLine(const std::string& message) {
    std::fprintf(stderr, "brelt: %s\n", message.c_str());
    std::exit(2);
}

namespace {
// A number as a person writes it: digits, with a sign in front and a decimal point among them if
// need be; no hexadecimal, no exponent, no infinity.
bool decimalNumber(const std::string& text) {
    // Steps over one leading sign; a second one, as in "--5", meets the loop and is refused.
    size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9') digits = true;
        else if (text[i] == '.' && !point) point = true;
        else return false;
    }
    // At least one digit is required, so "", "-" and "." fail, while ".5", "5." and "+3" pass.
    return digits;
}

// Why a file named on the command line cannot be read as one, or empty.
std::string unusableFile(const std::string& path) {
    // The tests run from the broadest to the narrowest and the first that fails gives the reason.
    // fs::status follows symbolic links, so a link to a regular file passes. Only the kind of file
    // and the permission are looked at, not the content.
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // Any failure to get the status lands here too, for example a parent folder the player may not
    // search.
    if (error || !fs::exists(status)) return "no such file";
    if (fs::is_directory(status)) return "a folder, not a file";
    if (!fs::is_regular_file(status)) return "not a regular file (a pipe or a device)";
    if (access(path.c_str(), R_OK) != 0) return "cannot be read";
    return "";
}
} // namespace

// Reads the words from left to right, then checks them together. It returns only when the whole
// line is accepted; help and version exit with 0, a refusal with 2. The first word that decides
// wins: --help after an unknown option is not reached. A file option given twice keeps its last
// path.
LaunchOptions readCommandLine(int argc, char** argv) {
    LaunchOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(usage, stdout);
            std::exit(0);
        } else if (argument == "--version") {
            std::printf("B.R;E.L.T. %s\n", gameVersion());
            std::exit(0);
        } else if (argument == "--windowed") {
            options.windowed = true;
        } else if (argument == "--play") {
            options.play = true;
        } else if (argument == "--sensitivity" || argument == "--volume" || argument == "--difficulty") {
            // The key is the setting's name, which for --sensitivity differs from the option's.
            const std::string key = argument == "--volume"       ? "volume"
                                    : argument == "--difficulty" ? "difficulty"
                                                                 : "mouse_sensitivity";
            // The next word is taken whatever it looks like, so "--volume --play" tries "--play"
            // as the volume and is refused. A missing value becomes empty text, which
            // decimalNumber refuses for the numeric settings.
            const std::string text = i + 1 < argc ? argv[++i] : "";
            // A scratch record: the value is parsed into it only to test it, and what is passed on
            // is the text.
            SettingsRecord checked;
            std::string range;
            const bool numeric = key != "difficulty";
            // settingFromText has to run first, as the message below prints the range it was
            // handed. decimalNumber then narrows the numeric settings to plain notation, so "1e1"
            // is refused whatever the parser makes of it.
            if (!settingFromText(key, text, checked, range) || (numeric && !decimalNumber(text))) {
                std::fprintf(stderr, "brelt: %s needs %s, not '%s'\n%s", argument.c_str(), range.c_str(), text.c_str(), usage);
                std::exit(2);
            }
            options.settings.emplace_back(key, text);
        } else if (argument == "--level" && i + 1 < argc && argv[i + 1][0] != '\0') {
            // An empty path does not get here but falls to the last branch, so an empty levelFile
            // can stand for "not given" in the checks below.
            options.levelFile = argv[++i];
        } else if ((argument == "--replay" || argument == "--verify" || argument == "--share") && i + 1 < argc &&
                   argv[i + 1][0] != '\0') {
            (argument == "--replay" ? options.replayFile : argument == "--verify" ? options.verifyFile : options.shareFile) = argv[++i];
        } else if (argument == "--daily") {
            options.daily = true;
        } else if (argument == "--maze") {
            options.maze = true;
            // The seed is optional: a next word that is not an option must be one.
            if (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) {
                // A word with a single dash, such as "-5", is also tried as a seed. The index
                // moves on only after success, as the message still needs argv[i + 1].
                if (!maze::readSeed(argv[i + 1], options.mazeSeed)) {
                    std::fprintf(stderr, "brelt: --maze needs a whole number from 0 to 18446744073709551615, not '%s'\n%s",
                                 argv[i + 1], usage);
                    std::exit(2);
                }
                // Seed 0 is allowed, so the number alone could not tell a given seed from none.
                options.mazeSeedGiven = true;
                ++i;
            }
        } else {
            // A file option comes this far only when its path is missing or empty.
            if (argument == "--level" || argument == "--replay" || argument == "--verify" || argument == "--share")
                std::fprintf(stderr, "brelt: %s needs a file\n%s", argument.c_str(), usage);
            else std::fprintf(stderr, "brelt: unknown option '%s'\n%s", argument.c_str(), usage);
            std::exit(2);
        }
    }
    // Each choice counts once however often it was given: "--maze 5 --daily" makes 2 and is
    // refused, "--maze 5 --maze 6" makes 1 and plays seed 6. --play and --windowed are not
    // counted.
    if (int(options.maze) + int(options.daily) + int(!options.levelFile.empty()) + int(!options.replayFile.empty()) +
            int(!options.verifyFile.empty()) + int(!options.shareFile.empty()) > 1) {
        std::fprintf(stderr, "brelt: --level, --maze, --daily, --replay, --verify and --share each choose what to do; give one\n%s",
                     usage);
        std::exit(2);
    }
    // At most one of these paths is set by now, after the count above.
    for (const auto& [option, file] : {std::pair{"--level", &options.levelFile}, std::pair{"--replay", &options.replayFile},
                                       std::pair{"--verify", &options.verifyFile}, std::pair{"--share", &options.shareFile}}) {
        if (file->empty()) continue;
        const std::string why = unusableFile(*file);
        if (!why.empty()) refuseCommandLine(std::string(option) + " " + *file + ": " + why);
    }
    // Drawn last, once nothing can be refused any more; from here on mazeSeed holds the seed to
    // play, given or not.
    if (options.maze && !options.mazeSeedGiven) options.mazeSeed = freshMazeSeed();
    return options;
}

std::uint64_t freshMazeSeed() {
    std::random_device entropy;
    // Two 32-bit draws form one 64-bit number, and the remainder brings it to 0 through 999999999.
    // Draws of 1 and 0 give 4294967296, which becomes 294967296.
    return (std::uint64_t(entropy()) << 32 | entropy()) % freshSeedLimit;
}

std::string findContent(const LaunchOptions& options, Session& session) {
    std::error_code error;
    // The level file is named from where the player stands, before the game moves to its content.
    if (!options.levelFile.empty()) session.levelFile = fs::absolute(options.levelFile, error).string();
    // A failed fs::absolute returns an empty path, which elsewhere means level 1; the path as
    // typed is put back so the player's choice is not lost. Without --level the error stays clear
    // and the session's file is left alone.
    if (error) session.levelFile = options.levelFile;

    return findGameContent();
}

} // namespace brelt
