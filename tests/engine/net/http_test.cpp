// HTTP GET against a server of the test's own on 127.0.0.1; nothing leaves the machine.
#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/core/player_loop.h"
#include "engine/core/test_world.h"
#include "engine/net/http.h"
#include "engine/net/url.h"

using engine::Http;
using engine::HttpAnswer;
using engine::HttpOptions;
using engine::HttpRequest;

namespace {

// A loopback server that answers a few fixed paths, for the life of one test and for at most
// kMaxRequests requests (later ones get 503).
class LoopbackServer {
public:
    static constexpr int kMaxRequests = 32;

    LoopbackServer() {
        // Runs ahead of the routes below. Unhandled passes the request on to its route; the 32nd
        // still gets through and the 33rd is answered here with 503.
        _server.set_pre_routing_handler([this](const httplib::Request&, httplib::Response& res) {
            if (++_requests <= kMaxRequests) return httplib::Server::HandlerResponse::Unhandled;
            res.status = 503;
            return httplib::Server::HandlerResponse::Handled;
        });
        _server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello", "text/plain");
        });
        _server.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            // Sends back the decoded value and then the raw target, so a test can check both what
            // the server understood and what was sent.
            res.set_content(req.get_param_value("v") + "|" + req.target, "text/plain");
        });
        _server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(4096, 'x'), "text/plain");
        });
        _server.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/hello");
        });
        _server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // Holds the answer back for 3 s, or until the destructor sets the flag. The wait gives
            // up the mutex meanwhile, so the destructor can take it, and the predicate covers both
            // a stray wake and a flag set before the wait began.
            std::unique_lock lock(_mutex);
            _wake.wait_for(lock, std::chrono::seconds(3), [this] { return _stopping; });
            res.set_content("late", "text/plain");
        });
        // Takes whichever port is free. Binding here, ahead of the thread, means `_port` is set
        // before Url can be called.
        _port = _server.bind_to_any_port("127.0.0.1");
        // listen_after_bind blocks until the server is stopped, hence a thread of its own.
        _thread = std::thread([this] { _server.listen_after_bind(); });
        // Until the server runs, stopping it would not end its thread.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!_server.is_running() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        {
            // The flag is set under the mutex so that a handler between testing it and falling
            // asleep cannot miss the wake-up.
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _wake.notify_all();
        // Comes after the wake-up, so a waiting /slow handler can finish at once instead of
        // holding up the join for the rest of its 3 s. The join must come before the members go,
        // because destroying a running std::thread ends the process.
        _server.stop();
        _thread.join();
    }

    std::string Url(const std::string& target) const {
        return "http://127.0.0.1:" + std::to_string(_port) + target;
    }

private:
    httplib::Server _server;
    // Atomic because the server may run its handlers on several threads at once.
    std::atomic<int> _requests{0};
    int _port = 0;
    std::thread _thread;
    std::mutex _mutex;
    std::condition_variable _wake;
    // Guarded by `_mutex`, as the handlers read it on the server's threads.
    bool _stopping = false;
};

// Steps frames until `done` holds, for at most five seconds of real time.
template <class Done>
bool StepUntil(engine::TestWorld& world, Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The condition is tested before the clock, so one that already holds needs no frame, and one
    // met by the last step counts even past the deadline.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        world.Step();
        // Gives the network threads real time to work; frames alone could spin through without an
        // answer arriving.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// What a completion saw when it ran. The count shows missing and repeated calls, and a frame of -1
// means it has not run.
struct Received {
    int calls = 0;
    HttpAnswer answer;
    std::thread::id thread;
    int64_t frame = -1;
};

Http::Completion Into(Received& received) {
    // Holds a reference, so the Received must stay alive and in place until its request has ended
    // or been forgotten.
    return [&received](const HttpAnswer& answer) {
        ++received.calls;
        received.answer = answer;
        received.thread = std::this_thread::get_id();
        received.frame = engine::PlayerLoop::FrameIndex();
    };
}

}  // namespace

TEST(HttpGet, AnswersOnTheMainThreadAtTheEndOfAFrame) {
    engine::TestWorld world;
    LoopbackServer server;
    Received received;
    int64_t endOfFrame = -1;
    // Notes the frame number in each late update until the completion has run. If the completion
    // ran earlier in a frame than this system, `calls` would already be 1 and `endOfFrame` would
    // stay one frame behind, failing the comparison below.
    const int system = engine::PlayerLoop::AddSystem(engine::LoopPhase::PostLateUpdate, [&] {
        if (received.calls == 0) endOfFrame = engine::PlayerLoop::FrameIndex();
    });
    HttpRequest request = Http::Get(server.Url("/hello"), Into(received));
    // Real time passes but no frame does. The loopback server can well have answered by now, so a
    // count of 0 shows that delivery waits for a frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(received.calls, 0) << "nothing arrives before a frame ends";
    EXPECT_FALSE(request.IsDone());
    EXPECT_EQ(Http::PendingCount(), 1u);

    ASSERT_TRUE(StepUntil(world, [&] { return received.calls > 0; }));
    engine::PlayerLoop::RemoveSystem(system);
    EXPECT_EQ(received.calls, 1);
    EXPECT_EQ(received.thread, std::this_thread::get_id());
    EXPECT_EQ(received.frame, endOfFrame) << "after the frame's late updates";
    EXPECT_TRUE(received.answer.success) << received.answer.error;
    EXPECT_EQ(received.answer.status, 200);
    EXPECT_EQ(received.answer.text, "hello");
    EXPECT_TRUE(request.IsDone());
    EXPECT_EQ(request.Answer().text, "hello");
    EXPECT_EQ(Http::PendingCount(), 0u);
    world.Step(3);
    EXPECT_EQ(received.calls, 1) << "a completion runs once";
}

