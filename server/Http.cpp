// The board over HTTP (cpp-httplib): the three requests routed to the service, a body over the
// limit refused unread, and a stop on SIGTERM or SIGINT that answers what it has taken first.
#include "server/Server.h"
#include "verify/Verify.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <httplib.h>
#include <pthread.h>
#include <sys/socket.h>

namespace brelt::server {

namespace {

// Threads that take requests: enough that reads are answered while every worker verifies and the
// posts that wait for them hold theirs.
constexpr int requestThreads = 96;
// Seconds a client may take to send its request, or to read the answer.
constexpr int clientSeconds = 10;

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void answer(httplib::Response& response, const Reply& reply) {
    response.status = reply.status;
    response.set_content(reply.body, reply.type.c_str());
}

} // namespace

int serveBoard(const BoardSettings& settings, const std::string& listen, int port) {
    // Every thread started from here on leaves SIGTERM and SIGINT to the one that waits for them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client gone before its answer is written, or standard output closed, ends no server.
    std::signal(SIGPIPE, SIG_IGN);

    std::string failed;
    BoardService service(settings, failed);
    if (!failed.empty()) {
        std::fprintf(stderr, "brelt-board: %s\n", failed.c_str());
        return 1;
    }
    httplib::Server server;
    server.new_task_queue = [] { return new httplib::ThreadPool(requestThreads); };
    server.set_payload_max_length(largestPostedRun);
    server.set_read_timeout(clientSeconds, 0);
    server.set_write_timeout(clientSeconds, 0);
    server.Post("/runs", [&service](const httplib::Request& request, httplib::Response& response) {
        answer(response, service.post(request.body, request.get_param_value("name"), request.get_param_value("player"),
                                      request.remote_addr, steadySeconds()));
    });
    server.Get(R"(/boards/([^/]+))", [&service](const httplib::Request& request, httplib::Response& response) {
        answer(response, service.board(request.matches[1], request.get_param_value("player")));
    });
    server.Get(R"(/runs/([^/]+))", [&service](const httplib::Request& request, httplib::Response& response) {
        answer(response, service.run(request.matches[1]));
    });
    // What the routes did not answer: a body over the limit (refused unread), an unknown path.
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (!response.body.empty()) return;
        const std::string why = response.status == 413 ? "the run is larger than 1 MiB: no run of the game's is"
                                : response.status == 404 ? "the board answers POST /runs, GET /boards/KEY and GET /runs/ID"
                                                         : "the request could not be read";
        response.set_content(refusal(response.status, why).body, "application/json");
    });

    // The library listens with a queue of five connections waiting to be taken: a burst of players
    // beyond that would be turned away. Its socket is kept here to listen again with the system's
    // own limit (Linux takes a second listen() as a new length of the queue).
    int listening = -1;
    server.set_socket_options([&listening](socket_t socket) {
        httplib::default_socket_options(socket);
        listening = socket;
    });
    const int bound = port == 0 ? server.bind_to_any_port(listen) : (server.bind_to_port(listen, port) ? port : -1);
    if (bound > 0 && (listening < 0 || ::listen(listening, SOMAXCONN) != 0))
        std::fprintf(stderr, "brelt-board: the queue of connections stays at the library's five\n");
    if (bound <= 0) {
        std::fprintf(stderr, "brelt-board: cannot listen on %s:%d\n", listen.c_str(), port);
        return 1;
    }
    std::printf("brelt-board: listening on %s:%d\n", listen.c_str(), bound);
    std::fflush(stdout);

    std::atomic<bool> served{false};
    std::thread stopper([&] {
        const timespec every{0, 200 * 1000 * 1000};
        while (!served) {
            if (sigtimedwait(&stopSignals, nullptr, &every) > 0) {
                server.stop();
                return;
            }
        }
    });
    server.listen_after_bind(); // until stopped; the requests taken are answered before it returns
    served = true;
    stopper.join();
    std::printf("brelt-board: stopped after %llu runs verified in %.3f s of replay\n",
                static_cast<unsigned long long>(service.runsVerified()), service.verifyingSeconds());
    return 0;
}

} // namespace brelt::server
