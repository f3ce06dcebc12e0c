// The advert package as simulated on this machine. Every call is recorded in the call log
// (the app key never: it shows as "<app key>"); the answers follow the scenario in force and
// arrive as the package's notifications at the end of a frame, after the call:
//   Init                 Initialized after initDelay (when the scenario initialises)
//   LoadBanner           BannerLoaded, or BannerFailed with bannerError, after loadDelay
//   LoadInterstitial     ready after loadDelay (the package keeps it loaded after each show)
//   ShowInterstitial     InterstitialShown and an impression after showDelay,
//                        InterstitialDismissed watchTime later; or InterstitialFailed after
//                        showDelay
//   ShowRewardedVideo    RewardedShown and an impression after showDelay; watchTime later a
//                        reward when the video was finished, RewardedClosed and the result; or
//                        RewardedFailedToPlay and the result Failed after showDelay
// Loads before the package is initialised fail. Readiness needs the package initialised, the
// advert loaded, nothing of its kind on screen and the scenario's flag.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/sdk/adverts.h"
#include "engine/sdk/scenario.h"

namespace engine::sdk {

class SimulatedAdverts final : public IAdvertMediation {
public:
    void Init(const std::string& appKey) override;
    void LoadBanner() override;
    void DisplayBanner() override;
    void DestroyBanner() override;
    void LoadInterstitial() override;
    bool IsInterstitialReady() override;
    void ShowInterstitial() override;
    bool IsRewardedVideoAvailable() override;
    void ShowRewardedVideo() override;
    void SetRewardedResultCallback(std::function<void(RewardedVideoResult)> callback) override;

    /// The answers in force; a change holds from the next call on.
    AdvertScenario& Scenario() { return _scenario; }
    /// Sends `notice` `notice.after` seconds from now, as the package would.
    void Send(const ScriptedAdvertNotice& notice);

    bool IsInitialized() const { return _initialized; }
    bool IsBannerLoaded() const { return _bannerLoaded; }
    bool IsBannerDisplayed() const { return _bannerDisplayed; }
    bool IsRewardedPlaying() const { return _rewardedPlaying; }
    /// The key given to Init (kept here for tests, never written anywhere).
    const std::string& AppKey() const { return _appKey; }

    /// Takes `scenario`: its answers from now on, its script timed from now.
    void Apply(const AdvertScenario& scenario);
    /// The state of a package never started; no subscribers, nothing pending.
    void Reset();

private:
    void Call(std::string name, std::vector<std::string> arguments = {}, std::string result = {});
    void Notify(double delay, AdvertNotice notice, std::string text = {},
                RewardedVideoResult result = RewardedVideoResult::Finished);
    /// A failure of the package's own, with its error code.
    void Fail(double delay, AdvertNotice notice, int32_t code);
    void Raise(const ScriptedAdvertNotice& notice, int32_t code = 0);
    bool InterstitialReady() const;
    bool RewardedAvailable() const;
    RewardedVideoResult NextResult();

    AdvertScenario _scenario;
    std::string _appKey;
    std::function<void(RewardedVideoResult)> _resultCallback;
    size_t _nextResult = 0;
    bool _initStarted = false;
    bool _initialized = false;
    bool _bannerLoaded = false;
    bool _bannerDisplayed = false;
    bool _interstitialLoaded = false;
    bool _interstitialShowing = false;
    bool _rewardedPlaying = false;
};

}  // namespace engine::sdk
