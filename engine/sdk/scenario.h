// A scenario of the simulated outside services: how each answers. A settings asset of type
// "ServiceScenario" (content JSON, see engine/assets/content_json.h); every key may be left
// out, and the defaults make a world in which everything is available and every rewarded video
// is watched to the end:
//
//   {"$type": "ServiceScenario",
//    "adverts": {"initialises": true, "initDelay": 0.1, "loadDelay": 0.2,
//                "bannerLoads": true, "bannerError": "no fill",
//                "interstitialReady": true, "interstitialFails": false,
//                "rewardedAvailable": true, "rewardedFails": false,
//                "rewardedResults": ["Finished"], "showDelay": 0.1, "watchTime": 0.5,
//                "impression": {"send": true, "adNetwork": "simulated",
//                               "instanceName": "simulated", "revenue": 0.001,
//                               "withRevenue": true},
//                "script": [{"after": 3, "notice": "BannerClicked"}]},
//    "remoteConfig": {"InterstitialFirstDRD": "30"},
//    "appAnalytics": {"dependencyStatus": "Available"},
//    "socialEvents": {"initialised": false, "initDelay": 0.1},
//    "review": {"requestError": "NoError", "launchError": "NoError", "delay": 0.2}}
//
// Times are seconds of real time. Each rewarded video takes the next of "rewardedResults" (a
// name or the package's integer), the last one repeating.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/dictionary.h"
#include "engine/core/list.h"
#include "engine/core/object.h"
#include "engine/reflect/reflect.h"
#include "engine/sdk/adverts.h"
#include "engine/sdk/analytics.h"
#include "engine/sdk/device.h"

namespace engine::sdk {

/// A notification of the advert package that a scenario can send at a chosen time.
enum class AdvertNotice : int32_t {
    Initialized,
    BannerLoaded,
    BannerFailed,
    BannerClicked,
    InterstitialFailed,
    InterstitialDismissed,
    InterstitialShown,
    InterstitialClicked,
    RewardedShown,
    RewardedFailedToPlay,
    RewardedRewardReceived,
    RewardedClosed,
    Impression,
    RewardedResult,  // the rewarded-result callback, with `result`
};
REFLECT_ENUM(AdvertNotice, Initialized, BannerLoaded, BannerFailed, BannerClicked,
             InterstitialFailed, InterstitialDismissed, InterstitialShown, InterstitialClicked,
             RewardedShown, RewardedFailedToPlay, RewardedRewardReceived, RewardedClosed,
             Impression, RewardedResult)

struct AdvertImpressionScenario {
    bool send = true;  // one impression for each advert shown
    std::string adNetwork = "simulated";
    std::string instanceName = "simulated";
    double revenue = 0.001;
    bool withRevenue = true;

    REFLECT_STRUCT(AdvertImpressionScenario, send, adNetwork, instanceName, revenue, withRevenue)
};

/// A notification sent `after` seconds from the scenario's start; `text` is the error text or
/// the placement name, `result` the result of a RewardedResult notice.
struct ScriptedAdvertNotice {
    float after = 0.0f;
    AdvertNotice notice = AdvertNotice::Initialized;
    std::string text;
    RewardedVideoResult result = RewardedVideoResult::Finished;

    void OnAfterDeserialize();
    REFLECT_STRUCT(ScriptedAdvertNotice, after, notice, text, result)
};

struct AdvertScenario {
    bool initialises = true;  // the package reports its start `initDelay` after Init
    float initDelay = 0.1f;
    float loadDelay = 0.2f;   // from a load to the banner or interstitial being there
    bool bannerLoads = true;  // else each banner load fails with `bannerError`
    std::string bannerError = "no fill";
    bool interstitialReady = true;   // a loaded interstitial is ready while this holds
    bool interstitialFails = false;  // showing one fails instead
    bool rewardedAvailable = true;
    bool rewardedFails = false;                 // a rewarded video fails to play instead
    List<RewardedVideoResult> rewardedResults;  // none: Finished
    float showDelay = 0.1f;                     // from the show call to the advert on screen
    float watchTime = 0.5f;                     // on screen until it closes
    AdvertImpressionScenario impression;
    List<ScriptedAdvertNotice> script;

    void OnAfterDeserialize();
    REFLECT_STRUCT(AdvertScenario, initialises, initDelay, loadDelay, bannerLoads, bannerError,
                   interstitialReady, interstitialFails, rewardedAvailable, rewardedFails,
                   rewardedResults, showDelay, watchTime, impression, script)
};

struct AppAnalyticsScenario {
    DependencyStatus dependencyStatus = DependencyStatus::Available;

    REFLECT_STRUCT(AppAnalyticsScenario, dependencyStatus)
};

struct SocialEventsScenario {
    bool initialised = false;  // already up before any Init
    float initDelay = 0.1f;

    void OnAfterDeserialize();
    REFLECT_STRUCT(SocialEventsScenario, initialised, initDelay)
};

struct ReviewScenario {
    ReviewErrorCode requestError = ReviewErrorCode::NoError;
    ReviewErrorCode launchError = ReviewErrorCode::NoError;
    float delay = 0.2f;  // each step of the flow

    void OnAfterDeserialize();
    REFLECT_STRUCT(ReviewScenario, requestError, launchError, delay)
};

class ServiceScenario : public Object {
public:
    AdvertScenario adverts;
    Dictionary<std::string, std::string> remoteConfig;  // the remote values, as texts
    AppAnalyticsScenario appAnalytics;
    SocialEventsScenario socialEvents;
    ReviewScenario review;

    /// Reads the scenario `json` (the form above; "$type" may be left out). FormatException
    /// "<place>: <problem>" on any fault.
    static Ref<ServiceScenario> Parse(std::string_view json, const std::string& place = "scenario");
    /// Reads the scenario file `file`; IOException when it cannot be read, FormatException
    /// naming the file and the place on any fault.
    static Ref<ServiceScenario> ReadFile(const std::filesystem::path& file);

    REFLECT_DERIVED(ServiceScenario, Object, adverts, remoteConfig, appAnalytics, socialEvents,
                    review)
};

}  // namespace engine::sdk
