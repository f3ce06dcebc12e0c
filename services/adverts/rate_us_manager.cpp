/*
 * Asks for a store review at intervals counted on a clock of its own. Start reads the first delay
 * and the repeat interval from the context's analytics values and registers a routine that
 * advances the clock on each tick. When the due time is passed, the prompt runs as two chained
 * coroutines: one requests the review information, the next launches the review with it.
 */
#include "services/adverts/rate_us_manager.h"

#include <limits>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/sdk/services.h"
#include "services/analytics/game_context_with_analytics.h"

REFLECT_DEFINE(RateUsManager)

namespace {

// A code without a reflected name is written as its number.
std::string ErrorName(engine::sdk::ReviewErrorCode error) {
    const std::string_view name =
        engine::TypeOf<engine::sdk::ReviewErrorCode>().EnumName(static_cast<int64_t>(error));
    return name.empty() ? std::to_string(static_cast<int32_t>(error)) : std::string(name);
}

void LogReviewError(engine::sdk::ReviewErrorCode error) {
    engine::Debug::LogError("<color=red>RateUsManager --> cannot request store review</color>");
    engine::Debug::LogError(ErrorName(error));
}

}  // namespace

RateUsManager::RateUsAndroidImpl::RateUsAndroidImpl(engine::Ref<engine::Behaviour> runner)
    : _runner(std::move(runner)), _reviewManager(&engine::sdk::Services::Review()) {}

void RateUsManager::RateUsAndroidImpl::ShowPrompt() {
    // The coroutine receives a shared pointer, so this object outlives the waits even if the
    // manager lets go of it. That requires it to be owned by a shared_ptr, as Start arranges.
    if (_runner) _runner->StartCoroutine(RequestReview(shared_from_this()));
}

engine::Coroutine RateUsManager::RateUsAndroidImpl::RequestReview(
    std::shared_ptr<RateUsAndroidImpl> self) {
    engine::Debug::Log("<color=yellow>RateUsManager --> requesting store review</color>");
    const engine::sdk::ReviewOperation request = self->_reviewManager->RequestReviewFlow();
    co_yield request;
    // The outcome is read only after the yield; on an error nothing is launched, and the next
    // attempt comes with the next due prompt.
    if (request.Error() != engine::sdk::ReviewErrorCode::NoError) {
        LogReviewError(request.Error());
        co_return;
    }
    self->_reviewInfo = request.Result();
    if (self->_runner) self->_runner->StartCoroutine(LaunchReview(self));
}

engine::Coroutine RateUsManager::RateUsAndroidImpl::LaunchReview(
    std::shared_ptr<RateUsAndroidImpl> self) {
    engine::Debug::Log("<color=yellow>RateUsManager --> launching store review</color>");
    const engine::sdk::ReviewOperation launch =
        self->_reviewManager->LaunchReviewFlow(self->_reviewInfo);
    co_yield launch;
    // The information serves one launch; each prompt requests its own.
    self->_reviewInfo = nullptr;
    if (launch.Error() != engine::sdk::ReviewErrorCode::NoError) LogReviewError(launch.Error());
}

void RateUsManager::Start() {
    const engine::Ref<GameContextWithAnalytics> context = GetComponent<GameContextWithAnalytics>();
    _rateUs = std::make_shared<RateUsAndroidImpl>(engine::Ref<engine::Behaviour>(this));
    if (!context) engine::ThrowNullReference();
    const auto analytics = context->GetAnalytics<AnalyticsReferences>();
    _inception = analytics->RateUsFirst.Value();
    _delta = analytics->RateUsFrequency.Value();
    _clock = 0.0f;
    _nextPrompt = static_cast<float>(_inception);
    const engine::Ref<RateUsManager> self(this);
    // Stops an earlier routine, so a repeated start does not leave two advancing the same clock.
    _routine.Stop();
    _routine = context->RoutineManager().DoRoutine(
        [self](float progress, const engine::Any& data) {
            if (self) self->NUpdate(progress, data);
        },
        -1.0f);
}

void RateUsManager::OnDestroy() { _routine.Stop(); }

// The next due time counts from the previous due time, not from the clock, so a late tick adds no
// drift: with a first delay of 300 and an interval of 600, a prompt at 300.02 makes the next due
// at 900.
void RateUsManager::NUpdate(float progress, const engine::Any& data) {
    _clock += engine::Time::DeltaTime();
    if (!(_nextPrompt < _clock)) return;
    // A frequency of 0 or less asks once: the prompt would come back every tick otherwise.
    _nextPrompt = _delta > 0 ? _nextPrompt + static_cast<float>(_delta)
                             : std::numeric_limits<float>::infinity();
    if (_rateUs) _rateUs->ShowPrompt();
}
