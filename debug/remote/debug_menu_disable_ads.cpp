/*
 * Answers advert requests without showing an advert, and puts the object that does so on the
 * analytics context when the page's button is clicked. Init has to find the context first; a click
 * then runs SetAdsDisabled, which creates the fake, makes this page its parent and stores it as
 * the context's manager. From then on a request starts a coroutine on the page, which waits and
 * invokes the callback.
 */
#include "debug/remote/debug_menu_disable_ads.h"

REFLECT_DEFINE(FakeAdManager)
REFLECT_DEFINE(DebugMenuDisableAds)
REFLECT_DEFINE(DebugMenuAdsOperation)

void FakeAdManager::ShowInterstitial(InterstitialStateChange onInterstitialStateChange,
                                     const std::string& eventName) {
    if (_parent) _parent->StartCoroutine(AnswerInterstitial(std::move(onInterstitialStateChange)));
}

bool FakeAdManager::ShowRewarded(engine::Action<> onRewardedAdStart,
                                 RewardedFinish onRewardedAdFinish, const std::string& eventName) {
    if (_parent) _parent->StartCoroutine(AnswerRewarded(std::move(onRewardedAdFinish)));
    return true;
}

// The callback is taken by value so that the coroutine owns it across the wait, after the
// requesting call has returned.
engine::Coroutine FakeAdManager::AnswerInterstitial(InterstitialStateChange callback) {
    co_yield engine::WaitForSeconds(kAnswerDelay);
    callback.Invoke(InterstitialState::Closed);
}

engine::Coroutine FakeAdManager::AnswerRewarded(RewardedFinish callback) {
    co_yield engine::WaitForSeconds(kAnswerDelay);
    callback.Invoke(RewardedResult::Finished);
}

void DebugMenuDisableAds::Init(const engine::Ref<DebugMenu>& menu) {
    _context = menu && menu->Context() ? menu->Context().As<GameContextWithAnalytics>() : nullptr;
    if (!_context || !button) return;
    const auto handler =
        engine::Action<>::Handler::Bind(this, &DebugMenuDisableAds::SetAdsDisabled);
    // Removing the handler before adding it keeps a repeated Init from making one click run
    // SetAdsDisabled twice.
    button->onClick -= handler;
    button->onClick += handler;
}

void DebugMenuDisableAds::SetAdsDisabled() {
    if (!_context) return;
    // A second click destroys the fake of the first; a manager of another type is replaced without
    // being destroyed.
    if (const auto earlier = _context->adManager.As<FakeAdManager>())
        engine::Object::Destroy(earlier);
    const engine::Ref<FakeAdManager> fake = engine::Object::Create<FakeAdManager>();
    fake->SetParent(engine::Ref<DebugMenuDisableAds>(this));
    _context->adManager = fake;
}

void DebugMenuAdsOperation::Init(const engine::Ref<DebugMenu>& menu) {
    if (menu)
        menu->OnMenuOpened +=
            engine::Action<>::Handler::Bind(this, &DebugMenuAdsOperation::OnMenuOpen);
}

void DebugMenuAdsOperation::OnMenuOpen() {
    using H = engine::Action<>::Handler;
    if (rewardedButton) {
        // This runs at each opening, so earlier handlers are cleared first, including those added
        // elsewhere.
        rewardedButton->onClick.Clear();
        rewardedButton->onClick += H::Bind(this, &DebugMenuAdsOperation::RewardedButtonOnClick);
    }
    if (interstitialButton) {
        interstitialButton->onClick.Clear();
        interstitialButton->onClick += H::Bind(this, &DebugMenuAdsOperation::InterButtonOnClick);
    }
}
