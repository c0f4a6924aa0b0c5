// A request to the board checked before anything is replayed or kept: the body's size, the name,
// the player's token, the run read as the game reads it, and what the board ranks (wins on the
// game's own levels, of this version, within the longest game).
#include "server/Server.h"
#include "verify/Verify.h"

#include <cctype>
#include <nlohmann/json.hpp>

namespace brelt::server {

namespace {

// A name as the board shows it: 1 to longestName printable ASCII characters.
bool nameFits(const std::string& name) {
    if (name.empty() || name.size() > longestName) return false;
    for (unsigned char c : name)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

} // namespace

bool playerTokenFits(const std::string& token) {
    if (token.size() < shortestToken || token.size() > longestToken) return false;
    for (unsigned char c : token)
        if (!std::isalnum(c) && c != '-' && c != '_') return false;
    return true;
}

namespace {

// The longest key a board of the game's can have, with room: a maze's seed and step, a difficulty.
constexpr std::size_t longestKey = 96;
// A run's number: SQLite's row numbers, at most 18 digits here.
constexpr std::size_t longestRunNumber = 18;

} // namespace

Reply refusal(int status, const std::string& reason) {
    // A reason may quote the run (its version's text): bytes that are no UTF-8 are replaced.
    return Reply{status, nlohmann::json{{"error", reason}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                 "application/json"};
}

bool boardKeyFits(const std::string& key) {
    if (key.empty() || key.size() > longestKey) return false;
    for (unsigned char c : key)
        if (!(std::islower(c) || std::isdigit(c) || c == '-')) return false;
    return true;
}

bool runNumberFits(const std::string& id) {
    return !id.empty() && id.size() <= longestRunNumber && id.find_first_not_of("0123456789") == std::string::npos;
}

Admission admitPost(const std::string& body, const std::string& name, const std::string& player) {
    Admission post;
    const auto refuse = [&post](int status, const std::string& reason) {
        post.refusal = refusal(status, reason);
        return post;
    };
    if (body.size() > largestPostedRun) return refuse(413, "the run is larger than 1 MiB: no run of the game's is");
    if (body.empty()) return refuse(400, "no run was sent");
    if (!nameFits(name)) return refuse(400, "a name is 1 to " + std::to_string(longestName) + " printable characters");
    if (!playerTokenFits(player))
        return refuse(400, "a player is named by a token of " + std::to_string(shortestToken) + " to " +
                               std::to_string(longestToken) + " letters, digits, '-' and '_'");
    const std::string unreadable = readRunBytes(body, post.run);
    if (!unreadable.empty()) return refuse(422, unreadable);
    post.key = boardKey(post.run);
    if (post.key.empty()) return refuse(422, "it was played on a level file of a player's: only the game's own levels are ranked");
    if (post.run.end != GamePhase::Won)
        return refuse(422, "only wins are ranked: it " + endText(post.run.end, post.run.cause, post.run.seconds));
    if (!(post.run.seconds <= longestRankedSeconds))
        return refuse(422, "its game is longer than " + secondsText(longestRankedSeconds) + ": not ranked");
    post.admitted = true;
    return post;
}

} // namespace brelt::server
