/*
 * Runs interstitial, rewarded and banner adverts through one mediation package. Start initialises
 * the package, reads the interstitial timings, starts the clock and has the derived class wire the
 * package's events to the Handle methods. A Show call for an interstitial or rewarded advert tests
 * availability, stores the caller's callbacks and event name, then asks the package; the event
 * handlers later read that stored state to answer the caller. An interstitial pauses the clock
 * until it is dismissed or Update gives up waiting. The removed-ads flag holds back interstitials
 * and banners, not rewarded adverts.
 */
#include "services/adverts/ad_manager.h"

#include <utility>

#include "engine/assets/asset_database.h"
#include "engine/assets/instantiate.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/text_format.h"
#include "engine/core/text_parse.h"
#include "engine/core/time.h"
#include "engine/sdk/services.h"
#include "services/analytics/game_context_with_analytics.h"

REFLECT_DEFINE(AbstractAdManager)
REFLECT_DEFINE(AdManagerIronSource)
REFLECT_DEFINE(AdManagerIronSource::APIKeys)
REFLECT_DEFINE(AdManagerAppLovin)

namespace {

// Progress flag holding the opposite of IsAdsActive: true once adverts are removed. A missing
// entry reads as false, so adverts are on by default.
constexpr const char* kAdsRemovedKey = "ads_removed";

engine::sdk::IAdvertMediation& AdvertPackage() { return engine::sdk::Services::Adverts(); }

void FireSuffixed(GameContextWithAnalytics& context, const std::string& eventName,
                  const char* suffix) {
    // No name means no event; otherwise the bare suffix would be sent.
    if (eventName.empty()) return;
    context.FireAnalyticsEvent(eventName + suffix, {}, -1);
}

}  // namespace

void AbstractAdManager::Interstitial::FireInterstitialEvent(
    GameContextWithAnalytics& context) const {
    // A name of blanks counts as no name, but any other name is sent untrimmed.
    if (engine::TrimBlanks(EventName).empty()) return;
    context.FireAnalyticsEvent(InterstitialEventPrefix + EventName, {}, -1);
}

void AbstractAdManager::RewardedCallback::FireImpressionEvent(
    GameContextWithAnalytics& context) const {
    FireSuffixed(context, eventName, RewardedEventImpressionSuffix);
}

void AbstractAdManager::RewardedCallback::FireCompletedEvent(
    GameContextWithAnalytics& context) const {
    FireSuffixed(context, eventName, RewardedEventCompletedSuffix);
}

void AbstractAdManager::RewardedCallback::FireSkippedEvent(
    GameContextWithAnalytics& context) const {
    FireSuffixed(context, eventName, RewardedEventSkippedSuffix);
}

AbstractAdManager::BannerResourceLoader& AbstractAdManager::BannerResourceLoader::Instance() {
    static BannerResourceLoader instance;
    return instance;
}

engine::Ref<engine::Canvas> AbstractAdManager::BannerResourceLoader::Canvas() {
    // Made once and reused while it exists. If the resource or its canvas is missing, the result
    // is none and the next call tries again.
    if (_canvas) return _canvas;
    const auto resource = engine::Resources::Load<engine::GameObject>("ad_banner_bg");
    if (!resource) return {};
    const auto made = engine::Instantiate(resource);
    _canvas = made->GetComponentInChildren<engine::Canvas>(true);
    return _canvas;
}

void AbstractAdManager::BannerResourceLoader::SetBannerEnabled(bool enabled) {
    if (const auto canvas = Canvas()) canvas->GetGameObject()->SetActive(enabled);
}

void AbstractAdManager::Say(const std::string& line) const {
    if (_debug) engine::Debug::Log(line);
}

bool AbstractAdManager::IsAdsActive() const {
    if (!_gameContext) engine::ThrowNullReference();
    const auto progress = _gameContext->GameProgressValue();
    return !(progress && progress->GetBool(kAdsRemovedKey, false));
}

