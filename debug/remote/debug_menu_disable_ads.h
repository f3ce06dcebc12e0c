// The debug menu's advert pages: one swaps the analytics context's advert manager for a
// simulated one that answers every request after 0.2 s of game time; one holds test buttons.
#pragma once
#include <string>

#include "debug/menu/debug_menu.h"
#include "engine/core/behaviour.h"
#include "engine/core/coroutine.h"
#include "engine/core/object.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/selectable.h"
#include "services/analytics/ad_manager_interface.h"
#include "services/analytics/game_context_with_analytics.h"

class DebugMenuDisableAds;

/// Adverts that show nothing: no interstitial is ever available, a requested interstitial ends
/// Closed and a rewarded one Finished, each 0.2 s of game time later (never while game time
/// stands still), on the routines of its page.
class FakeAdManager : public engine::Object, public IAdManager {
public:
    /// The delay of every answer, in seconds of game time.
    static constexpr float kAnswerDelay = 0.2f;

    bool IsAdsActive() const override { return _isAdsActive; }
    void SetIsAdsActive(bool active) override { _isAdsActive = active; }
    bool IsInterstitialAvailable() override { return false; }
    void ShowInterstitial(InterstitialStateChange onInterstitialStateChange,
                          const std::string& eventName) override;
    /// Always starts; `onRewardedAdStart` is never called.
    [[nodiscard]] bool ShowRewarded(engine::Action<> onRewardedAdStart,
                                    RewardedFinish onRewardedAdFinish,
                                    const std::string& eventName) override;

    void SetParent(const engine::Ref<DebugMenuDisableAds>& parent) { _parent = parent; }

private:
    static engine::Coroutine AnswerInterstitial(InterstitialStateChange callback);
    static engine::Coroutine AnswerRewarded(RewardedFinish callback);

    engine::Ref<DebugMenuDisableAds> _parent;
    bool _isAdsActive = false;

    REFLECT_DERIVED(FakeAdManager, engine::Object)
};

class DebugMenuDisableAds : public engine::Behaviour, public IDebugMenuExtension {
public:
    engine::Ref<engine::Button> button;

    /// Wires the button when the menu's context is an analytics context.
    void Init(const engine::Ref<DebugMenu>& menu) override;
    /// Puts a new simulated advert manager on the context.
    void SetAdsDisabled();

private:
    engine::Ref<GameContextWithAnalytics> _context;

    REFLECT_DERIVED(DebugMenuDisableAds, engine::Behaviour, button, PRIVATE(_context))
};

class DebugMenuAdsOperation : public engine::Behaviour, public IDebugMenuExtension {
public:
    engine::Ref<engine::Button> rewardedButton;
    engine::Ref<engine::Button> interstitialButton;

    void Init(const engine::Ref<DebugMenu>& menu) override;
    /// Wires the two test buttons.
    void OnMenuOpen();
    void InterButtonOnClick() {}
    void RewardedButtonOnClick() {}

    REFLECT_DERIVED(DebugMenuAdsOperation, engine::Behaviour, rewardedButton, interstitialButton)
};
