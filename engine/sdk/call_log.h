// The record of what the game asked of the simulated outside services, and of what they
// answered, in the order it happened. Tests read it; the runner prints it.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine::sdk {

struct ServiceCall {
    std::string service;  // "adverts", "publisherAnalytics", "remoteConfig", "appAnalytics",
                          // "socialEvents", "attribution", "review", "haptics"
    std::string name;     // the operation called, or the answer delivered
    std::vector<std::string> arguments;
    std::string result;   // what the call answered, when it answers something
    bool answer = false;  // delivered by the service, not called by the game

    /// "service.Name(a, b)" (" = result" when there is one) for a call, "service -> Name(a, b)"
    /// for an answer.
    std::string ToString() const;
    bool operator==(const ServiceCall&) const = default;
};

class CallLog {
public:
    /// Appends an entry; safe from any thread. Past kMaxEntries the oldest entries go.
    static void Record(ServiceCall call);
    /// Records a call made to `service`.
    static void RecordCall(std::string service, std::string name,
                           std::vector<std::string> arguments = {}, std::string result = {});
    /// Records an answer `service` delivered.
    static void RecordAnswer(std::string service, std::string name,
                             std::vector<std::string> arguments = {});
    static std::vector<ServiceCall> Entries();
    /// The calls (not the answers) made to `service`, or to every service when it is empty.
    static std::vector<ServiceCall> Calls(std::string_view service = {});
    /// One line per entry (ToString), runs of equal lines folded into one ending " (xN)".
    static std::vector<std::string> Lines();
    /// Entries dropped because the log was full.
    static size_t Dropped();
    static void Clear();

    static constexpr size_t kMaxEntries = 100000;
};

}  // namespace engine::sdk