void AbstractAdManager::SetIsAdsActive(bool active) {
    if (!_gameContext) engine::ThrowNullReference();
    if (const auto progress = _gameContext->GameProgressValue()) {
        // Stored before the banner is touched, because ShowBannerDelayed polls IsAdsActive and
        // would go by the old value.
        progress->SetBool(kAdsRemovedKey, !active);
        _gameContext->GameProgress()->SaveValue(progress);
    }
    Say(engine::Format("IsAdsActive new value: {0}", active));
    if (active) {
        ShowBanner();
    } else {
        HideBanner();
    }
}

bool AbstractAdManager::IsInterstitialAvailable() {
    return IsSdkInitialized() && IsAdsActive() && interstitial.IsClockReachedNextInterstital() &&
           AdvertPackage().IsInterstitialReady();
}

bool AbstractAdManager::IsRewardedAvailable() {
    // IsAdsActive is left out: a player who removed adverts can still watch rewarded ones. While
    // one is playing a second is refused, as it would overwrite callbackData.
    return IsSdkInitialized() && !callbackData.rewardedPlaying &&
           AdvertPackage().IsRewardedVideoAvailable();
}

bool AbstractAdManager::IsBannerAvailable() {
    return IsSdkInitialized() && IsAdsActive() && IsBannerLoaded();
}

void AbstractAdManager::ShowInterstitial(InterstitialStateChange onInterstitialStateChange,
                                         const std::string& eventName) {
    Say("AbstractAdManager::ShowInterstitial()");
    if (IsInterstitialAvailable()) {
        // Stored before the package is called, since HandleInterstitialShown and
        // HandleInterstitialDismissed invoke it. FireInterstitialEvent likewise needs EventName to
        // be set. The event marks the request, not the display.
        interstitial._onInterstitialStateChange = std::move(onInterstitialStateChange);
        interstitial.EventName = eventName;
        interstitial.MoveNextInternstitialForward();
        interstitial.FireInterstitialEvent(*_gameContext);
        AdvertPackage().ShowInterstitial();
        return;
    }
    Say("<b><color=red>Interstital FAILED</color></b>");
    Say(engine::Format("IsSdkInitialized: {0}", IsSdkInitialized()));
    Say(engine::Format("IsAdsActive: {0}", IsAdsActive()));
    Say(engine::Format("IsClockReachedNextInterstital: {0}",
                       interstitial.IsClockReachedNextInterstital()));
    Say(engine::Format("isInterstitialReady(): {0}", AdvertPackage().IsInterstitialReady()));
    // A refusal is answered at once through the caller's own callback; the one stored for an
    // earlier interstitial is left alone.
    onInterstitialStateChange.Invoke(InterstitialState::NotEvenShown);
}

bool AbstractAdManager::ShowRewarded(engine::Action<> onRewardedAdStart,
                                     RewardedFinish onRewardedAdFinish,
                                     const std::string& eventName) {
    Say("AbstractAdManager::ShowRewarded()");
    if (IsRewardedAvailable()) {
        if (IsRewardedAvailable()) {
            // callbackData is filled before the package call because HandleRewardedShown and
            // RewardedAdResultCallback read it; rewardedPlaying blocks a second request in the
            // meantime.
            callbackData.rewardedPlaying = true;
            callbackData.onRewardedAdStart = std::move(onRewardedAdStart);
            callbackData.onRewardedAdFinish = std::move(onRewardedAdFinish);
            callbackData.eventName = eventName;
            AdvertPackage().ShowRewardedVideo();
        } else {
            callbackData.rewardedPlaying = false;
            onRewardedAdFinish.Invoke(RewardedResult::Failed);
        }
        return true;
    }
    Say("<b><color=red>Rewarded FAILED</color></b>");
    Say(engine::Format("IsSdkInitialized:{0}", IsSdkInitialized()));
    Say(engine::Format("rewardedPlaying:{0}", callbackData.rewardedPlaying));
    Say(engine::Format("isRewardedVideoAvailable():{0}",
                       AdvertPackage().IsRewardedVideoAvailable()));
    // Neither callback is invoked on this path, so the caller has to act on the false.
    return false;
}

