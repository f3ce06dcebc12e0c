// The advert package over an advert-mediation service: banner, interstitial and rewarded
// adverts, their readiness, and the notifications the package sends. Notifications and the
// rewarded result arrive on the main thread at the end of a frame, never during the call that
// caused them. On this machine the package is simulated (simulated_adverts.h).
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/delegate.h"
#include "engine/reflect/reflect.h"

namespace engine::sdk {

/// How a rewarded video ended, as the package reports it.
enum class RewardedVideoResult : int32_t { Failed = 0, Skipped = 1, Finished = 2 };
REFLECT_ENUM(RewardedVideoResult, Failed, Skipped, Finished)

/// Why an advert failed to show.
struct AdvertError {
    int32_t code = 0;
    std::string description;
};

/// The placement a rewarded video paid out for.
struct AdvertPlacement {
    std::string name;
    std::string rewardName;
    int32_t rewardAmount = 0;
};

/// What the mediation service tells of one advert shown.
struct AdvertImpression {
    std::string adNetwork;
    std::string instanceName;
    std::string adUnit;  // "banner", "interstitial" or "rewarded_video"
    std::optional<double> revenue;
};

class IAdvertMediation {
public:
    virtual ~IAdvertMediation() = default;

    /// Starts the package with the application's key; `onInitialized` follows when it is up.
    virtual void Init(const std::string& appKey) = 0;
    /// Loads a banner: `onBannerLoaded` or `onBannerFailed` follows.
    virtual void LoadBanner() = 0;
    /// Shows the loaded banner (nothing without one).
    virtual void DisplayBanner() = 0;
    /// Hides and drops the banner; a new one must be loaded.
    virtual void DestroyBanner() = 0;
    /// Loads an interstitial, ready some time later.
    virtual void LoadInterstitial() = 0;
    virtual bool IsInterstitialReady() = 0;
    /// Shows the interstitial: `onInterstitialShown`, then `onInterstitialDismissed`; or
    /// `onInterstitialFailed` when none can be shown.
    virtual void ShowInterstitial() = 0;
    virtual bool IsRewardedVideoAvailable() = 0;
    /// Shows a rewarded video: `onRewardedShown`, a reward for a finished one, then
    /// `onRewardedClosed` and the result; or `onRewardedFailedToPlay` and the result Failed.
    virtual void ShowRewardedVideo() = 0;
    /// The callback that hears how each rewarded video ended (replacing an earlier one).
    virtual void SetRewardedResultCallback(std::function<void(RewardedVideoResult)> callback) = 0;

    Action<> onInitialized;
    Action<> onBannerLoaded;
    Action<const std::string&> onBannerFailed;
    Action<> onBannerClicked;
    Action<const AdvertError&> onInterstitialFailed;
    Action<> onInterstitialDismissed;
    Action<> onInterstitialShown;
    Action<> onInterstitialClicked;
    Action<> onRewardedShown;
    Action<const AdvertError&> onRewardedFailedToPlay;
    Action<const AdvertPlacement&> onRewardedRewardReceived;
    Action<> onRewardedClosed;
    /// The mediation service's impression data, one per advert shown.
    Action<const AdvertImpression&> onImpression;
};

}  // namespace engine::sdk
