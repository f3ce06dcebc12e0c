// The device services as simulated on this machine. The review flow's steps end after the
// scenario's delay with its error codes; the haptics package plays nothing and records each
// effect (with the answer "off" while its global switch is off).
#pragma once
#include <cstdint>
#include <memory>
#include <set>

#include "engine/sdk/device.h"
#include "engine/sdk/scenario.h"

namespace engine::sdk {

class SimulatedStoreReview final : public IStoreReview {
public:
    ReviewOperation RequestReviewFlow() override;
    ReviewOperation LaunchReviewFlow(const std::shared_ptr<const ReviewInfo>& info) override;

    ReviewScenario& Scenario() { return _scenario; }
    void Apply(const ReviewScenario& scenario) { _scenario = scenario; }
    void Reset();

private:
    ReviewOperation Finish(ReviewErrorCode error, std::shared_ptr<const ReviewInfo> result,
                           const char* answer);

    ReviewScenario _scenario;
    int64_t _lastInfo = 0;
    std::set<int64_t> _launched;
};

class SimulatedHaptics final : public IHaptics {
public:
    void PlayPreset(HapticPreset preset) override;
    void PlayTransient(const TransientHaptic& haptic) override;
    void PlayContinuous(float intensity, float sharpness, float duration) override;
    void StopContinuous() override;
    void PlayPattern(const PatternHaptic& haptic) override;
    void StopAll(bool withRumble) override;
    void SetHapticsActive(bool active) override;
    bool HapticsActive() const override { return _active; }

    void Reset() { _active = true; }

private:
    void Play(std::string name, std::vector<std::string> arguments);

    bool _active = true;
};

}  // namespace engine::sdk
