// The analytics services the game reports to: the publisher's analytics (events and money
// transactions), the app-analytics service, the social network's app events and the
// attribution service. On this machine they are simulated (simulated_analytics.h).
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "engine/core/dictionary.h"
#include "engine/reflect/reflect.h"

namespace engine::sdk {

/// A parameter value of an analytics event.
using ParameterValue = std::variant<std::string, int64_t, double>;
/// Named event parameters, in the order they were set.
using EventParameters = Dictionary<std::string, ParameterValue>;
/// Named text parameters, in the order they were set.
using TextParameters = Dictionary<std::string, std::string>;

/// The publisher's analytics package (its remote configuration is IRemoteConfiguration).
class IPublisherAnalytics {
public:
    virtual ~IPublisherAnalytics() = default;
    /// Sends an event of `type` at `levelNumber` with `parameters`.
    virtual void Event(const std::string& type, int32_t levelNumber,
                       const TextParameters& parameters) = 0;
    /// Sends a money transaction: `amount` changed at `levelNumber`, leaving `finalAmount`.
    virtual void MoneyTransaction(const std::string& type, int32_t levelNumber, int64_t amount,
                                  int64_t finalAmount, const std::string& source) = 0;
};

/// The answer of the app-analytics dependency check.
enum class DependencyStatus : int32_t {
    Available = 0,
    UnavailableDisabled = 1,
    UnavailableInvalid = 2,
    UnavailableMissing = 3,
    UnavailablePermission = 4,
    UnavailableUpdating = 5,
    UnavailableUpdateRequired = 6,
    UnavailableOther = 7,
};
REFLECT_ENUM(DependencyStatus, Available, UnavailableDisabled, UnavailableInvalid,
             UnavailableMissing, UnavailablePermission, UnavailableUpdating,
             UnavailableUpdateRequired, UnavailableOther)

/// The app-analytics service.
class IAppAnalytics {
public:
    virtual ~IAppAnalytics() = default;
    /// Checks (and repairs) what the service needs; `continuation` runs once with the answer
    /// on the thread that completes the check, which is not the main thread: it may only call
    /// SetCollectionEnabled, TakeDefaultInstance and the engine log.
    virtual void CheckAndFixDependencies(std::function<void(DependencyStatus)> continuation) = 0;
    /// Switches data collection on or off; safe from any thread.
    virtual void SetCollectionEnabled(bool enabled) = 0;
    virtual bool IsCollectionEnabled() const = 0;
    /// Takes the service's default instance, which starts it; safe from any thread.
    virtual void TakeDefaultInstance() = 0;
    /// Logs event `name` with `parameters`.
    virtual void LogEvent(const std::string& name, const EventParameters& parameters) = 0;
};

/// The social network's app-events service.
class ISocialEvents {
public:
    virtual ~ISocialEvents() = default;
    virtual bool IsInitialized() = 0;
    /// Starts the service; `onInitialized` (when given) runs once it is up, on the main thread
    /// at the end of a frame.
    virtual void Init(std::function<void()> onInitialized) = 0;
    /// Reports that the application is active.
    virtual void ActivateApp() = 0;
    virtual void SetAdvertiserTrackingEnabled(bool enabled) = 0;
    /// Logs app event `name` with an optional value to sum and `parameters`.
    virtual void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                             const EventParameters& parameters) = 0;
};

/// The attribution service.
class IAttribution {
public:
    virtual ~IAttribution() = default;
    /// Tracks the event of `token` (no revenue, no receipt).
    virtual void TrackEvent(const std::string& token) = 0;
};

}  // namespace engine::sdk
