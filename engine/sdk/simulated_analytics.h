// The analytics services as simulated on this machine: each records every call in the call log
// and sends nothing anywhere. The app-analytics dependency check answers the scenario's status
// on a thread of its own; the social service's start completes after the scenario's delay.
#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/sdk/analytics.h"
#include "engine/sdk/scenario.h"

namespace engine::sdk {

class SimulatedPublisherAnalytics final : public IPublisherAnalytics {
public:
    void Event(const std::string& type, int32_t levelNumber,
               const TextParameters& parameters) override;
    void MoneyTransaction(const std::string& type, int32_t levelNumber, int64_t amount,
                          int64_t finalAmount, const std::string& source) override;
};

class SimulatedAppAnalytics final : public IAppAnalytics {
public:
    ~SimulatedAppAnalytics() override;

    void CheckAndFixDependencies(std::function<void(DependencyStatus)> continuation) override;
    void SetCollectionEnabled(bool enabled) override;
    bool IsCollectionEnabled() const override { return _collecting.load(); }
    void TakeDefaultInstance() override;
    void LogEvent(const std::string& name, const EventParameters& parameters) override;

    /// Whether the default instance was taken.
    bool HasDefaultInstance() const { return _instance.load(); }
    /// Waits until every dependency check has run its continuation. Main thread.
    void WaitForChecks();

    void Apply(const AppAnalyticsScenario& scenario) { _scenario = scenario; }
    /// Waits for the checks, then forgets the instance, the collection switch and the scenario.
    void Reset();

private:
    AppAnalyticsScenario _scenario;
    std::vector<std::thread> _checks;
    std::atomic<bool> _collecting{false};
    std::atomic<bool> _instance{false};
};

class SimulatedSocialEvents final : public ISocialEvents {
public:
    bool IsInitialized() override;
    void Init(std::function<void()> onInitialized) override;
    void ActivateApp() override;
    void SetAdvertiserTrackingEnabled(bool enabled) override;
    void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                     const EventParameters& parameters) override;

    bool AdvertiserTracking() const { return _tracking; }

    void Apply(const SocialEventsScenario& scenario);
    void Reset();

private:
    SocialEventsScenario _scenario;
    bool _initialized = false;
    bool _tracking = false;
};

class SimulatedAttribution final : public IAttribution {
public:
    void TrackEvent(const std::string& token) override;
};

}  // namespace engine::sdk
