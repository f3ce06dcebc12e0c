/*
 * Connects a challenge level's count and its optional time limit to the component's events and
 * outputs. Start registers the component and subscribes to the player's count; from then on the
 * timer's callbacks and PlayerChallengeUpdated do the reporting. Callbacks are bound weakly, so
 * neither the player nor the timer keeps the component alive. The component must be owned by a
 * shared_ptr, as its methods call shared_from_this.
 */
#include "shell/challenge/challenge_game_component.h"

#include <string>

LEVEL_COMPONENT_DEFINE(ChallengeGameComponent)

std::shared_ptr<ChallengeGameComponent::Data> ChallengeGameComponent::GetFromPlayer(
    const engine::Ref<LevelPlayer>& player) {
    std::shared_ptr<Data> data;
    if (!player || !player->TryGetExtra(std::string(c_game), data)) return nullptr;
    return data;
}

void ChallengeGameComponent::Data::Start(const InitArgs& initData) {
    const auto self = std::static_pointer_cast<Data>(shared_from_this());
    if (initData.player) initData.player->SetExtra(std::string(c_game), self);
    _leftTime = timeLimit;
    // Must be set before StartTimer, which does nothing without a player.
    _player = initData.player.As<BaseLevelPlayer<>>();
    _components = initData.components;
    if (_player)
        _player->OnLevelChallengeChange += BaseLevelPlayer<>::ChallengeChange::Handler::BindWeak(
            self, &Data::PlayerChallengeUpdated);
    if (startTimerOnStart && TimerEnabled()) StartTimer();
}

void ChallengeGameComponent::Data::StartTimer() {
    if (!_player) return;
    // Ends a run still in progress, so that two timers do not report side by side.
    StopTimer();
    const auto self = std::static_pointer_cast<Data>(shared_from_this());
    _timerAction = _player->FixedActionManager().DoTimedAction(
        timeLimit, ActionManager::ActionUpdate::BindWeak(self, &Data::UpdateTimer),
        ActionManager::ActionComplete::BindWeak(self, &Data::TimerEnd));
}

void ChallengeGameComponent::Data::StopTimer() { (void)_timerAction.Stop(); }

void ChallengeGameComponent::Data::UpdateTimer(const ActionManager::UpdateParams& params) {
    // Progress is the share of the limit that has passed: 0.25 of 60 seconds gives 15 elapsed and
    // 45 left.
    const float elapsed = params.progress * timeLimit;
    _leftTime = timeLimit - elapsed;
    OnTimerUpdated.Invoke(std::static_pointer_cast<Data>(shared_from_this()), elapsed);
}

void ChallengeGameComponent::Data::TimerEnd(engine::Any, bool completed) {
    if (!completed) return;
    _leftTime = 0.0f;
    OnTimerEnded.Invoke(std::static_pointer_cast<Data>(shared_from_this()));
    Fire(0);
}

void ChallengeGameComponent::Data::PlayerChallengeUpdated(engine::Ref<BaseLevelPlayer<>> player,
                                                          int32_t) {
    if (!player || player->LevelChallenge() != player->TotalChallenge()) return;
    // Stopped before the listeners hear of it, so a time-out cannot follow the completion.
    StopTimer();
    onAllChallengesCompleted.Invoke(std::static_pointer_cast<Data>(shared_from_this()));
    Fire(1);
}

void ChallengeGameComponent::Data::Fire(int32_t output) {
    if (_connections && _components) _connections->InvokeSimple(this, output, {}, *_components);
}
