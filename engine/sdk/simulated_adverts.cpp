/*
 * Plays the part of an advert package as a scenario dictates. The public methods record the call,
 * check the state flags and queue the notices that should follow; Raise later handles each notice
 * by updating the flags, recording the answer and calling the listeners. Scripted notices take the
 * same path through Send. Banner loads, interstitials and rewarded videos succeed only after an
 * Initialized notice has been raised.
 */
#include "engine/sdk/simulated_adverts.h"

#include <algorithm>

#include "engine/sdk/call_log.h"
#include "engine/sdk/detail/deliveries.h"
#include "engine/sdk/detail/text.h"

namespace engine::sdk {

namespace {

constexpr const char* kService = "adverts";

// Error codes of the simulated package.
enum : int32_t {
    // Fail sends one of these codes together with its text from Describe.
    kNotInitialized = 1,
    kNoInterstitial = 2,
    kInterstitialShowFailed = 3,
    kNoRewardedVideo = 4,
    kRewardedPlayFailed = 5,
};

std::string Describe(int32_t code) {
    switch (code) {
        case kNotInitialized:
            return "the advert package is not initialised";
        case kNoInterstitial:
            return "no interstitial is ready";
        case kInterstitialShowFailed:
            return "the interstitial failed to show";
        case kNoRewardedVideo:
            return "no rewarded video is available";
        case kRewardedPlayFailed:
            return "the rewarded video failed to play";
        default:
            return "advert error";
    }
}

}  // namespace

void SimulatedAdverts::Call(std::string name, std::vector<std::string> arguments,
                            std::string result) {
    CallLog::RecordCall(kService, std::move(name), std::move(arguments), std::move(result));
}

// The notice is captured by value because it is raised after this method has returned. Notices
// queued one after another with the same delay are raised in that order, which the show methods
// rely on.
void SimulatedAdverts::Notify(double delay, AdvertNotice notice, std::string text,
                              RewardedVideoResult result) {
    ScriptedAdvertNotice entry;
    entry.notice = notice;
    entry.text = std::move(text);
    entry.result = result;
    detail::Deliver(std::max(0.0, delay), [this, entry] { Raise(entry); });
}

// Differs from Notify in carrying a code beside the notice, since ScriptedAdvertNotice has no
// field for one.
void SimulatedAdverts::Fail(double delay, AdvertNotice notice, int32_t code) {
    ScriptedAdvertNotice entry;
    entry.notice = notice;
    entry.text = Describe(code);
    detail::Deliver(std::max(0.0, delay), [this, entry, code] { Raise(entry, code); });
}

// The delay counts from this call, and Apply sends the whole script at once, so `after` is
// measured from the moment the scenario is applied.
void SimulatedAdverts::Send(const ScriptedAdvertNotice& notice) {
    detail::Deliver(std::max(0.0f, notice.after), [this, notice] { Raise(notice); });
}

// Each case that changes a flag does so first, then records the answer, then calls the listeners.
// A listener that asks for the state or shows another advert therefore sees the new state, and its
// own calls are logged after the answer that caused them.
void SimulatedAdverts::Raise(const ScriptedAdvertNotice& notice, int32_t code) {
    auto answer = [&](std::vector<std::string> arguments = {}) {
        CallLog::RecordAnswer(kService, detail::Name(notice.notice), std::move(arguments));
    };
    switch (notice.notice) {
        case AdvertNotice::Initialized:
            _initialized = true;
            answer();
            onInitialized();
            break;
        case AdvertNotice::BannerLoaded:
            _bannerLoaded = true;
            answer();
            onBannerLoaded();
            break;
        case AdvertNotice::BannerFailed:
            answer({notice.text});
            onBannerFailed(notice.text);
            break;
        case AdvertNotice::BannerClicked:
            answer();
            onBannerClicked();
            break;
        case AdvertNotice::InterstitialFailed: {
            const AdvertError error{code, notice.text};
            answer({std::to_string(error.code), error.description});
            onInterstitialFailed(error);
            break;
        }
        case AdvertNotice::InterstitialDismissed:
            // Only the showing flag falls. The loaded flag stays set, so the interstitial can be
            // ready again without another load.
            _interstitialShowing = false;
            answer();
            onInterstitialDismissed();
            break;
        case AdvertNotice::InterstitialShown:
            // Already set when ShowInterstitial led here; a scripted notice arrives without that
            // call and needs it set now.
            _interstitialShowing = true;
            answer();
            onInterstitialShown();
            break;
        case AdvertNotice::InterstitialClicked:
            answer();
            onInterstitialClicked();
            break;
        case AdvertNotice::RewardedShown:
            answer();
            onRewardedShown();
            break;
        case AdvertNotice::RewardedFailedToPlay: {
            const AdvertError error{code, notice.text};
            answer({std::to_string(error.code), error.description});
            onRewardedFailedToPlay(error);
            break;
        }
        case AdvertNotice::RewardedRewardReceived: {
            // ShowRewardedVideo sends this notice without a text and so gets the default name; a
            // script can supply another.
            const AdvertPlacement placement{
                notice.text.empty() ? "DefaultRewardedVideo" : notice.text, "reward", 1};
            answer({placement.name});
            onRewardedRewardReceived(placement);
            break;
        }
        case AdvertNotice::RewardedClosed:
            _rewardedPlaying = false;
            answer();
            onRewardedClosed();
            break;
        case AdvertNotice::Impression: {
            // Read when the notice is raised, not when it was queued, so a scenario applied in
            // between decides the network and revenue. For a banner the defaults are logged as
            // "adverts -> Impression(simulated, simulated, banner, 0.001)".
            const auto& scripted = _scenario.impression;
            AdvertImpression impression{scripted.adNetwork, scripted.instanceName,
                                        notice.text.empty() ? "rewarded_video" : notice.text,
                                        std::nullopt};
            // Without this the revenue stays an empty optional, which listeners can tell from a
            // revenue of 0.
            if (scripted.withRevenue) impression.revenue = scripted.revenue;
            answer({impression.adNetwork, impression.instanceName, impression.adUnit,
                    impression.revenue ? detail::Number(*impression.revenue) : "no revenue"});
            onImpression(impression);
            break;
        }
        case AdvertNotice::RewardedResult:
            answer({detail::Name(notice.result)});
            // The callback is looked up at this point, so one set after the show call still
            // receives the result. The answer is logged even when none is set.
            if (_resultCallback) _resultCallback(notice.result);
            break;
    }
}

void SimulatedAdverts::Init(const std::string& appKey) {
    // Only the presence of a key is recorded, which keeps its value out of the log.
    Call("Init", {appKey.empty() ? "<no app key>" : "<app key>"});
    _appKey = appKey;
    // Repeated calls do not queue a second Initialized notice. When the scenario refuses to
    // initialise, the started flag stays down, so Init can still succeed after another scenario is
    // applied.
    if (_initStarted || !_scenario.initialises) return;
    _initStarted = true;
    Notify(_scenario.initDelay, AdvertNotice::Initialized);
}

void SimulatedAdverts::LoadBanner() {
    Call("LoadBanner");
    // The outcome is settled at the call, not at delivery. With the default times, Init and
    // LoadBanner called together give Initialized after 0.1 s but BannerFailed after 0.2 s,
    // because the package was not up when the load was asked for.
    const bool loads = _initialized && _scenario.bannerLoads;
    const std::string error = _initialized ? _scenario.bannerError : Describe(kNotInitialized);
    detail::Deliver(std::max(0.0f, _scenario.loadDelay), [this, loads, error] {
        ScriptedAdvertNotice notice;
        notice.notice = loads ? AdvertNotice::BannerLoaded : AdvertNotice::BannerFailed;
        notice.text = loads ? "" : error;
        Raise(notice);
    });
}

void SimulatedAdverts::DisplayBanner() {
    Call("DisplayBanner");
    // A banner already on display is left alone, so it yields one impression until DestroyBanner
    // and a new load allow another display.
    if (!_bannerLoaded || _bannerDisplayed) return;
    _bannerDisplayed = true;
    if (_scenario.impression.send) Notify(0.0, AdvertNotice::Impression, "banner");
}

void SimulatedAdverts::DestroyBanner() {
    Call("DestroyBanner");
    _bannerLoaded = false;
    _bannerDisplayed = false;
}

void SimulatedAdverts::LoadInterstitial() {
    Call("LoadInterstitial");
    if (!_initialized) {
        Fail(_scenario.loadDelay, AdvertNotice::InterstitialFailed, kNotInitialized);
        return;
    }
    // No AdvertNotice stands for a loaded interstitial, so the flag and the log entry are written
    // here directly. No listener is told; the caller finds out by asking IsInterstitialReady.
    detail::Deliver(std::max(0.0f, _scenario.loadDelay), [this] {
        _interstitialLoaded = true;
        CallLog::RecordAnswer(kService, "InterstitialLoaded");
    });
}

// Kept apart from IsInterstitialReady so that ShowInterstitial can check the state without logging
// a query the game did not make.
bool SimulatedAdverts::InterstitialReady() const {
    return _initialized && _interstitialLoaded && !_interstitialShowing &&
           _scenario.interstitialReady;
}

bool SimulatedAdverts::IsInterstitialReady() {
    const bool ready = InterstitialReady();
    Call("IsInterstitialReady", {}, detail::Bool(ready));
    return ready;
}

void SimulatedAdverts::ShowInterstitial() {
    Call("ShowInterstitial");
    const double shown = _scenario.showDelay;
    if (!InterstitialReady() || _scenario.interstitialFails) {
        // The order picks the most basic cause: an uninitialised package is also not ready, so it
        // is tested first. The last code is left for an interstitial that is ready but that the
        // scenario makes fail.
        const int32_t code = !_initialized          ? kNotInitialized
                             : !InterstitialReady() ? kNoInterstitial
                                                    : kInterstitialShowFailed;
        Fail(shown, AdvertNotice::InterstitialFailed, code);
        return;
    }
    // Set at the call rather than at the shown notice, so a second call during showDelay fails
    // with kNoInterstitial. With the defaults, the advert is shown 0.1 s after the call and
    // dismissed at 0.1 + 0.5 = 0.6 s.
    _interstitialShowing = true;
    Notify(shown, AdvertNotice::InterstitialShown);
    if (_scenario.impression.send) Notify(shown, AdvertNotice::Impression, "interstitial");
    Notify(shown + std::max(0.0f, _scenario.watchTime), AdvertNotice::InterstitialDismissed);
}

// Rewarded videos have no load step: they are available from initialisation on, except while one
// plays or the scenario withholds them.
bool SimulatedAdverts::RewardedAvailable() const {
    return _initialized && !_rewardedPlaying && _scenario.rewardedAvailable;
}

bool SimulatedAdverts::IsRewardedVideoAvailable() {
    const bool available = RewardedAvailable();
    Call("IsRewardedVideoAvailable", {}, detail::Bool(available));
    return available;
}

// Takes the next scripted result and stays on the last. For a list of Failed, Finished the index
// goes 0, 1, 2 and is capped at 1 when read, giving Failed, Finished, Finished and so on. An
// absent or empty list gives Finished.
RewardedVideoResult SimulatedAdverts::NextResult() {
    const auto& results = _scenario.rewardedResults;
    if (results.IsNull() || results.Count() == 0) return RewardedVideoResult::Finished;
    const auto count = static_cast<size_t>(results.Count());
    const RewardedVideoResult result =
        results[static_cast<int32_t>(std::min(_nextResult, count - 1))];
    if (_nextResult < count) ++_nextResult;
    return result;
}

void SimulatedAdverts::ShowRewardedVideo() {
    Call("ShowRewardedVideo");
    const double shown = _scenario.showDelay;
    if (!RewardedAvailable() || _scenario.rewardedFails) {
        const int32_t code = !_initialized          ? kNotInitialized
                             : !RewardedAvailable() ? kNoRewardedVideo
                                                    : kRewardedPlayFailed;
        Fail(shown, AdvertNotice::RewardedFailedToPlay, code);
        // The result callback hears of a failure too, so a caller waiting only on the callback
        // still gets an answer.
        Notify(shown, AdvertNotice::RewardedResult, {}, RewardedVideoResult::Failed);
        return;
    }
    _rewardedPlaying = true;
    // Drawn only once the video is sure to play, so failed show calls use up no scripted result.
    const RewardedVideoResult result = NextResult();
    const double closed = shown + std::max(0.0f, _scenario.watchTime);
    Notify(shown, AdvertNotice::RewardedShown);
    if (_scenario.impression.send) Notify(shown, AdvertNotice::Impression, "rewarded_video");
    // These three share one due time, 0.6 s with the defaults, and keep this order. The reward
    // comes before the close, and the close lowers the playing flag before the result arrives, so
    // the callback can already show the next video.
    if (result == RewardedVideoResult::Finished)
        Notify(closed, AdvertNotice::RewardedRewardReceived);
    Notify(closed, AdvertNotice::RewardedClosed);
    Notify(closed, AdvertNotice::RewardedResult, {}, result);
}

void SimulatedAdverts::SetRewardedResultCallback(
    std::function<void(RewardedVideoResult)> callback) {
    Call("SetRewardedResultCallback", {callback ? "callback" : "none"});
    _resultCallback = std::move(callback);
}

// Restarts the list of rewarded results and queues the script, but leaves the flags alone: a
// package that is already initialised stays so under the new scenario.
void SimulatedAdverts::Apply(const AdvertScenario& scenario) {
    _scenario = scenario;
    _nextResult = 0;
    if (!_scenario.script.IsNull())
        for (const auto& notice : _scenario.script) Send(notice);
}

// Returns the flags, callback and listeners to their starting state under a default scenario,
// which has no script to queue. Deliveries already queued are not removed here; ForgetDeliveries
// does that.
void SimulatedAdverts::Reset() {
    Apply(AdvertScenario{});
    _appKey.clear();
    _resultCallback = nullptr;
    _initStarted = _initialized = false;
    _bannerLoaded = _bannerDisplayed = false;
    _interstitialLoaded = _interstitialShowing = false;
    _rewardedPlaying = false;
    // The events without arguments share a type and can be cleared through one pointer loop; those
    // that carry a value differ in type and are cleared one by one.
    for (auto* action :
         {&onInitialized, &onBannerLoaded, &onBannerClicked, &onInterstitialDismissed,
          &onInterstitialShown, &onInterstitialClicked, &onRewardedShown, &onRewardedClosed})
        action->Clear();
    onBannerFailed.Clear();
    onInterstitialFailed.Clear();
    onRewardedFailedToPlay.Clear();
    onRewardedRewardReceived.Clear();
    onImpression.Clear();
}

}  // namespace engine::sdk
