// The advert manager: when adverts may be shown, and the publisher's advert package driven
// accordingly. Interstitials are paced by a clock that runs on the root context's routine
// manager (scaled time, so it stands still while the game is paused) and stops while an
// interstitial is on screen; the pacing values come from remote configuration. One rewarded
// advert runs at a time, from ShowRewarded until its result. The banner shows two seconds after
// one is available. AbstractAdManager holds the logic; a subclass binds it to one mediation
// service. The manager sits on the root context's object, where the context finds it.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/coroutine.h"
#include "engine/core/delegate.h"
#include "engine/reflect/reflect.h"
#include "engine/sdk/adverts.h"
#include "engine/ui/canvas.h"
#include "foundation/timing/routine_manager.h"
#include "services/analytics/ad_manager_interface.h"

class GameContextWithAnalytics;

class AbstractAdManager : public engine::Behaviour, public IAdManager {
public:
    static constexpr const char* InterstitialEventPrefix = "inter_";
    static constexpr const char* RewardedEventImpressionSuffix = "_impression";
    static constexpr const char* RewardedEventCompletedSuffix = "_completed";
    static constexpr const char* RewardedEventSkippedSuffix = "_skipped";

    /// The interstitial pacing clock and the interstitial being shown.
    struct Interstitial {
        /// Clock value before which the first interstitial is not shown.
        int32_t Inception = 0;
        /// Least clock distance between two interstitials.
        int32_t Delta = 0;
        /// Least clock distance from a completed rewarded advert to the next interstitial.
        int32_t CooldownAfterRW = 0;
        /// The clock must be past this for an interstitial.
        float NextInterstitial = 0.0f;
        float _clock = 0.0f;
        bool _timerPaused = false;
        float _printClock = 0.0f;
        InterstitialStateChange _onInterstitialStateChange;
        /// The placement of the interstitial being shown; empty for none.
        std::string EventName;

        bool IsClockReachedNextInterstital() const { return NextInterstitial < _clock; }
        void MoveNextInternstitialForward() {
            NextInterstitial = _clock + static_cast<float>(Delta);
        }
        void MoveNextInternstitialForwardAfterRW() {
            NextInterstitial = _clock + static_cast<float>(CooldownAfterRW);
        }
        void PauseTimer() { _timerPaused = true; }
        void ResumeTimer() { _timerPaused = false; }
        /// Fires "inter_" + EventName through the context's analytics hook, unless the name is
        /// blank.
        void FireInterstitialEvent(GameContextWithAnalytics& context) const;
    };

    /// The rewarded advert being shown.
    struct RewardedCallback {
        bool rewardedPlaying = false;
        engine::Action<> onRewardedAdStart;
        RewardedFinish onRewardedAdFinish;
        std::string eventName;

        void Reset() { *this = RewardedCallback(); }
        /// Fire eventName + "_impression", "_completed" or "_skipped" through the context's
        /// analytics hook, unless the name is empty.
        void FireImpressionEvent(GameContextWithAnalytics& context) const;
        void FireCompletedEvent(GameContextWithAnalytics& context) const;
        void FireSkippedEvent(GameContextWithAnalytics& context) const;
    };

    /// The banner's background canvas, made once from the resource "ad_banner_bg" (again after
    /// it was destroyed).
    class BannerResourceLoader {
    public:
        static BannerResourceLoader& Instance();
        /// Shows or hides the background; nothing when there is no such resource.
        void SetBannerEnabled(bool enabled);

    private:
        engine::Ref<engine::Canvas> Canvas();
        engine::Ref<engine::Canvas> _canvas;
    };

    /// Every diagnostic line of the manager is written only while this is set.
    bool _debug = true;
    /// Seconds of real time after an interstitial was shown by which its dismissal must have
    /// come; past it the manager acts as if it had (the clock runs again, the caller hears
    /// Closed).
    float dismissTimeout = 120.0f;

    engine::Action<> OnBannerLoaded;
    engine::Action<> OnBannerFailed;
    engine::Action<> OnBannerClicked;
    engine::Action<> OnIntersititalFailed;
    engine::Action<> OnIntersititalDismissed;
    engine::Action<> OnIntersititalShown;
    engine::Action<> OnIntersititalClicked;
    engine::Action<> OnRewardedShown;
    engine::Action<> OnRewardedFailedToPlay;
    engine::Action<> RewardedReceivedReward;
    engine::Action<> OnRewardedClosed;

    Interstitial interstitial;
    RewardedCallback callbackData;

    /// Not the saved "ads_removed" of the context's progress.
    bool IsAdsActive() const override;
    /// Saves "ads_removed" = not `active`, then shows or hides the banner.
    void SetIsAdsActive(bool active) override;
    /// The package is up, adverts are active, the clock is past the due time and the package
    /// has an interstitial ready (tested in that order).
    bool IsInterstitialAvailable() override;
    /// Shows an interstitial when one is available (the next is due Delta seconds of clock
    /// later); otherwise `onInterstitialStateChange` hears NotEvenShown at once.
    void ShowInterstitial(InterstitialStateChange onInterstitialStateChange,
                          const std::string& eventName) override;
    /// Shows a rewarded advert when one is available; false otherwise (nothing is called).
    [[nodiscard]] bool ShowRewarded(engine::Action<> onRewardedAdStart,
                                    RewardedFinish onRewardedAdFinish,
                                    const std::string& eventName) override;
    /// The package is up, adverts are active and a banner has loaded.
    virtual bool IsBannerAvailable();
    /// The package is up, no rewarded advert is running and the package has one available
    /// (whether adverts are removed does not matter).
    virtual bool IsRewardedAvailable();

