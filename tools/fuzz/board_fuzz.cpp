// Fuzz target for the board's request handling: any request (a post's name, token and body, a
// board's key and player, a run's number) must be admitted or refused with a reason as JSON, and
// what is admitted kept in and read back from a real store; never a crash, a hang or undefined
// behaviour. The replay of an admitted run is the game's own step, tried by the suite's tests.
// An input: a first byte for the request, then its fields, each ended by a newline (the last, a
// post's body, runs to the end).
#include "server/Server.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

brelt::server::BoardStore& fuzzStore() {
    static std::string failed;
    static const std::string path = [] {
        char folder[] = "/tmp/brelt-board-fuzz-XXXXXX";
        return std::string(mkdtemp(folder) ? folder : "/tmp") + "/board.db";
    }();
    static brelt::server::BoardStore store(path, failed);
    if (!failed.empty()) __builtin_trap();
    return store;
}

std::string field(const std::string& input, std::size_t& at, bool last = false) {
    const std::size_t end = last ? std::string::npos : input.find('\n', at);
    const std::string taken = input.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? input.size() : end + 1;
    return taken;
}

// Every answer that says it is JSON is JSON, with the reason of a refusal.
void checkReply(const brelt::server::Reply& reply) {
    if (reply.type != "application/json") return;
    const nlohmann::json body = nlohmann::json::parse(reply.body, nullptr, false);
    if (body.is_discarded()) __builtin_trap();
    if (reply.status >= 400 && !body.contains("error")) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brelt::server;
    if (size == 0) return 0;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::size_t at = 0;
    switch (data[0] % 3) {
    case 0: {
        const std::string name = field(input, at), player = field(input, at), body = field(input, at, true);
        Admission post = admitPost(body, name, player);
        if (!post.admitted) {
            checkReply(post.refusal);
            if (post.refusal.status < 400 || post.refusal.status >= 500) __builtin_trap();
            return 0;
        }
        // As though its replay had found it as recorded: kept, and found again on its board.
        const Reply kept = fuzzStore().keep(post.key, player, name, post.run.seconds, body);
        checkReply(kept);
        if (kept.status != 200 && kept.status != 201) __builtin_trap();
        checkReply(fuzzStore().board(post.key, player));
        break;
    }
    case 1: {
        const std::string key = field(input, at), player = field(input, at, true);
        checkReply(fuzzStore().board(key, player));
        break;
    }
    default: checkReply(fuzzStore().run(input)); break;
    }
    return 0;
}
