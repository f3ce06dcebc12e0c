// CharacterController::PrimePopupManager: the popup that offers the prime box in hand for a
// rewarded advert. One advert request per opening; the take action waits until the popup has
// finished and then keeps the box only when the advert was claimed.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/reflect/reflect.h"
#include "engine/ui/canvas.h"
#include "engine/ui/selectable.h"
#include "game/player/character_controller.h"
#include "shell/context/game_context.h"

struct AnalyticsEvent;

class CharacterController::PrimePopupManager {
public:
    engine::Ref<engine::Canvas> primePopupUI;
    engine::Ref<engine::Button> showAd;
    engine::Ref<engine::Button> closeAd;

    bool IsOpen() const { return _isOpen; }
    bool IsAdClaimed() const { return _isAdClaimed; }
    bool IsAdRequested() const { return _isAdRequested; }

    /// Closed, no advert requested; the popup's world camera is the main camera.
    void Initialize();
    /// Opens the popup for `player`'s level with the advert not claimed, binding both buttons.
    void OpenPopUp(const engine::Ref<BaseLevelPlayer<>>& player);
    /// Asks for the prime advert once per opening.
    void OnAdClick();
    /// The advert's answer: claimed or not; fires the completion event when claimed.
    void HandleAddResult(AGameContext::ClaimResult result);
    /// Closes the popup without an advert.
    void OnCloseButtonClick();
    /// False while an advert is requested or the popup is open; otherwise hides the popup.
    [[nodiscard]] bool UpdateIsFinished();

    /// Refuses, naming the level, a claim event bound to no analytics asset: such a claim could
    /// never be answered.
    static void CheckClaimEvent(const LevelPlayer& player, const char* component, int32_t key,
                                const AnalyticsEvent& event);

private:
    void SetShown(bool shown);

    engine::Ref<BaseLevelPlayer<>> _baseLevelPlayer;
    bool _isOpen = false;
    bool _isAdClaimed = false;
    bool _isAdRequested = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

    REFLECT(CharacterController::PrimePopupManager, primePopupUI, showAd, closeAd,
            PRIVATE(_baseLevelPlayer), PRIVATE(_isOpen), PRIVATE(_isAdClaimed),
            PRIVATE(_isAdRequested))
};