TEST(HttpGet, FailuresSayWhyAndKeepNoPartOfAnOverlongAnswer) {
    engine::TestWorld world;
    LoopbackServer server;
    // A status of 0 means that no response came; otherwise the server's status is kept although
    // the request failed. The redirect is reported as 302 and not followed to /hello. The 4096
    // bytes of /big exceed the limit of 1000, so it fails with status 200 and empty text. The last
    // two addresses are refused without being sent, one for its scheme and one for its space.
    const struct {
        std::string url;
        int32_t status;
        const char* error;
        const char* text;
    } cases[] = {
        {server.Url("/missing"), 404, "HTTP status 404", ""},
        {server.Url("/redirect"), 302, "HTTP status 302", ""},
        {server.Url("/big"), 200, "longer than 1000 bytes", ""},
        {"http://127.0.0.1:1/", 0, "could not connect", ""},
        {"ftp://127.0.0.1/", 0, "not sent: only http and https", ""},
        {server.Url("/a b"), 0, "not sent", ""},
    };
    HttpOptions options;
    options.maxAnswerBytes = 1000;
    // Sized once before the loop, because the completions keep references to the elements and
    // growing the vector would move them.
    std::vector<Received> received(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        Http::Get(cases[i].url, Into(received[i]), options);
    EXPECT_EQ(received[4].calls, 0) << "a refused address also answers at a frame's end";
    ASSERT_TRUE(StepUntil(world, [&] { return Http::PendingCount() == 0; }));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const HttpAnswer& a = received[i].answer;
        EXPECT_EQ(received[i].calls, 1) << cases[i].url;
        EXPECT_FALSE(a.success) << cases[i].url;
        EXPECT_EQ(a.status, cases[i].status) << cases[i].url;
        EXPECT_NE(a.error.find(cases[i].error), std::string::npos)
            << cases[i].url << ": " << a.error;
        EXPECT_EQ(a.text, cases[i].text) << cases[i].url;
    }
}

TEST(HttpGet, ASlowServerEndsTheRequestAtItsTimeout) {
    engine::TestWorld world;
    LoopbackServer server;
    Received received;
    HttpOptions options;
    // Well below the 3 s for which /slow holds its answer and the 5 s for which StepUntil waits,
    // so the timeout is what ends the request.
    options.timeoutSeconds = 0.2f;
    Http::Get(server.Url("/slow"), Into(received), options);
    ASSERT_TRUE(StepUntil(world, [&] { return received.calls > 0; }));
    EXPECT_FALSE(received.answer.success);
    EXPECT_NE(received.answer.error.find("timed out after 0.2 s"), std::string::npos)
        << received.answer.error;
}

TEST(HttpGet, EscapedQueryValuesReachTheServerWhole) {
    engine::TestWorld world;
    LoopbackServer server;
    // Holds characters that would end or split a query value if sent as they are, a "/../" that
    // must not be resolved as a path, and one two-byte UTF-8 character.
    const std::string value = "a b&c=d/../e?#\xC3\xA9";
    Received received;
    Http::Get(server.Url("/echo?v=" + engine::EscapeUrlValue(value) + "&w=1"), Into(received));
    ASSERT_TRUE(StepUntil(world, [&] { return received.calls > 0; }));
    ASSERT_TRUE(received.answer.success) << received.answer.error;
    // The decoded value comes first, then the target as sent: a space is %20 and not "+", dots
    // stay as they are, and &w=1 remains a separate parameter.
    EXPECT_EQ(received.answer.text, value + "|/echo?v=a%20b%26c%3Dd%2F..%2Fe%3F%23%C3%A9&w=1");
}

TEST(HttpGet, ManyRequestsAtOnceAllEnd) {
    engine::TestWorld world;
    LoopbackServer server;
    // Nine requests stay well under the server's limit of 32, so a 503 cannot be the cause of a
    // failure here.
    std::vector<Received> received(9);
    for (auto& r : received) Http::Get(server.Url("/hello"), Into(r));
    ASSERT_TRUE(StepUntil(world, [&] { return Http::PendingCount() == 0; }));
    for (const auto& r : received) {
        EXPECT_EQ(r.calls, 1);
        EXPECT_EQ(r.answer.text, "hello");
    }
}

TEST(HttpGet, AnEngineResetForgetsRequestsWithoutCallingBack) {
    engine::TestWorld world;
    LoopbackServer server;
    Received slow, refused;
    HttpRequest request = Http::Get(server.Url("/slow"), Into(slow));
    Http::Get("nonsense", Into(refused));
    // One frame delivers the refused address, while /slow is still held by the server. That leaves
    // exactly one request for the reset to forget.
    world.Step();
    EXPECT_EQ(refused.calls, 1);
    engine::ResetEngine();
    EXPECT_EQ(Http::PendingCount(), 0u);
    world.Step(3);
    EXPECT_EQ(slow.calls, 0);
    // The handle of a forgotten request does not turn done, so a loop waiting on IsDone across a
    // reset would not end.
    EXPECT_FALSE(request.IsDone());
}
