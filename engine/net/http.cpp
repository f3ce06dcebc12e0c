/*
 * Runs GET requests on worker threads and hands their answers to the main thread at the end of a
 * frame. Http::Get queues a request, StartWaiting gives it a thread when a place is free, and Work
 * stores the answer and sets a flag that Pump polls. Pump then runs the completion, or fails a
 * request past its deadline and keeps it as an orphan until its thread ends. The registry belongs
 * to the main thread; a worker uses its own request's state.
 */
#include "engine/net/http.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/net/url.h"

namespace engine {

namespace detail {

// The worker holds a raw pointer to this, so an owner must stay until the thread is joined;
// destroying a joinable std::thread would also end the program.
struct HttpRequestState {
    using Clock = std::chrono::steady_clock;

    HttpAddress address;
    HttpOptions options;
    Http::Completion completion;
    Clock::time_point deadline;

    // Written by the worker before it sets `finished`; read by the main thread after.
    HttpAnswer workerAnswer;
    std::atomic<bool> finished{false};
    std::thread worker;

    // The client of the running request, so that the main thread can break it off.
    std::mutex clientMutex;
    httplib::Client* client = nullptr;
    bool stopped = false;

    // Main thread only.
    bool done = false;
    HttpAnswer answer;
};

}  // namespace detail

namespace {

using detail::HttpRequestState;
using State = std::shared_ptr<HttpRequestState>;

// At most this many requests run at once; the others wait their turn.
constexpr size_t kMaxRunning = 4;

struct Registry {
    std::vector<State> waiting;  // not started yet
    std::vector<State> running;  // started, completion not run
    std::vector<State> orphans;  // completed by their deadline, worker still finishing
    bool hooked = false;
};

// Never destroyed: workers may still be finishing while the program exits.
Registry& R() {
    static auto* registry = new Registry();
    return *registry;
}

std::string Seconds(float seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(seconds));
    return text;
}

std::string TimedOut(const HttpRequestState& s) {
    return "timed out after " + Seconds(s.options.timeoutSeconds) + " s";
}

std::string Describe(httplib::Error error) {
    switch (error) {
        case httplib::Error::Connection:
            return "could not connect";
        case httplib::Error::Read:
            return "the answer could not be read";
        case httplib::Error::Write:
            return "the request could not be sent";
        case httplib::Error::Canceled:
            return "the request was broken off";
        case httplib::Error::SSLConnection:
            return "the secure connection failed";
        case httplib::Error::SSLLoadingCerts:
            return "the certificates could not be loaded";
        case httplib::Error::SSLServerVerification:
            return "the server's certificate was not accepted";
        default:
            return "the request failed (" + httplib::to_string(error) + ")";
    }
}

std::chrono::microseconds Remaining(const HttpRequestState& s) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
        s.deadline - HttpRequestState::Clock::now());
    return std::max(left, std::chrono::microseconds(1000));
}

HttpAnswer Fetch(HttpRequestState& s) {
    HttpAnswer answer;
    httplib::Client client(s.address.scheme + "://" + s.address.host + ":" +
                           std::to_string(s.address.port));
    {
        // Checking and publishing share one lock: BreakOff either set the flag first, and the
        // fetch ends here, or it finds the client and stops it.
        std::lock_guard lock(s.clientMutex);
        if (s.stopped) {
            answer.error = "the request was broken off";
            return answer;
        }
        s.client = &client;
    }
    // The client's own timeouts fall later than the deadline, which the main thread keeps (it
    // breaks the request off), so that a request ends as timed out whichever comes first.
    const auto left = Remaining(s) + std::chrono::milliseconds(500);
    client.set_connection_timeout(left);
    client.set_read_timeout(left);
    client.set_write_timeout(left);
    client.set_follow_location(false);
    client.set_keep_alive(false);
    client.enable_server_certificate_verification(true);

    std::string body;
    bool tooLong = false;
    bool late = false;
    const size_t cap = s.options.maxAnswerBytes;
    auto result = client.Get(
        s.address.target, httplib::Headers{},
        [&](const httplib::Response& response) {
            answer.status = response.status;
            return true;
        },
        [&](const char* data, size_t length) {
            // The body never exceeds the cap, so the subtraction cannot wrap, while a sum could.
            // With a cap of 100 and 80 bytes held, a chunk of 20 is taken and one of 21 refused.
            if (length > cap - body.size()) {
                tooLong = true;
                return false;
            }
            // A server that trickles bytes need not trip the read timeout, so each chunk checks
            // the deadline too.
            if (HttpRequestState::Clock::now() > s.deadline) {
                late = true;
                return false;
            }
            body.append(data, length);
            return true;
        });
    {
        std::lock_guard lock(s.clientMutex);
        // The client is a local; clearing the pointer under the lock keeps BreakOff from stopping
        // it after it is gone.
        s.client = nullptr;
    }
    // Refusing a chunk also makes the library report a failure, so the reasons noted here are
    // tested first.
    if (tooLong) {
        answer.error = "the answer is longer than " + std::to_string(cap) + " bytes";
    } else if (late || (!result && HttpRequestState::Clock::now() >= s.deadline)) {
        answer.error = TimedOut(s);
    } else if (!result) {
        answer.error = Describe(result.error());
    } else {
        answer.status = result->status;
        answer.success = result->status >= 200 && result->status < 300;
        answer.text = std::move(body);
        if (!answer.success) answer.error = "HTTP status " + std::to_string(result->status);
    }
    return answer;
}

