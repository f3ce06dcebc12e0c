/*
 * Runs the advert popup as a small state machine that its owner polls. OpenPopUp sets `_isOpen`
 * and binds the buttons; closing clears the flags directly, while the advert button starts a
 * request whose answer reaches HandleAddResult. The button handlers don't hide the popup
 * themselves: UpdateIsFinished does so once both flags are clear, and `_isAdClaimed` then still
 * tells how it ended.
 */
#include "game/player/prime_popup_manager.h"

#include <memory>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "game/cargo/cargo_level.h"
#include "game/context/cargo_analytics.h"
#include "services/analytics/analytics_references.h"
#include "shell/context/base_level_player.h"

REFLECT_DEFINE(CharacterController::PrimePopupManager)

using PrimePopupManager = CharacterController::PrimePopupManager;

void PrimePopupManager::Initialize() {
    if (primePopupUI) primePopupUI->SetWorldCamera(engine::Camera::Main());
    _isOpen = false;
    _isAdRequested = false;
    SetShown(false);
}

void PrimePopupManager::OpenPopUp(const engine::Ref<BaseLevelPlayer<>>& player) {
    _isOpen = true;
    // Cleared on each opening, because closing leaves the previous answer in place.
    _isAdClaimed = false;
    _baseLevelPlayer = player;
    const auto onAd = engine::Action<>::Handler::Bind(this, &PrimePopupManager::OnAdClick);
    const auto onClose =
        engine::Action<>::Handler::Bind(this, &PrimePopupManager::OnCloseButtonClick);
    // Removing before adding keeps a single subscription when the popup opens again; the close
    // handler in particular stays bound between openings.
    if (showAd) {
        showAd->onClick -= onAd;
        showAd->onClick += onAd;
    }
    if (closeAd) {
        closeAd->onClick -= onClose;
        closeAd->onClick += onClose;
    }
    SetShown(true);
}

void PrimePopupManager::OnAdClick() {
    // Unbinding here makes further clicks do nothing until OpenPopUp binds the button again.
    if (showAd)
        showAd->onClick -= engine::Action<>::Handler::Bind(this, &PrimePopupManager::OnAdClick);
    _isAdRequested = true;
    const engine::Ref<AGameContext> context =
        _baseLevelPlayer ? _baseLevelPlayer->Context() : engine::Ref<AGameContext>();
    // No request can be made without a context, so the failure is reported directly; otherwise
    // `_isAdRequested` would stay set and UpdateIsFinished would keep returning false.
    if (!context) {
        HandleAddResult(AGameContext::ClaimResult::Failed);
        return;
    }
    // The answer may come after the character is gone; the token tells.
    const std::weak_ptr<bool> alive = _alive;
    CargoAnalytics::Get(*context)->primeEvent.ShowRewardedAdd(
        [this, alive](AGameContext::ClaimResult result) {
            if (!alive.expired()) HandleAddResult(result);
        });
}

// Both flags are cleared whatever the answer, so a failed advert also ends the wait. The
// completion event additionally needs a context that can still be reached.
void PrimePopupManager::HandleAddResult(AGameContext::ClaimResult result) {
    _isAdClaimed = result == AGameContext::ClaimResult::Claimed;
    if (_isAdClaimed && _baseLevelPlayer)
        if (const engine::Ref<AGameContext> context = _baseLevelPlayer->Context())
            CargoAnalytics::Get(*context)->primeCompletedEvent.FireEvent({}, -1);
    _isOpen = false;
    _isAdRequested = false;
}

void PrimePopupManager::OnCloseButtonClick() {
    _isOpen = false;
    _isAdRequested = false;
}

bool PrimePopupManager::UpdateIsFinished() {
    if (_isAdRequested || _isOpen) return false;
    SetShown(false);
    return true;
}

void PrimePopupManager::SetShown(bool shown) {
    // Comparing with the current state lets UpdateIsFinished be polled repeatedly without
    // switching the object each time.
    if (primePopupUI && primePopupUI->GetGameObject()->ActiveSelf() != shown)
        primePopupUI->GetGameObject()->SetActive(shown);
}

void PrimePopupManager::CheckClaimEvent(const LevelPlayer& player, const char* component,
                                        int32_t key, const AnalyticsEvent& event) {
    if (!event.analytics)
        CargoLevel::Fail(player, component, key,
                         "the rewarded event \"" + event.name + "\" names no analytics asset");
}
