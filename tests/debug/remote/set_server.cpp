/*
 * Runs an HTTP server on its own thread and lets the test thread set its answers and read back
 * what it was asked. One GET handler takes every path: it records the request target, then looks
 * that target up in the answer table. Handler and test share the table and the list under one
 * mutex. The constructor binds before it starts the thread, so the port is known by then; the
 * destructor stops the server, which ends the thread it then joins.
 */
#include "set_server.h"

#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace debug_test {

struct SetServer::State {
    httplib::Server server;
    int port = 0;
    std::thread thread;
    std::mutex mutex;
    std::map<std::string, std::pair<int, std::string>> answers;
    std::vector<std::string> targets;
};

SetServer::SetServer() : _state(std::make_unique<State>()) {
    State& s = *_state;
    s.server.Get(R"(/.*)", [&s](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(s.mutex);
        // Recorded before the lookup, so a target answered with 404 is listed too. The target
        // keeps its query string, so one path with two queries needs two answers.
        s.targets.push_back(req.target);
        const auto found = s.answers.find(req.target);
        if (found == s.answers.end()) {
            res.status = 404;
            return;
        }
        res.status = found->second.first;
        res.set_content(found->second.second, "application/json");
    });
    s.port = s.server.bind_to_any_port("127.0.0.1");
    s.thread = std::thread([&s] { s.server.listen_after_bind(); });
    // Polls for five seconds at most, so that a request sent right after construction finds the
    // server running.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!s.server.is_running() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

SetServer::~SetServer() {
    _state->server.stop();
    _state->thread.join();
}

std::string SetServer::Base() const { return "http://127.0.0.1:" + std::to_string(_state->port); }

void SetServer::Answer(const std::string& target, std::string body, int status) {
    std::lock_guard lock(_state->mutex);
    _state->answers[target] = {status, std::move(body)};
}

std::vector<std::string> SetServer::Targets() {
    std::lock_guard lock(_state->mutex);
    return _state->targets;
}

}  // namespace debug_test