void Work(HttpRequestState* s) {
    HttpAnswer answer;
    // An exception leaving a thread's function would end the program, so a standard one becomes a
    // failed answer with status 0.
    try {
        answer = Fetch(*s);
    } catch (const std::exception& error) {
        answer = HttpAnswer{};
        answer.error = error.what();
    }
    s->workerAnswer = std::move(answer);
    // Must come last: the release pairs with the acquire in Pump, so a reader that sees the flag
    // also sees the answer.
    s->finished.store(true, std::memory_order_release);
}

void BreakOff(HttpRequestState& s) {
    std::lock_guard lock(s.clientMutex);
    s.stopped = true;
    if (s.client) s.client->stop();
}

void Join(HttpRequestState& s) {
    if (s.worker.joinable()) s.worker.join();
}

void Complete(const State& s, HttpAnswer answer) {
    // Set before the completion runs, so a handle read inside it already shows the answer.
    s->done = true;
    s->answer = std::move(answer);
    auto completion = std::move(s->completion);
    s->completion = nullptr;
    if (!completion) return;
    try {
        completion(s->answer);
    } catch (const std::exception& error) {
        Debug::LogError(std::string("An error escaped an HTTP completion: ") + error.what());
    }
}

void StartWaiting() {
    auto& r = R();
    while (!r.waiting.empty() && r.running.size() < kMaxRunning) {
        State s = r.waiting.front();
        r.waiting.erase(r.waiting.begin());
        s->worker = std::thread(Work, s.get());
        r.running.push_back(std::move(s));
    }
}

// Runs the completions of the requests that ended before this pass; requests made by those
// completions wait for a later frame.
void Pump() {
    auto& r = R();
    // An orphan's completion was handled at its deadline, so its late answer is dropped and just
    // the thread is collected.
    std::erase_if(r.orphans, [](const State& s) {
        if (!s->finished.load(std::memory_order_acquire)) return false;
        Join(*s);
        return true;
    });
    std::vector<State> ended;
    std::vector<State> timedOut;
    // The flag is tested before the deadline, so an answer already in wins over a timeout.
    // Requests are sorted out before completions run, because a completion may call Http::Get and
    // change these lists.
    std::erase_if(r.running, [&](const State& s) {
        if (s->finished.load(std::memory_order_acquire)) {
            ended.push_back(s);
            return true;
        }
        if (HttpRequestState::Clock::now() > s->deadline) {
            timedOut.push_back(s);
            return true;
        }
        return false;
    });
    // With four running and two ended, two waiting requests start now, ahead of those the
    // completions add.
    StartWaiting();
    for (const State& s : ended) {
        Join(*s);
        Complete(s, std::move(s->workerAnswer));
    }
    for (const State& s : timedOut) {
        // Joining here could hold up the frame until the worker notices the stop, so the request
        // is parked as an orphan.
        BreakOff(*s);
        r.orphans.push_back(s);
        HttpAnswer answer;
        answer.error = TimedOut(*s);
        Complete(s, std::move(answer));
    }
}

void ForgetAll() {
    auto& r = R();
    // All are told to stop before the first join, so the threads wind down side by side.
    for (auto* list : {&r.running, &r.orphans})
        for (const State& s : *list) BreakOff(*s);
    for (auto* list : {&r.running, &r.orphans})
        for (const State& s : *list) Join(*s);
    r.waiting.clear();
    r.running.clear();
    r.orphans.clear();
}

void Hook() {
    auto& r = R();
    if (r.hooked) return;
    r.hooked = true;
    PlayerLoop::AddSystem(LoopPhase::EndOfFrame, Pump, 10);
    PlayerLoop::AddResetHook(ForgetAll);
}

}  // namespace

bool HttpRequest::IsDone() const { return _state && _state->done; }

const HttpAnswer& HttpRequest::Answer() const {
    static const HttpAnswer none;
    return IsDone() ? _state->answer : none;
}

HttpRequest Http::Get(const std::string& url, Completion completion, const HttpOptions& options) {
    Hook();
    auto s = std::make_shared<HttpRequestState>();
    s->options = options;
    s->completion = std::move(completion);
    // NaN, infinite and negative timeouts become 0, and the upper limit keeps the conversion to
    // clock ticks in range.
    const double seconds =
        std::isfinite(options.timeoutSeconds)
            ? std::clamp(static_cast<double>(options.timeoutSeconds), 0.0, 86400.0)
            : 0.0;
    // The time starts here, so waiting for a free place counts towards it.
    s->deadline = HttpRequestState::Clock::now() +
                  std::chrono::duration_cast<HttpRequestState::Clock::duration>(
                      std::chrono::duration<double>(seconds));
    std::string error;
    if (!TryParseHttpAddress(url, s->address, error)) {
        // A refused address joins the running list already finished and without a thread; Join
        // skips it, and a later Pump delivers the error outside this call.
        s->workerAnswer.error = "not sent: " + error;
        s->finished.store(true, std::memory_order_release);
        R().running.push_back(s);
    } else {
        R().waiting.push_back(s);
        StartWaiting();
    }
    return HttpRequest(s);
}

size_t Http::PendingCount() { return R().waiting.size() + R().running.size(); }

}  // namespace engine
