// Services of the device: the store's in-app review flow and the haptics package. On this
// machine they are simulated (simulated_device.h).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/reflect/reflect.h"

namespace engine::sdk {

/// How a step of the review flow ended.
enum class ReviewErrorCode : int32_t {
    NoError = 0,
    StoreNotFound = 1,
    ServiceUnavailable = 2,
    NetworkError = 3,
    InvalidRequest = 4,
    InternalError = 5,
};
REFLECT_ENUM(ReviewErrorCode, NoError, StoreNotFound, ServiceUnavailable, NetworkError,
             InvalidRequest, InternalError)

/// What a successful review request gives for launching the flow.
class ReviewInfo {
public:
    explicit ReviewInfo(int64_t id) : _id(id) {}
    int64_t Id() const { return _id; }

private:
    int64_t _id;
};

/// One asynchronous step of the review flow; copies share it. It becomes done at the end of a
/// frame, on the main thread.
class ReviewOperation {
public:
    struct State {
        bool done = false;
        ReviewErrorCode error = ReviewErrorCode::NoError;
        std::shared_ptr<const ReviewInfo> result;
    };

    ReviewOperation() = default;
    explicit ReviewOperation(std::shared_ptr<const State> state) : _state(std::move(state)) {}

    bool IsDone() const { return _state && _state->done; }
    /// NoError until done.
    ReviewErrorCode Error() const { return IsDone() ? _state->error : ReviewErrorCode::NoError; }
    /// The review information of a request that succeeded; null otherwise.
    std::shared_ptr<const ReviewInfo> Result() const { return IsDone() ? _state->result : nullptr; }

private:
    std::shared_ptr<const State> _state;
};

class IStoreReview {
public:
    virtual ~IStoreReview() = default;
    /// Asks for the information a review flow needs.
    virtual ReviewOperation RequestReviewFlow() = 0;
    /// Launches the flow with the information of a request that succeeded (an information
    /// used once already, or none, ends with InvalidRequest).
    virtual ReviewOperation LaunchReviewFlow(const std::shared_ptr<const ReviewInfo>& info) = 0;
};

/// The haptics package's preset effects.
enum class HapticPreset : int32_t {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
    RigidImpact = 7,
    SoftImpact = 8,
    None = -1,
};
REFLECT_ENUM(HapticPreset, Selection, Success, Warning, Failure, LightImpact, MediumImpact,
             HeavyImpact, RigidImpact, SoftImpact, None)

/// One short vibration, with a strength per platform (each 0 to 1).
struct TransientHaptic {
    float iosIntensity = 1.0f;
    float iosSharpness = 1.0f;
    float androidIntensity = 1.0f;
    float androidSharpness = 1.0f;
    bool playOnIos = true;
    bool playOnAndroid = true;
    bool androidFallbackWhenUnsupported = false;
    bool rumble = true;  // game controllers too
    float rumbleLowFrequency = 1.0f;
    float rumbleHighFrequency = 1.0f;
    int32_t controller = -1;  // -1: every controller
    bool threaded = true;
};

/// An authored pattern, played as its text describes.
struct PatternHaptic {
    std::string pattern;         // the platform's haptic-pattern text
    std::string androidPattern;  // empty: none
    int32_t repeat = -1;         // -1: once
    std::string rumblePattern;   // empty: none
    int32_t rumbleRepeat = -2;
    HapticPreset fallback = HapticPreset::None;  // where the pattern cannot play
};

class IHaptics {
public:
    virtual ~IHaptics() = default;
    virtual void PlayPreset(HapticPreset preset) = 0;
    virtual void PlayTransient(const TransientHaptic& haptic) = 0;
    /// Starts a vibration of `duration` seconds that goes on until it ends or is stopped.
    virtual void PlayContinuous(float intensity, float sharpness, float duration) = 0;
    virtual void StopContinuous() = 0;
    virtual void PlayPattern(const PatternHaptic& haptic) = 0;
    /// Stops every haptic effect (controllers' rumble too when asked).
    virtual void StopAll(bool withRumble) = 0;
    /// The global switch: while off, nothing vibrates. On at start.
    virtual void SetHapticsActive(bool active) = 0;
    virtual bool HapticsActive() const = 0;
};

}  // namespace engine::sdk