void AbstractAdManager::RewardedAdResultCallback(int32_t result) {
    Say("AbstractAdManager::__rewardedAdResultCallback()");
    const std::string_view name = engine::TypeOf<RewardedResult>().EnumName(result);
    Say("Result: " + (name.empty() ? std::to_string(result) : std::string(name)));
    // Result 0 keeps this default and sends no event; 1 sends the skipped event and 2 the
    // completed one. A result of 7 would be logged as an error and answered as Failed.
    RewardedResult mapped = RewardedResult::Failed;
    switch (result) {
        case 0:
            break;
        case 1:
            mapped = RewardedResult::Skipped;
            callbackData.FireSkippedEvent(*_gameContext);
            break;
        case 2:
            mapped = RewardedResult::Finished;
            interstitial.MoveNextInternstitialForwardAfterRW();
            callbackData.FireCompletedEvent(*_gameContext);
            break;
        default:
            // The rewarded flow still ends, so that later rewarded adverts can play.
            engine::Debug::LogError(engine::Format(
                "AbstractAdManager: rewarded result {0} is out of range (result); answered as "
                "Failed",
                result));
            break;
    }
    // Copied out before Reset and invoked after it, so a finish handler can call ShowRewarded
    // again without its new data being wiped. The events above read eventName, so they too must
    // come before Reset.
    const RewardedFinish finish = callbackData.onRewardedAdFinish;
    callbackData.Reset();
    finish.Invoke(mapped);
}

void AbstractAdManager::ShowBanner() {
    Say("AbstractAdManager::ShowBanner()");
    StartCoroutine(ShowBannerDelayed());
}

engine::Coroutine AbstractAdManager::ShowBannerDelayed() {
    while (!IsBannerAvailable()) co_yield nullptr;
    // Availability is not asked again after these 2 seconds, so HideBanner has to stop this
    // coroutine.
    co_yield engine::WaitForSeconds(2.0f);
    AdvertPackage().DisplayBanner();
    BannerResourceLoader::Instance().SetBannerEnabled(true);
}

void AbstractAdManager::HideBanner() {
    Say("AbstractAdManager::HideBanner()");
    // A ShowBannerDelayed still waiting could otherwise bring the banner back after it was
    // destroyed. The advert clock is not affected: it runs on the game context's RoutineManager.
    StopAllCoroutines();
    AdvertPackage().DestroyBanner();
    BannerResourceLoader::Instance().SetBannerEnabled(false);
}

void AbstractAdManager::NotifyOnSdkInitialized(engine::Action<>::Handler action) {
    // Runs the action at once when the SDK is ready, else keeps it for HandleSdkInitialized, which
    // calls it once.
    if (IsSdkInitialized()) {
        action();
        return;
    }
    _onSdkInitialized += std::move(action);
}

void AbstractAdManager::NotifyOnBannerInitialized(engine::Action<>::Handler action) {
    if (IsBannerLoaded()) {
        action();
        return;
    }
    _onBannerLoaded += std::move(action);
}

void AbstractAdManager::Start() {
    Say("<b><color=yellow>AbstractAdManager::Start() first line</color></b>");
    InitSorvanAds();
    const engine::Ref<AbstractAdManager> self(this);
    AdvertPackage().SetRewardedResultCallback([self](engine::sdk::RewardedVideoResult result) {
        if (self) self->RewardedAdResultCallback(static_cast<int32_t>(result));
    });

    if (!_gameContext) engine::ThrowNullReference();
    const auto analytics = _gameContext->GetAnalytics<AnalyticsReferences>();
    interstitial = Interstitial();
    interstitial.Inception = analytics->InterstitialFirstDRD.Value();
    interstitial.Delta = analytics->InterstitialFrequencyDRD.Value();
    interstitial.CooldownAfterRW =
        analytics->InterstitialCooldownAfterSuccessfulRewardedDRD.Value();
    // The first wait is Inception alone: with Inception 60 and Delta 30, NextInterstitial starts
    // at 60, not 90.
    interstitial.NextInterstitial = static_cast<float>(interstitial.Inception);
    // An earlier routine left running would advance the same clock a second time on each tick.
    _clockRoutine.Stop();
    _clockRoutine = _gameContext->RoutineManager().DoRoutine(
        [self](float progress, const engine::Any& data) {
            if (self) self->ClockTick(progress, data);
        },
        -1.0f, nullptr, engine::Any(self.AsObject()));
    callbackData.Reset();

    SetUpSorvanAdsCallbacks();
    Say("<b><color=green>AbstractAdManager::Start() last line</color></b>");
}

