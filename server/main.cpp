// brelt-board: the board of times, from the command line.
#include "server/Server.h"
#include "verify/Verify.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const char usage[] =
    "Usage: brelt-board --port N --db FILE [--listen ADDRESS] [--workers N] [--posts-per-minute N]\n"
    "The board of times of B.R;E.L.T.: every run posted is replayed before it is ranked.\n"
    "\n"
    "  --port N        the port to listen on (0: a free one, printed when listening)\n"
    "  --db FILE       the store (SQLite), made when it is not there\n"
    "  --listen ADDRESS  the address to listen on (default 127.0.0.1; 0.0.0.0 for every one)\n"
    "  --workers N     runs verified at once (default: one per core)\n"
    "  --posts-per-minute N  posts one address may make in a minute (default 30)\n";

// Ends the process with status 2 for a wrong command line; missing game content gives 1 instead.
[[noreturn]] void refuse(const std::string& why) {
    std::fprintf(stderr, "brelt-board: %s\n%s", why.c_str(), usage);
    std::exit(2);
}

int wholeNumber(const std::string& option, const char* text, int least, int most) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // Refuses empty text, anything left after the digits ("80x" stops at the x) and values out of
    // range. strtol clamps a number too large for long to its limit, which the range check then
    // refuses.
    if (!*text || *end || value < least || value > most)
        refuse(option + " takes a whole number from " + std::to_string(least) + " to " + std::to_string(most));
    return int(value);
}

} // namespace

int main(int argc, char** argv) {
    brelt::server::BoardSettings settings;
    std::string listen = "127.0.0.1";
    // Marks the port as not given, since 0 is a valid choice.
    int port = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Tested before the value check because it is the one option that takes none.
        if (option == "--help") {
            std::fputs(usage, stdout);
            return 0;
        }
        // The last word has no value after it: a known option is told so, any other is called
        // unknown.
        if (i + 1 >= argc) refuse(option == "--port" || option == "--db" || option == "--listen" || option == "--workers" ||
                                          option == "--posts-per-minute"
                                      ? option + " needs a value"
                                      : "unknown option '" + option + "'");
        // Steps past the value, so the loop goes on at the next option. An option given twice
        // keeps its last value.
        const char* value = argv[++i];
        if (option == "--port") port = wholeNumber(option, value, 0, 65535);
        else if (option == "--db") settings.database = value;
        else if (option == "--listen") listen = value;
        else if (option == "--workers") settings.workers = wholeNumber(option, value, 1, 256);
        else if (option == "--posts-per-minute") settings.postsPerMinute = wholeNumber(option, value, 1, 1000000);
        else refuse("unknown option '" + option + "'");
    }
    if (port < 0) refuse("--port is needed");
    // An empty value after --db is refused here as well.
    if (settings.database.empty()) refuse("--db is needed");
    // The store is named from where the server was started, before it moves to the game's content.
    settings.database = std::filesystem::absolute(settings.database).string();
    // Built from the absolute path, so it too holds after the move: board.db started from /srv
    // gives /srv/board.db.mazes.
    settings.mazes = settings.database + ".mazes";
    // An empty text means the content was found; otherwise it is the message to print.
    const std::string missing = brelt::findGameContent();
    if (!missing.empty()) {
        std::fprintf(stderr, "brelt-board: %s\n", missing.c_str());
        return 1;
    }
    return brelt::server::serveBoard(settings, listen, port);
}
