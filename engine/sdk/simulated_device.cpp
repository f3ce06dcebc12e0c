/*
 * Review steps and haptic effects are turned into call log entries and, for reviews, into
 * operations that complete later. A request hands out a numbered info, and a launch is accepted
 * once for each number handed out. Both steps end in Finish, which returns an unfinished operation
 * and queues the delivery that fills it in. Haptic effects share Play, which adds the state of the
 * switch to the record.
 */
#include "engine/sdk/simulated_device.h"

#include "engine/sdk/call_log.h"
#include "engine/sdk/detail/deliveries.h"
#include "engine/sdk/detail/text.h"

namespace engine::sdk {

// The operation returned and the queued delivery share one State, so it survives even if the
// caller drops the operation. The error is settled at the call, not at delivery. Only the pointer
// `answer` is captured, so it must outlive the delay, as the string literals passed here do.
ReviewOperation SimulatedStoreReview::Finish(ReviewErrorCode error,
                                             std::shared_ptr<const ReviewInfo> result,
                                             const char* answer) {
    auto state = std::make_shared<ReviewOperation::State>();
    detail::Deliver(_scenario.delay, [state, error, result = std::move(result), answer] {
        state->done = true;
        state->error = error;
        state->result = result;
        CallLog::RecordAnswer("review", answer, {detail::Name(error)});
    });
    return ReviewOperation(state);
}

ReviewOperation SimulatedStoreReview::RequestReviewFlow() {
    CallLog::RecordCall("review", "RequestReviewFlow");
    const ReviewErrorCode error = _scenario.requestError;
    return Finish(
        error,
        error == ReviewErrorCode::NoError ? std::make_shared<ReviewInfo>(++_lastInfo) : nullptr,
        "ReviewFlowRequested");
}

ReviewOperation SimulatedStoreReview::LaunchReviewFlow(
    const std::shared_ptr<const ReviewInfo>& info) {
    CallLog::RecordCall("review", "LaunchReviewFlow", {info ? std::to_string(info->Id()) : "none"});
    // The insert stands last so that only numbers in range are marked as launched. After two
    // requests, launching info 2 is valid, launching it again or passing 3 or null gives
    // InvalidRequest. A number is spent even when the scenario then answers with an error.
    const bool valid =
        info && info->Id() > 0 && info->Id() <= _lastInfo && _launched.insert(info->Id()).second;
    return Finish(valid ? _scenario.launchError : ReviewErrorCode::InvalidRequest, nullptr,
                  "ReviewFlowLaunched");
}

void SimulatedStoreReview::Reset() {
    _scenario = ReviewScenario{};
    // _lastInfo is kept, so infos made after a reset get new numbers.
    _launched.clear();
}

void SimulatedHaptics::Play(std::string name, std::vector<std::string> arguments) {
    CallLog::RecordCall("haptics", std::move(name), std::move(arguments), _active ? "" : "off");
}

void SimulatedHaptics::PlayPreset(HapticPreset preset) {
    Play("PlayPreset", {detail::Name(preset)});
}

void SimulatedHaptics::PlayTransient(const TransientHaptic& h) {
    Play("PlayTransient", {detail::Number(h.iosIntensity), detail::Number(h.iosSharpness),
                           detail::Number(h.androidIntensity), detail::Number(h.androidSharpness),
                           h.playOnIos && h.playOnAndroid ? "ios and android"
                           : h.playOnIos                  ? "ios"
                           : h.playOnAndroid              ? "android"
                                                          : "no platform",
                           h.rumble ? "rumble " + detail::Number(h.rumbleLowFrequency) + "/" +
                                          detail::Number(h.rumbleHighFrequency)
                                    : "no rumble"});
}

void SimulatedHaptics::PlayContinuous(float intensity, float sharpness, float duration) {
    Play("PlayContinuous",
         {detail::Number(intensity), detail::Number(sharpness), detail::Number(duration)});
}

// Recorded without Play, so stopping is never marked "off", whatever the switch says.
void SimulatedHaptics::StopContinuous() { CallLog::RecordCall("haptics", "StopContinuous"); }

void SimulatedHaptics::PlayPattern(const PatternHaptic& h) {
    // The log gets the pattern's length, not its text.
    Play("PlayPattern", {std::to_string(h.pattern.size()) + " characters",
                         "repeat " + std::to_string(h.repeat), detail::Name(h.fallback)});
}

void SimulatedHaptics::StopAll(bool withRumble) {
    CallLog::RecordCall("haptics", "StopAll", {withRumble ? "with rumble" : "without rumble"});
}

void SimulatedHaptics::SetHapticsActive(bool active) {
    CallLog::RecordCall("haptics", "SetHapticsActive", {detail::Bool(active)});
    _active = active;
}

}  // namespace engine::sdk