void AbstractAdManager::ClockTick(float progress, const engine::Any& data) {
    // Time spent under an open interstitial does not count towards the next one.
    if (interstitial._timerPaused) return;
    const float dt = engine::Time::DeltaTime();
    interstitial._clock += dt;
    if (!_debug) return;
    interstitial._printClock += dt;
    if (interstitial._printClock > 5.0f) {
        // Subtracting instead of zeroing keeps the remainder: 5.02 becomes 0.02, so the lines do
        // not drift away from the 5 second rhythm.
        interstitial._printClock -= 5.0f;
        engine::Debug::Log(engine::Format(
            "elapsed: {0} can show: {1} required: {2}", interstitial._clock,
            interstitial.IsClockReachedNextInterstital(), interstitial.NextInterstitial));
    }
}

void AbstractAdManager::Update() {
    if (_awaitingDismissSince < 0.0) return;
    // Measured in real time: shown at 100.0 with a dismissTimeout of 60, the wait ends at the
    // first Update from 160.0 on.
    if (engine::Time::RealtimeSinceStartupAsDouble() - _awaitingDismissSince < dismissTimeout)
        return;
    engine::Debug::LogWarning(
        "AbstractAdManager: the interstitial was not dismissed in time; the advert clock runs "
        "again");
    HandleInterstitialDismissed();
    // Set after the call because HandleInterstitialDismissed consumes this flag: set earlier, it
    // would make the call look like a late dismissal and leave the clock paused.
    _dismissTimedOut = true;
}

void AbstractAdManager::OnDestroy() {
    _clockRoutine.Stop();
    // The handlers are bound to `this` while the package is a shared service, so they have to come
    // off before the object goes.
    TearDownSorvanAdsCallbacks();
}

void AbstractAdManager::HandleSdkInitialized() {
    // No banner or interstitial is fetched for a player who removed adverts; the SDK still counts
    // as initialised, which rewarded adverts need.
    if (IsAdsActive()) {
        AdvertPackage().LoadBanner();
        AdvertPackage().LoadInterstitial();
    }
    SetIsSdkInitialized(true);
    // The flag is set first, so a waiter that asks IsSdkInitialized gets true. The list is emptied
    // before the call, so a waiter runs once and an action added meanwhile is kept.
    const engine::Action<> waiting = std::exchange(_onSdkInitialized, {});
    waiting.Invoke();
}

void AbstractAdManager::HandleBannerLoaded() {
    SetIsBannerLoaded(true);
    if (IsSdkInitialized() && IsAdsActive()) ShowBanner();
    const engine::Action<> waiting = std::exchange(_onBannerLoaded, {});
    waiting.Invoke();
    // Raised at each load, unlike the one-time waiters above.
    OnBannerLoaded.Invoke();
}

void AbstractAdManager::HandleBannerFailed(const std::string& error) { OnBannerFailed.Invoke(); }

void AbstractAdManager::HandleBannerClicked() { OnBannerClicked.Invoke(); }

void AbstractAdManager::HandleInterstitialFailed(const engine::sdk::AdvertError& error) {
    OnIntersititalFailed.Invoke();
}

void AbstractAdManager::HandleInterstitialShown() {
    interstitial.PauseTimer();
    _awaitingDismissSince = engine::Time::RealtimeSinceStartupAsDouble();
    // An interstitial that timed out may never have reported its dismissal. If its flag stayed
    // set, the dismissal of this one would look late and the timer would not resume.
    _dismissTimedOut = false;
    interstitial._onInterstitialStateChange.Invoke(InterstitialState::Opened);
    OnIntersititalShown.Invoke();
}

