/*
 * Each method here records its call and then at most changes a flag, so a call's effect shows in
 * the call log and the getters. Two answers come later. A dependency check gets a new thread,
 * which runs the continuation and is held until WaitForChecks joins it, while a social Init goes
 * through the delivery queue and turns _initialized on when delivered. Calls made before that are
 * still recorded, but marked as not initialised.
 */
#include "engine/sdk/simulated_analytics.h"

#include "engine/core/log.h"
#include "engine/sdk/call_log.h"
#include "engine/sdk/detail/deliveries.h"
#include "engine/sdk/detail/text.h"

namespace engine::sdk {

void SimulatedPublisherAnalytics::Event(const std::string& type, int32_t levelNumber,
                                        const TextParameters& parameters) {
    CallLog::RecordCall("publisherAnalytics", "Event",
                        {type, std::to_string(levelNumber), detail::Text(parameters)});
}

void SimulatedPublisherAnalytics::MoneyTransaction(const std::string& type, int32_t levelNumber,
                                                   int64_t amount, int64_t finalAmount,
                                                   const std::string& source) {
    CallLog::RecordCall("publisherAnalytics", "MoneyTransaction",
                        {type, std::to_string(levelNumber), std::to_string(amount),
                         std::to_string(finalAmount), source});
}

// Destroying a std::thread that is still joinable ends the program, so the threads are joined
// before _checks goes.
SimulatedAppAnalytics::~SimulatedAppAnalytics() { WaitForChecks(); }

void SimulatedAppAnalytics::CheckAndFixDependencies(
    std::function<void(DependencyStatus)> continuation) {
    CallLog::RecordCall("appAnalytics", "CheckAndFixDependencies");
    // Copied before the thread starts, so a later Apply or Reset cannot change this check's answer
    // or race with it.
    const DependencyStatus status = _scenario.dependencyStatus;
    // The name is looked up here: the type registry is for the main thread.
    _checks.emplace_back([status, name = detail::Name(status),
                          continuation = std::move(continuation)] {
        // The answer is recorded before the continuation runs, and also when there is no
        // continuation.
        CallLog::RecordAnswer("appAnalytics", "DependenciesChecked", {name});
        if (!continuation) return;
        // An exception leaving a thread's function would terminate the program, so it is logged
        // here instead.
        try {
            continuation(status);
        } catch (const std::exception& error) {
            Debug::LogError(std::string("An error escaped the dependency check's continuation: ") +
                            error.what());
        }
    });
}

void SimulatedAppAnalytics::SetCollectionEnabled(bool enabled) {
    CallLog::RecordCall("appAnalytics", "SetCollectionEnabled", {detail::Bool(enabled)});
    // Atomic, because a continuation may set this on a check's thread while another thread reads
    // it.
    _collecting.store(enabled);
}

void SimulatedAppAnalytics::TakeDefaultInstance() {
    CallLog::RecordCall("appAnalytics", "TakeDefaultInstance");
    _instance.store(true);
}

void SimulatedAppAnalytics::LogEvent(const std::string& name, const EventParameters& parameters) {
    CallLog::RecordCall("appAnalytics", "LogEvent", {name, detail::Text(parameters)});
}

// Finished threads stay in _checks until this joins them. A continuation must not call it, since a
// thread cannot join itself, and _checks has no lock.
void SimulatedAppAnalytics::WaitForChecks() {
    for (auto& check : _checks)
        if (check.joinable()) check.join();
    _checks.clear();
}

void SimulatedAppAnalytics::Reset() {
    // Must come first: a continuation still running could switch collection on or take the
    // instance after the lines below cleared them.
    WaitForChecks();
    _scenario = AppAnalyticsScenario{};
    _collecting.store(false);
    _instance.store(false);
}

bool SimulatedSocialEvents::IsInitialized() {
    CallLog::RecordCall("socialEvents", "IsInitialized", {}, detail::Bool(_initialized));
    return _initialized;
}

void SimulatedSocialEvents::Init(std::function<void()> onInitialized) {
    CallLog::RecordCall("socialEvents", "Init");
    // With initDelay 2, a first Init is queued with delay 2 and one made after it completed with
    // delay 0; both take the delivery path.
    detail::Deliver(_initialized ? 0.0 : _scenario.initDelay,
                    [this, onInitialized = std::move(onInitialized)] {
                        // Set before the callback, so code in onInitialized that asks
                        // IsInitialized gets true.
                        _initialized = true;
                        CallLog::RecordAnswer("socialEvents", "Initialized");
                        if (onInitialized) onInitialized();
                    });
}

void SimulatedSocialEvents::ActivateApp() {
    CallLog::RecordCall("socialEvents", "ActivateApp", {}, _initialized ? "" : "not initialised");
}

void SimulatedSocialEvents::SetAdvertiserTrackingEnabled(bool enabled) {
    CallLog::RecordCall("socialEvents", "SetAdvertiserTrackingEnabled", {detail::Bool(enabled)});
    _tracking = enabled;
}

void SimulatedSocialEvents::LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                                        const EventParameters& parameters) {
    // An absent value is logged as "no value", which keeps it distinct from a sum of 0.
    CallLog::RecordCall(
        "socialEvents", "LogAppEvent",
        {name, valueToSum ? detail::Number(*valueToSum) : "no value", detail::Text(parameters)},
        _initialized ? "" : "not initialised");
}

void SimulatedSocialEvents::Apply(const SocialEventsScenario& scenario) {
    _scenario = scenario;
    // A scenario can start the service initialised without Init; one that does not also undoes an
    // earlier Init.
    _initialized = scenario.initialised;
}

void SimulatedSocialEvents::Reset() {
    Apply(SocialEventsScenario{});
    _tracking = false;
}

void SimulatedAttribution::TrackEvent(const std::string& token) {
    CallLog::RecordCall("attribution", "TrackEvent", {token});
}

}  // namespace engine::sdk
