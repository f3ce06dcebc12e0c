/*
 * Drives the in-game challenge display from the current level player. Prepare does its work once
 * per player session: it shows or hides the display, subscribes to the player's count and, with a
 * time limit, to the challenge component's timer, and draws the first values. From then on those
 * events refresh the texts, the filled image and the effects.
 */
#include "shell/challenge/challenge_hud_extension.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/text_format.h"
#include "shell/flow/menu_manager.h"

REFLECT_DEFINE(ChallengeHudExtension)

void ChallengeHudExtension::Prepare(const engine::Ref<BaseMenu>& menu) {
    _menuManager = menu ? menu->MenuManager().As<VarivAdovovOzozu::UI::MenuManager>() : nullptr;
    const engine::Ref<BaseLevelPlayer<>> player =
        _menuManager ? _menuManager->CurrentPlayer() : engine::Ref<BaseLevelPlayer<>>();
    const uint32_t session = player ? player->Session() : 0;
    // A menu can be prepared more than once in one session; leaving here keeps the handlers below
    // from being added twice. No player counts as session 0, which is also the initial value, so
    // before the first level nothing is touched.
    if (session == _lastSession) return;
    _lastSession = session;
    const auto component = ChallengeGameComponent::GetFromPlayer(player);
    if (root) root->GetGameObject()->SetActive(component != nullptr);
    if (!component) return;
    const auto self = std::static_pointer_cast<ChallengeHudExtension>(shared_from_this());
    player->OnLevelChallengeChange += BaseLevelPlayer<>::ChallengeChange::Handler::BindWeak(
        self, &ChallengeHudExtension::ChallengeChanged);
    SetTimerEnabled(component->TimerEnabled());
    if (component->TimerEnabled()) {
        // The elapsed time 0 shows the whole limit until the first timer event arrives.
        UpdateTimerVisual(component, 0.0f);
        component->OnTimerUpdated += ChallengeGameComponent::Data::TimerUpdated::Handler::BindWeak(
            self, &ChallengeHudExtension::UpdateTimerVisual);
        component->OnTimerEnded += ChallengeGameComponent::Data::DataEvent::Handler::BindWeak(
            self, &ChallengeHudExtension::TimerEnded);
    }
    UpdateChallengeVisual(player);
}

void ChallengeHudExtension::UpdateTimerVisual(
    std::shared_ptr<ChallengeGameComponent::Data> component, float elapsed) {
    if (component) leftTime.SetText(engine::Format(leftTimeFormat, component->timeLimit - elapsed));
}

void ChallengeHudExtension::UpdateChallengeVisual(const engine::Ref<BaseLevelPlayer<>>& player) {
    if (!player || !player->SaveData()) return;
    const int32_t count = player->LevelChallenge();
    const int32_t total = player->TotalChallenge();
    score.SetText(engine::Format(scoreFormat, count, total));
    // A count of 3 out of 4 fills 0.75 and 5 out of 4 stays at 1; the test for a positive total
    // avoids a division by zero.
    if (progressImage)
        progressImage->SetFillAmount(
            total > 0 ? std::min(1.0f, static_cast<float>(count) / static_cast<float>(total))
                      : 0.0f);
}

void ChallengeHudExtension::ChallengeChanged(engine::Ref<BaseLevelPlayer<>> player, int32_t) {
    UpdateChallengeVisual(player);
    if (challengeChangedEffect) challengeChangedEffect->Play();
}

void ChallengeHudExtension::TimerEnded(std::shared_ptr<ChallengeGameComponent::Data>) {
    if (timerEndEffect) timerEndEffect->Play();
}

bool ChallengeHudExtension::TimerEnabled() const {
    return timerRoot && timerRoot->GetGameObject()->ActiveSelf();
}

void ChallengeHudExtension::SetTimerEnabled(bool enabled) {
    if (timerRoot && TimerEnabled() != enabled) timerRoot->GetGameObject()->SetActive(enabled);
}