void AbstractAdManager::HandleInterstitialDismissed() {
    _awaitingDismissSince = -1.0;
    // After a timeout the timer was already resumed and Closed already sent, so a late dismissal
    // raises just the public event.
    if (std::exchange(_dismissTimedOut, false)) {
        OnIntersititalDismissed.Invoke();  // handled when its time ran out
        return;
    }
    interstitial.ResumeTimer();
    interstitial._onInterstitialStateChange.Invoke(InterstitialState::Closed);
    OnIntersititalDismissed.Invoke();
}

void AbstractAdManager::HandleInterstitialClicked() { OnIntersititalClicked.Invoke(); }

void AbstractAdManager::HandleRewardedShown() {
    // The impression is counted when the video appears, not when ShowRewarded asks for it.
    callbackData.FireImpressionEvent(*_gameContext);
    callbackData.onRewardedAdStart.Invoke();
    OnRewardedShown.Invoke();
}

// Passes the failure on to listeners and leaves callbackData alone, as do the reward and close
// handlers; the caller's result comes through RewardedAdResultCallback.
void AbstractAdManager::HandleRewardedFailedToPlay(const engine::sdk::AdvertError& error) {
    OnRewardedFailedToPlay.Invoke();
}

void AbstractAdManager::HandleRewardedRewardReceived(
    const engine::sdk::AdvertPlacement& placement) {
    RewardedReceivedReward.Invoke();
}

void AbstractAdManager::HandleRewardedClosed() { OnRewardedClosed.Invoke(); }

void AbstractAdManager::WirePackageCallbacks(bool subscribe) {
    using engine::sdk::AdvertError;
    using engine::sdk::AdvertPlacement;
    using Self = AbstractAdManager;
    engine::sdk::IAdvertMediation& p = AdvertPackage();
    // One list of calls serves both directions, so whatever is added is also taken off. Removal
    // relies on Bind giving an equal handler for the same object and method, so new entries should
    // be made with Bind too.
    const auto wire = [subscribe](auto& event, auto handler) {
        if (subscribe) {
            event += handler;
        } else {
            event -= handler;
        }
    };
    using Plain = engine::Action<>::Handler;
    using Text = engine::Action<const std::string&>::Handler;
    using Error = engine::Action<const AdvertError&>::Handler;
    using Placement = engine::Action<const AdvertPlacement&>::Handler;
    wire(p.onInitialized, Plain::Bind(this, &Self::HandleSdkInitialized));
    wire(p.onBannerLoaded, Plain::Bind(this, &Self::HandleBannerLoaded));
    wire(p.onBannerFailed, Text::Bind(this, &Self::HandleBannerFailed));
    wire(p.onBannerClicked, Plain::Bind(this, &Self::HandleBannerClicked));
    wire(p.onInterstitialFailed, Error::Bind(this, &Self::HandleInterstitialFailed));
    wire(p.onInterstitialDismissed, Plain::Bind(this, &Self::HandleInterstitialDismissed));
    wire(p.onInterstitialShown, Plain::Bind(this, &Self::HandleInterstitialShown));
    wire(p.onInterstitialClicked, Plain::Bind(this, &Self::HandleInterstitialClicked));
    wire(p.onRewardedShown, Plain::Bind(this, &Self::HandleRewardedShown));
    wire(p.onRewardedFailedToPlay, Error::Bind(this, &Self::HandleRewardedFailedToPlay));
    wire(p.onRewardedRewardReceived, Placement::Bind(this, &Self::HandleRewardedRewardReceived));
    wire(p.onRewardedClosed, Plain::Bind(this, &Self::HandleRewardedClosed));
}

void AdManagerIronSource::InitSorvanAds() { AdvertPackage().Init(apiKeys.drdAppKey); }

void AdManagerIronSource::SetUpSorvanAdsCallbacks() { WirePackageCallbacks(true); }

void AdManagerIronSource::TearDownSorvanAdsCallbacks() { WirePackageCallbacks(false); }

// Start calls this first, so with this manager it ends in the exception before the rewarded
// callback, the timings and the clock are set up.
void AdManagerAppLovin::InitSorvanAds() {
    throw engine::NotImplementedException("VODRE_APPLOVIN is undefined!");
}

void AdManagerAppLovin::SetUpSorvanAdsCallbacks() {
    throw engine::NotImplementedException("VODRE_APPLOVIN is undefined!");
}
