// The game's requests to the board of times over HTTP (libcurl, bounded in time), their answers
// read from JSON, and the runs kept to post when the board cannot be reached.
#include "board/Board.h"
#include "keep/Keep.h"
#include "state/State.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <curl/curl.h>
#include <nlohmann/json.hpp>

namespace brelt {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A board's answer longer than this is no board's.
constexpr std::size_t largestAnswer = 8u << 20;

// libcurl hands over the body in chunks, so the limit is checked against the sum so far: 8u << 20
// is 8388608 bytes. Returning fewer bytes than were given makes curl_easy_perform fail, which
// leaves the status at 0.
std::size_t takeBytes(char* data, std::size_t size, std::size_t count, void* into) {
    std::string& answer = *static_cast<std::string*>(into);
    if (answer.size() + size * count > largestAnswer) return 0; // ends the transfer
    answer.append(data, size * count);
    return size * count;
}

// One request: its status and body, or why the board could not be reached (status 0).
struct Exchange {
    long status = 0;
    std::string body, unreachable;
};

// libcurl calls this during the transfer, and a nonzero return aborts it. The request then ends
// like any failed one, with status 0.
int checkGiveUp(void* giveUp, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return giveUp && *static_cast<const std::atomic<bool>*>(giveUp) ? 1 : 0;
}

Exchange exchange(const std::string& url, const std::string* posted, const std::atomic<bool>* giveUp) {
    static std::once_flag started;
    // Requests may start on several threads, and libcurl's global setup must be finished before a
    // handle is made.
    std::call_once(started, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    Exchange result;
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.unreachable = "no connection could be made";
        return result;
    }
    // Starts empty so that, after a failure, a text written by libcurl can be told from none. It
    // must outlive the transfer, since libcurl keeps only the pointer.
    char error[CURL_ERROR_SIZE] = "";
    curl_slist* headers = nullptr;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, boardConnectSeconds);
    // Bounds the whole request, connecting included, so the connect limit of 5 seconds lies within
    // these 60. Both constants are long because curl_easy_setopt is variadic and reads a long
    // here.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, boardAnswerSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L); // on a thread of its own: no alarm for the resolver
    // A URL of another scheme, such as file, fails instead of being opened.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, takeBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
    if (giveUp) {
        // Progress calls are off by default; without this checkGiveUp would never run.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkGiveUp);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(giveUp));
    }
    if (posted) {
        headers = curl_slist_append(headers, "Content-Type: application/octet-stream");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        // This option also turns the request into a POST. libcurl does not copy the bytes, so
        // `posted` must stay unchanged until the transfer ends.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, posted->data());
        // The size is given because a run is binary: without it libcurl would stop at the first
        // zero byte.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(posted->size()));
    }
    const CURLcode done = curl_easy_perform(curl);
    // An HTTP error such as 404 is still CURLE_OK here, so its status and body reach answerOf,
    // which decides what they mean.
    if (done == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    else result.unreachable = error[0] ? error : curl_easy_strerror(done);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return result;
}

// Percent-encodes a value for a URL, so "a&b" becomes "a%26b" and cannot start another parameter.
// If libcurl cannot encode it, the result is empty.
std::string escaped(const std::string& text) {
    char* made = curl_easy_escape(nullptr, text.data(), int(text.size()));
    std::string result = made ? made : "";
    curl_free(made);
    return result;
}

// Callers append paths that begin with a slash, so "board//" is cut to "board" first.
std::string withoutSlash(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

// A missing field takes its default, leaving rank 0 for no entry. A field of the wrong type throws
// a json::exception, which the caller must catch.
BoardEntry entryOf(const json& entry) {
    BoardEntry read;
    read.rank = entry.value("rank", 0);
    read.name = entry.value("name", "");
    read.time = entry.value("time", 0.0);
    // The default's type sets the type read: a plain 0 would narrow the run's number to int.
    read.run = entry.value("run", std::int64_t(0));
    return read;
}

// An exchange's answer: the board's JSON read, its refusal's reason, or why it was not reached.
BoardAnswer answerOf(const Exchange& done) {
    BoardAnswer answer;
    if (done.status == 0) {
        answer.reason = "the board cannot be reached: " + done.unreachable;
        return answer;
    }
    try {
        const json body = json::parse(done.body);
        if (done.status >= 200 && done.status < 300) {
            answer.outcome = BoardAnswer::Outcome::Answered;
            answer.board = body.value("board", "");
            // A post's answer carries the rank at its top level, a board's read under "player"; if
            // both are there, the latter wins.
            if (body.contains("rank")) answer.mine = entryOf(body);
            // Only the key's presence counts, not its value.
            answer.bestStays = body.contains("kept");
            if (body.contains("player")) answer.mine = entryOf(body["player"]);
            if (body.contains("entries"))
                for (const json& entry : body["entries"]) answer.entries.push_back(entryOf(entry));
            return answer;
        }
        answer.reason = body.value("error", "");
    } catch (const json::exception&) {
        answer.reason = "";
    }
    // A refusal the board gives a reason for is the run's; anything else (a proxy's page, a
    // server's fault) is the board not answering as one.
    if (done.status >= 400 && done.status < 500 && done.status != 429 && !answer.reason.empty()) {
        // A 400 with an "error" text ends here. A 404 with an HTML page, a 429 or a 503 goes to
        // the other branch.
        answer.outcome = BoardAnswer::Outcome::Refused;
    } else {
        answer.reason = "the board cannot be reached: it answered " + std::to_string(done.status) +
                        (answer.reason.empty() ? "" : " (" + answer.reason + ")");
    }
    return answer;
}

} // namespace

BoardAnswer postRun(const std::string& url, const std::string& name, const std::string& player, const std::string& run,
                    const std::atomic<bool>* giveUp) {
    return answerOf(exchange(withoutSlash(url) + "/runs?name=" + escaped(name) + "&player=" + escaped(player), &run, giveUp));
}

BoardAnswer readBoard(const std::string& url, const std::string& key, const std::string& player,
                      const std::atomic<bool>* giveUp) {
    // An empty player leaves the query out, and the null body makes this a GET.
    return answerOf(exchange(withoutSlash(url) + "/boards/" + escaped(key) + (player.empty() ? "" : "?player=" + escaped(player)),
                             nullptr, giveUp));
}

BoardAnswer fetchRun(const std::string& url, std::int64_t id, const std::atomic<bool>* giveUp) {
    const Exchange done = exchange(withoutSlash(url) + "/runs/" + std::to_string(id), nullptr, giveUp);
    // A fetched run is raw bytes, so it must bypass answerOf, which would try to parse it as JSON.
    if (done.status == 200) {
        BoardAnswer answer;
        answer.outcome = BoardAnswer::Outcome::Answered;
        answer.bytes = done.body;
        return answer;
    }
    return answerOf(done);
}

std::string rankText(const BoardAnswer& answer) {
    return "rank " + std::to_string(answer.mine.rank) + " on " + answer.board + (answer.bestStays ? " (your best stays)" : "");
}

std::string keepToPost(const std::string& folder, const std::string& run) {
    std::error_code error;
    fs::create_directories(folder, error);
    // A folder that already exists is no error.
    if (error) return error.message();
    // The ".brun" ending is what runsToPost looks for; change both together.
    return replaceFileWhole(folder + "/" + digestText(bytesDigest(run)) + ".brun", run);
}

std::vector<std::string> runsToPost(const std::string& folder) {
    std::vector<std::pair<fs::file_time_type, std::string>> found;
    std::error_code error;
    // With the error code given, a folder that does not exist yields no entries instead of
    // throwing, so the list is empty.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() != ".brun" || !entry.is_regular_file(error)) continue;
        found.emplace_back(entry.last_write_time(error), entry.path().string());
    }
    // Pairs compare by write time first, then by path, so files of the same time still come in a
    // fixed order.
    std::sort(found.begin(), found.end());
    std::vector<std::string> files;
    for (const auto& [when, file] : found) files.push_back(file);
    return files;
}

} // namespace brelt