    /// Shows the banner two seconds of game time after one is available.
    void ShowBanner();
    /// Cancels a waiting banner, destroys the shown one and hides its background.
    void HideBanner();

    /// Runs `action` at once when the package is up, else once it is.
    void NotifyOnSdkInitialized(engine::Action<>::Handler action);
    /// Runs `action` at once when a banner has loaded, else once one has.
    void NotifyOnBannerInitialized(engine::Action<>::Handler action);
    /// Run `action` at once.
    void NotifyOnRewadedInitialized(const engine::Action<>::Handler& action) { action(); }
    void NotifyOnInsterstitialInitialized(const engine::Action<>::Handler& action) { action(); }

    /// The package's rewarded result (0 failed, 1 skipped, 2 completed): the next interstitial
    /// waits CooldownAfterRW after a completed one, the matching event fires, and the caller
    /// hears the result. Any other value is logged as an error and answered as Failed.
    void RewardedAdResultCallback(int32_t result);

    bool IsSdkInitialized() const { return _isSdkInitialized; }
    void SetIsSdkInitialized(bool value) { _isSdkInitialized = value; }
    bool IsBannerLoaded() const { return _isBannerLoaded; }
    void SetIsBannerLoaded(bool value) { _isBannerLoaded = value; }
    const engine::Ref<GameContextWithAnalytics>& Context() const { return _gameContext; }
    void SetContext(const engine::Ref<GameContextWithAnalytics>& context) {
        _gameContext = context;
    }
    bool Debug() const { return _debug; }

    /// Starts the package, takes its result callback, builds the clock from remote
    /// configuration and subscribes to the package's notifications.
    void Start() override;
    /// Ends a dismissal that is overdue.
    void Update() override;
    void OnDestroy() override;

protected:
    /// Starts the package with the service's key.
    virtual void InitSorvanAds() = 0;
    /// Subscribes to the package's notifications.
    virtual void SetUpSorvanAdsCallbacks() = 0;
    /// Lets go of the package's notifications.
    virtual void TearDownSorvanAdsCallbacks() {}

    /// The package's notifications, as the manager handles them.
    void HandleSdkInitialized();
    void HandleBannerLoaded();
    void HandleBannerFailed(const std::string& error);
    void HandleBannerClicked();
    void HandleInterstitialFailed(const engine::sdk::AdvertError& error);
    void HandleInterstitialShown();
    void HandleInterstitialDismissed();
    void HandleInterstitialClicked();
    void HandleRewardedShown();
    void HandleRewardedFailedToPlay(const engine::sdk::AdvertError& error);
    void HandleRewardedRewardReceived(const engine::sdk::AdvertPlacement& placement);
    void HandleRewardedClosed();

    /// Adds the notification handlers below to the package's notifications, or removes them.
    void WirePackageCallbacks(bool subscribe);
    /// Writes `line` when the debug flag is set.
    void Say(const std::string& line) const;

    engine::Ref<GameContextWithAnalytics> _gameContext;

private:
    /// Each tick of the context's routine manager: the clock advances with the scaled frame
    /// time unless paused.
    void ClockTick(float progress, const engine::Any& data);
    engine::Coroutine ShowBannerDelayed();

    bool _isSdkInitialized = false;
    bool _isBannerLoaded = false;
    engine::Action<> _onSdkInitialized;
    engine::Action<> _onBannerLoaded;
    RoutineManager::Routine _clockRoutine;
    // The real time an interstitial was shown at while its dismissal is awaited, else < 0.
    double _awaitingDismissSince = -1.0;
    // The awaited dismissal was given up: the late one only raises its event.
    bool _dismissTimedOut = false;

    REFLECT_DERIVED(AbstractAdManager, engine::Behaviour, SERIALIZED(_debug), dismissTimeout,
                    SERIALIZED(_gameContext))
};

/// The manager bound to the mediation service of the publisher's package.
class AdManagerIronSource : public AbstractAdManager {
public:
    /// The service's application keys: public identifiers, never written to any log.
    struct APIKeys {
        std::string iOSAppKey;
        std::string drdAppKey;

        REFLECT_STRUCT(AdManagerIronSource::APIKeys, iOSAppKey, drdAppKey)
    };

    APIKeys apiKeys;

protected:
    /// Starts the package with the Android key.
    void InitSorvanAds() override;
    void SetUpSorvanAdsCallbacks() override;
    void TearDownSorvanAdsCallbacks() override;

    REFLECT_DERIVED(AdManagerIronSource, AbstractAdManager, apiKeys)
};

/// A manager built without its mediation service: its start stops at the package's start and
/// it never becomes ready.
class AdManagerAppLovin : public AbstractAdManager {
protected:
    /// NotImplementedException "VODRE_APPLOVIN is undefined!".
    void InitSorvanAds() override;
    void SetUpSorvanAdsCallbacks() override;

    REFLECT_DERIVED(AdManagerAppLovin, AbstractAdManager)
};
