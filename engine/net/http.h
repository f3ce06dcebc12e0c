// HTTP GET requests answered on the main thread. A request runs on a worker thread; its answer
// becomes visible, and its completion runs, at the end of a frame of the player loop (the
// EndOfFrame phase) after the answer arrived. Every request ends: with the answer, with a
// failure the server or the network gave, or with a failure of its own limits (its time or its
// size). Redirections are not followed. An engine reset forgets every request without calling
// its completion. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

/// What a request ended with.
struct HttpAnswer {
    bool success = false;  // a 2xx answer that arrived whole within the limits
    int32_t status = 0;    // the HTTP status; 0 when none arrived
    std::string text;      // the answer's body (empty when it broke a limit)
    std::string error;     // why it failed, in words; empty on success
};

/// The limits of one request.
struct HttpOptions {
    /// Seconds of real time from the call to the answer, connecting included.
    float timeoutSeconds = 10.0f;
    /// The longest body taken, in bytes after decompression; a longer answer fails.
    size_t maxAnswerBytes = size_t{1} << 20;
};

namespace detail {
struct HttpRequestState;
}

/// A handle of one request; copies share it.
class HttpRequest {
public:
    HttpRequest() = default;
    explicit HttpRequest(std::shared_ptr<detail::HttpRequestState> state)
        : _state(std::move(state)) {}

    /// Refers to a request (a default handle does not).
    bool IsValid() const { return _state != nullptr; }
    /// Whether the answer is visible: from the end of the frame it arrived in.
    bool IsDone() const;
    /// The answer once done; an empty failed answer before.
    const HttpAnswer& Answer() const;

private:
    std::shared_ptr<detail::HttpRequestState> _state;
};

class Http {
public:
    using Completion = std::function<void(const HttpAnswer&)>;

    /// Sends GET `url` and calls `completion` (when given) once with the answer, on the main
    /// thread at the end of a frame, never during this call. An address TryParseHttpAddress
    /// refuses is not sent: the request fails with the reason. Values put into the address
    /// must be escaped with EscapeUrlValue. An error escaping `completion` is logged.
    static HttpRequest Get(const std::string& url, Completion completion = {},
                           const HttpOptions& options = {});

    /// Requests whose completion has not run yet.
    static size_t PendingCount();
};

}  // namespace engine
