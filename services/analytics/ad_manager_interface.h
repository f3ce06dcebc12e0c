// The contract between the analytics game context and its advert manager: what the context
// asks of adverts, and how an interstitial and a rewarded advert report back.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/delegate.h"
#include "engine/reflect/reflect.h"

/// What an interstitial did.
enum class InterstitialState : int32_t { Opened = 0, Closed = 1, NotEvenShown = 2 };
REFLECT_ENUM(InterstitialState, Opened, Closed, NotEvenShown)

/// How a rewarded advert ended.
enum class RewardedResult : int32_t { Failed = 0, Skipped = 1, Finished = 2 };
REFLECT_ENUM(RewardedResult, Failed, Skipped, Finished)

class IAdManager {
public:
    using InterstitialStateChange = engine::Action<InterstitialState>;
    using RewardedFinish = engine::Action<RewardedResult>;

    virtual ~IAdManager() = default;

    /// Whether adverts are shown at all.
    virtual bool IsAdsActive() const = 0;
    virtual void SetIsAdsActive(bool active) = 0;
    /// Whether an interstitial could be shown now (pacing and readiness).
    virtual bool IsInterstitialAvailable() = 0;
    /// Shows an interstitial at placement `eventName` (empty: none); `onInterstitialStateChange`
    /// hears what it did.
    virtual void ShowInterstitial(InterstitialStateChange onInterstitialStateChange,
                                  const std::string& eventName) = 0;
    /// Starts a rewarded advert: true when it started, and `onRewardedAdFinish` is then called
    /// exactly once; false when nothing was shown, and it is never called.
    [[nodiscard]] virtual bool ShowRewarded(engine::Action<> onRewardedAdStart,
                                            RewardedFinish onRewardedAdFinish,
                                            const std::string& eventName) = 0;
};
